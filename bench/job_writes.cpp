// Whole-file saves into one folder, as the program makes them (a settings file, a capture, a copy),
// timed in-process: what one save costs in a folder of many files against an empty one.
// Usage: bench_job_writes make <folder> <files>    (a folder of that many small files)
//        bench_job_writes write <folder> <writes>  (that many saves over ten names; prints the figures)

#include "platform/AtomicFile.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>

#include <dirent.h>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool counted = false;
    const int count = args.size() == 4 ? args[3].toInt(&counted) : 0;
    if (!counted || count < 0 || (args[1] != QLatin1String("make") && args[1] != QLatin1String("write"))) {
        std::fprintf(stderr, "usage: bench_job_writes make|write <folder> <count>\n");
        return 2;
    }
    const QString folder = args[2];
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(folder));
        return 1;
    }
    if (args[1] == QLatin1String("make")) {
        for (int i = 0; i < count; ++i) {
            QFile file(folder + QStringLiteral("/rec_%1.avi").arg(i, 6, 10, QLatin1Char('0')));
            if (!file.open(QIODevice::WriteOnly) || file.write("x") != 1) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
                return 1;
            }
        }
        return 0;
    }
    const QByteArray bytes(4096, 's');
    long long files = 0;
    if (DIR* dir = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent* entry = ::readdir(dir))
            files += entry->d_type != DT_DIR ? 1 : 0;
        ::closedir(dir);
    }
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        const AtomicFileResult result =
            writeFileAtomically(folder + QStringLiteral("/save-%1.bin").arg(i % 10), bytes);
        if (!result) {
            std::fprintf(stderr, "%s\n", qPrintable(result.reason));
            return 1;
        }
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("files in the folder: %lld\nwrites: %d\nseconds: %.3f\nus per write: %.1f\n", files, count,
                seconds, count > 0 ? seconds * 1e6 / count : 0.0);
    return 0;
}
