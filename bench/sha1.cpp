// Hashes one file of pseudo-random bytes with our SHA-1 and with sha1sum, checks that the digests
// agree and prints both rates.
// Usage: bench_sha1 [folder for the file] [size in MiB, default 1024]

#include "BenchSupport.h"
#include "updater/FileSha1.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>

#include <cstdio>

namespace {

QString referenceSha1(const QString& path)
{
    QProcess sha1sum;
    sha1sum.start(QStringLiteral("sha1sum"), {path});
    if (!sha1sum.waitForFinished(600000) || sha1sum.exitStatus() != QProcess::NormalExit ||
        sha1sum.exitCode() != 0)
        return {};
    // sha1sum prints the digest, a space and the name; only the first field is kept and
    // uppercased. A timeout after ten minutes, a crash or a non-zero exit yields an empty string.
    return QString::fromLatin1(sha1sum.readAllStandardOutput().split(' ').value(0)).toUpper();
}

double mbPerSecond(qint64 bytes, qint64 ms)
{
    // Decimal megabytes per second. For example, 1,073,741,824 bytes in 2,000 ms gives 536.9 MB/s.
    // 0 ms gives 0 rather than a division by zero.
    return ms > 0 ? double(bytes) / 1e6 / (double(ms) / 1000.0) : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString base = args.size() > 1 ? args[1] : QDir::tempPath();
    // The size in MiB is shifted left by 20 on a 64-bit value. The default 1024 gives
    // 1,073,741,824 bytes.
    const qint64 bytes = (args.size() > 2 ? args[2].toLongLong() : 1024) << 20;

    QTemporaryDir dir(base + QStringLiteral("/bench-sha1-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("random.bin"));
    // The fixed seed makes every run hash the same bytes.
    if (!dir.isValid() || !bench::writeRandomFile(path, bytes, 20261212)) {
        std::fprintf(stderr, "cannot write %lld bytes in %s\n", static_cast<long long>(bytes),
                     qPrintable(base));
        return 1;
    }

    // One pass first, so that both timed runs read from the page cache.
    referenceSha1(path);

    QElapsedTimer timer;
    timer.start();
    const QString ours = Sha1OfFile(path);
    // QElapsedTimer::elapsed is whole milliseconds. The sha1sum figure below also includes
    // starting its process.
    const qint64 oursMs = timer.elapsed();

    timer.restart();
    const QString reference = referenceSha1(path);
    const qint64 referenceMs = timer.elapsed();

    std::printf("file          %lld MiB\n", static_cast<long long>(bytes >> 20));
    std::printf("ours          %s  %8lld ms  %8.1f MB/s\n", qPrintable(ours), static_cast<long long>(oursMs),
                mbPerSecond(bytes, oursMs));
    std::printf("sha1sum       %s  %8lld ms  %8.1f MB/s\n", qPrintable(reference),
                static_cast<long long>(referenceMs), mbPerSecond(bytes, referenceMs));
    std::printf("ratio         %.2f (ours / sha1sum time)\n",
                referenceMs > 0 ? double(oursMs) / double(referenceMs) : 0.0);
    // An empty digest from ours counts as a failure even when sha1sum also returned empty.
    if (ours.isEmpty() || ours != reference) {
        std::printf("digests differ\n");
        return 1;
    }
    std::printf("digests agree\n");
    return 0;
}
