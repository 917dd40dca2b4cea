// Formats a large sparse image with our formatter and with mkfs.fat and prints both timings.
// Usage: bench_format [folder for the images] [size in GiB, default 64]

#include "common/ProgramState.h"
#include "sdcard/Fat32Format.h"

#include "BenchSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString base = args.size() > 1 ? args[1] : QDir::tempPath();
    const qint64 gib = args.size() > 2 ? args[2].toLongLong() : 64;

    // The XXXXXX template gives a unique folder, and QTemporaryDir removes it with both images
    // when dir goes out of scope.
    QTemporaryDir dir(base + QStringLiteral("/bench-format-XXXXXX"));
    const QString ours = dir.filePath(QStringLiteral("ours.img"));
    const QString reference = dir.filePath(QStringLiteral("mkfs.img"));
    if (!bench::makeSparseImages(dir, base, gib, ours, reference))
        return 1;

    QElapsedTimer timer;
    // Our timing covers the opening of the volume, the format and the close.
    timer.start();
    RawVolume volume;
    int perCluster = 128;
    CFat32Format formatter;
    const bool opened = volume.open(VolumeRef::image(ours)) == RawVolume::Opened;
    // -1 when the image cannot be opened, so the failure message below is printed.
    const int rc = opened ? formatter.FormatVolume(volume, &perCluster, FALSE) : -1;
    const ULONGLONG written = volume.bytesWritten();
    const bool closed = volume.close();
    const qint64 oursNs = timer.nsecsElapsed();
    if (rc != 0 || !closed) {
        std::fprintf(stderr, "our format failed: step %d\n", g_Fat32Error);
        return 1;
    }

    timer.restart();
    QString mkfsOutput;
    // -F 32 -s 128 matches our 128 sectors per cluster. The timer covers both mkfs.fat and the
    // sync.
    const int mkfs = kcvtest::runTool(
        QStringLiteral("/usr/sbin/mkfs.fat"),
        {QStringLiteral("-F"), QStringLiteral("32"), QStringLiteral("-s"), QStringLiteral("128"), reference},
        &mkfsOutput);
    // mkfs.fat leaves its writes in the page cache; ours ends with fsync, so the reference gets one too.
    const int synced = kcvtest::runTool(QStringLiteral("sync"), {QStringLiteral("-f"), reference});
    const qint64 mkfsNs = timer.nsecsElapsed();
    if (mkfs != 0 || synced != 0) {
        std::fprintf(stderr, "mkfs.fat failed:\n%s\n", qPrintable(mkfsOutput));
        return 1;
    }

    QString fsckOutput;
    // -n checks without changing the image. Only our image is checked.
    const int fsck =
        kcvtest::runTool(QStringLiteral("/usr/sbin/fsck.fat"), {QStringLiteral("-n"), ours}, &fsckOutput);

    std::printf("format of a sparse %lld GiB image, 128 sectors per cluster, single-cluster root\n", gib);
    std::printf("%-10s %12s %18s %18s\n", "", "time (ms)", "bytes written", "bytes allocated");
    std::printf("%-10s %12.2f %18llu %18lld\n", "ours", oursNs / 1e6,
                static_cast<unsigned long long>(written), bench::allocatedBytes(ours));
    std::printf("%-10s %12.2f %18s %18lld\n", "mkfs.fat", mkfsNs / 1e6, "-",
                bench::allocatedBytes(reference));
    // Below 1 means ours was faster; for example, 30 ms against 120 ms gives 0.25.
    std::printf("ratio ours / mkfs.fat: %.2f\n", mkfsNs > 0 ? double(oursNs) / double(mkfsNs) : 0.0);
    std::printf("fsck.fat -n on ours: %s\n", fsck == 0 ? "clean" : qPrintable(fsckOutput));
    // The exit code reflects only the check of our image.
    return fsck == 0 ? 0 : 1;
}
