// Prints the SHA-1 of one file the way the updater checks a download, and nothing else.
// Usage: bench_job_sha1 <file>

#include "updater/FileSha1.h"

#include <QtCore/QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: bench_job_sha1 <file>\n");
        return 2;
    }
    const QString sum = Sha1OfFile(args[1]);
    if (sum.isEmpty()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    std::printf("%s  %s\n", qPrintable(sum), qPrintable(args[1]));
    return 0;
}
