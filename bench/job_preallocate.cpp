// Formats one image as a card of the given model, recording files pre-allocated, and nothing else;
// prints the bytes written to the image, and the job's own time: from the image's opening to its bytes
// flushed to the disk (fsync), what a user pays inside the player that is already running.
// Usage: bench_job_preallocate <image> [model, default 304] [recording file MiB, default 64]
//        [rear file MiB, default 0]

#include "common/ProgramState.h"
#include "platform/RawVolume.h"
#include "sdcard/CardFormat.h"
#include "sdcard/Fat32Format.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QStringList>

#include <fcntl.h>
#include <unistd.h>
#include <cstdio>

namespace {

bool flushFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    // No application object: nothing here needs one, and making it is start-up time the job does not need.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    if (args.size() < 2 || args.size() > 5) {
        std::fprintf(stderr,
                     "usage: bench_job_preallocate <image> [model] [recording file MiB] [rear file MiB]\n");
        return 2;
    }
    g_ModelCode = args.size() > 2 ? args[2].toInt() : 304;
    g_FirmwareNumber = 200;
    const DWORD sizes[2] = {DWORD((args.size() > 3 ? args[3].toUInt() : 64u) << 20),
                            DWORD((args.size() > 4 ? args[4].toUInt() : 0u) << 20)};
    QElapsedTimer clock;
    clock.start();
    RawVolume volume;
    const bool opened = volume.open(VolumeRef::image(args[1])) == RawVolume::Opened;
    const BOOL formatted = opened && FormatCardVolume(volume, sizes, volume.length());
    const bool closed = volume.close() && flushFile(args[1]);
    const qint64 ownNs = clock.nsecsElapsed();
    if (!formatted || !closed) {
        std::fprintf(stderr, "format failed: step %d\n", g_Fat32Error);
        return 1;
    }
    std::printf("bytes written: %llu\n", static_cast<unsigned long long>(volume.bytesWritten()));
    std::printf("own seconds: %.6f\n", double(ownNs) * 1e-9);
    return 0;
}
