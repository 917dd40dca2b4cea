// Formats one image or card as FAT32 with our formatter, and nothing else.
// Usage: bench_job_format <image> [sectors per cluster, default 128]

#include "common/ProgramState.h"
#include "sdcard/Fat32Format.h"

#include <QtCore/QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: bench_job_format <image> [sectors per cluster]\n");
        return 2;
    }
    int perCluster = args.size() > 2 ? args[2].toInt() : 128;
    RawVolume volume;
    CFat32Format formatter;
    const bool opened = volume.open(VolumeRef::image(args[1])) == RawVolume::Opened;
    const int rc = opened ? formatter.FormatVolume(volume, &perCluster, FALSE) : -1;
    const bool closed = volume.close();
    if (rc != 0 || !closed) {
        std::fprintf(stderr, "format failed: step %d\n", g_Fat32Error);
        return 1;
    }
    std::printf("bytes written: %llu\n", static_cast<unsigned long long>(volume.bytesWritten()));
    return 0;
}
