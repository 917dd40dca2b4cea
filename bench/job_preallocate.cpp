// Formats one image as a card of the given model, recording files pre-allocated, and nothing else.
// Usage: bench_job_preallocate <image> [model, default 304] [recording file MiB, default 64]

#include "common/ProgramState.h"
#include "sdcard/CardFormat.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 4) {
        std::fprintf(stderr, "usage: bench_job_preallocate <image> [model] [recording file MiB]\n");
        return 2;
    }
    g_ModelCode = args.size() > 2 ? args[2].toInt() : 304;
    g_FirmwareNumber = 200;
    const DWORD sizes[2] = {DWORD((args.size() > 3 ? args[3].toUInt() : 64u) << 20), 0};
    const qint64 bytes = QFileInfo(args[1]).size();
    if (!FormatCardVolume(VolumeRef::image(args[1]), sizes, ULONGLONG(bytes))) {
        std::fprintf(stderr, "format failed: step %d\n", g_Fat32Error);
        return 1;
    }
    return 0;
}
