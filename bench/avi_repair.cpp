// Times the AVI repair against a plain copy (cp) and an ffmpeg remux of the same damaged recording.
// Usage: bench_avi_repair [work folder, default ~/.cache/kcv-bench] [source size in MB, default 2000]
// From a fresh checkout (about 6 GB free in the work folder, 2 GB of it kept for the source):
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKCV_BENCH=ON &&
//   cmake --build build-bench --target bench_avi_repair && build-bench/bin/bench_avi_repair
//
// The undamaged source (MJPEG 1280x720 with PCM; ffmpeg writes an OpenDML file past 1 GB) is made
// once and kept in the work folder; the damaged copy and every output are deleted at the end.

#include "platform/RandomAccessFile.h"
#include "telemetry/DivFixppCore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Starts the program and waits with no time limit. It returns the exit code only on a normal exit,
// and -1 when the program cannot start, does not finish or crashes. Standard error is always
// passed on to ours so tool messages stay visible, and standard output is kept only when output is
// given.
int run(const QString& program, const QStringList& args, QByteArray* output = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted() || !p.waitForFinished(-1))
        return -1;
    if (output)
        *output = p.readAllStandardOutput();
    const QByteArray err = p.readAllStandardError();
    if (!err.isEmpty())
        std::fprintf(stderr, "%s", err.constData());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Space an unprivileged user may still take (f_bavail) times the fragment size. On failure it
// returns -1, which is below any need, so main stops.
qint64 freeBytes(const QString& dir)
{
    struct statvfs st {};
    if (::statvfs(QFile::encodeName(dir).constData(), &st) != 0)
        return -1;
    return qint64(st.f_bavail) * qint64(st.f_frsize);
}

bool makeSource(const QString& path, qint64 megabytes)
{
    std::printf("making %s (about %lld MB, once)...\n", qPrintable(path), megabytes);
    std::fflush(stdout);
    // ffmpeg writes to a side name, and the file is renamed to path only when ffmpeg exits with 0.
    // A broken run therefore never leaves a file that main's exists check would take for the
    // finished source.
    const QString partial = path + ".part.avi";
    // -fs caps the output at megabytes times 1,000,000 bytes; the default 2000 gives a
    // 2,000,000,000-byte cap.
    const int rc = run("ffmpeg", {"-nostdin", "-v",
                                  "error",    "-y",
                                  "-f",       "lavfi",
                                  "-i",       "testsrc2=size=1280x720:rate=30",
                                  "-f",       "lavfi",
                                  "-i",       "sine=frequency=440:sample_rate=48000",
                                  "-c:v",     "mjpeg",
                                  "-q:v",     "3",
                                  "-c:a",     "pcm_s16le",
                                  "-ac",      "2",
                                  "-fs",      QString::number(megabytes * 1000000),
                                  partial});
    return rc == 0 && QFile::rename(partial, path);
}

// Index cut out, RIFF size and a few multi-MiB stretches zeroed, tail cut inside a chunk.
bool damageCopy(const QString& source, const QString& target)
{
    QFile::remove(target);
    // A full byte copy with no shared extents, so the damaged file is a file of its own.
    if (run("cp", {"--reflink=never", source, target}) != 0)
        return false;
    RandomAccessFile f;
    if (!f.open(target, RandomAccessFile::ReadWrite))
        return false;
    const qint64 length = f.length();
    std::vector<char> zeros(8 << 20, 0);
    // Zeroes the four bytes of the first RIFF's size field, which sits at offset 4.
    bool ok = f.writeAt(4, zeros.data(), 4);

    // The first RIFF's idx1 lies right behind its movi list.
    char head[12];
    // The walk starts at 12, behind "RIFF", its size and its form type. Each step moves past an
    // 8-byte header, the body and one pad byte for odd sizes. For example, a chunk of size 4097 at
    // 12 moves pos to 12 + 8 + 4097 + 1 = 4118.
    qint64 pos = 12;
    while (ok && f.readAt(pos, head, 12) == 12) {
        const qint64 size = qFromLittleEndian<quint32>(head + 4);
        if (std::memcmp(head, "idx1", 4) == 0) {
            // Zeroes the whole idx1, its 8-byte header included, in pieces of at most 8 MiB.
            for (qint64 at = pos; at < pos + 8 + size && ok; at += qint64(zeros.size()))
                ok = f.writeAt(at, zeros.data(), std::min<qint64>(qint64(zeros.size()), pos + 8 + size - at));
            std::printf("zeroed idx1: %lld bytes at %lld\n", 8 + size, pos);
            break;
        }
        pos += 8 + size + (size & 1);
    }
    for (double where : {0.2, 0.45, 0.7})
        ok = ok && f.writeAt(qint64(length * where) & ~qint64(1), zeros.data(), 6 << 20);
    // Removes 3,145,728 + 12,345 = 3,158,073 bytes from the end.
    ok = ok && f.truncate(length - (3 << 20) - 12345);
    // close runs even after an earlier step failed, and the result is false if either failed.
    return f.close() && ok;
}

// Video chunks listed in the idx1 of a repaired file.
qint64 indexedVideoChunks(const QString& path)
{
    RandomAccessFile f;
    if (!f.open(path, RandomAccessFile::ReadOnly))
        return -1;
    char head[12];
    // Only the top-level chunks of the first RIFF are walked, as in damageCopy. The result is -1
    // when no idx1 turns up before a read comes up short.
    for (qint64 pos = 12; f.readAt(pos, head, 12) == 12;) {
        const qint64 size = qFromLittleEndian<quint32>(head + 4);
        if (std::memcmp(head, "idx1", 4) == 0) {
            std::vector<char> index(static_cast<size_t>(size));
            if (f.readAt(pos + 8, index.data(), size) != size)
                return -1;
            qint64 n = 0;
            // Each idx1 entry is 16 bytes and starts with its chunk id. Only entries whose id is
            // "00dc" are counted, and a trailing partial entry is ignored.
            for (qint64 e = 0; e + 16 <= size; e += 16)
                n += std::memcmp(index.data() + e, "00dc", 4) == 0;
            return n;
        }
        pos += 8 + size + (size & 1);
    }
    return -1;
}

// Reads the whole file once and discards the data, so that every timed run starts from the page
// cache.
void readThrough(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    std::vector<char> buf(8 << 20);
    while (f.read(buf.data(), qint64(buf.size())) > 0) {
    }
}

// Runs the job three times. Before each run, cleanup removes the previous output and sync flushes
// dirty pages outside the timer. Because nothing cleans up after the third run, outFix is still
// there for ffprobe. Any failed run gives -1. The middle of the sorted times is the median: 1.9,
// 2.4 and 2.0 give 2.0.
double medianSeconds(const std::function<bool()>& job, const std::function<void()>& cleanup)
{
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        cleanup();
        ::sync();
        QElapsedTimer t;
        t.start();
        if (!job())
            return -1;
        times.push_back(double(t.nsecsElapsed()) / 1e9);
    }
    std::sort(times.begin(), times.end());
    return times[1];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString work =
        args.size() > 1
            ? args[1]
            : QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/kcv-bench";
    // A size that is not a number reads as 0 and is rejected below.
    const qint64 megabytes = args.size() > 2 ? args[2].toLongLong() : 2000;
    if (!QDir().mkpath(work) || megabytes <= 0) {
        std::fprintf(stderr, "usage: bench_avi_repair [work folder] [size in MB]\n");
        return 2;
    }
    // The size is in the name, so each size keeps its own source.
    const QString source = work + QString("/avi_repair_source_%1MB.avi").arg(megabytes);
    const QString damaged = work + "/avi_repair_damaged.avi";
    const QString outCp = work + "/avi_repair_cp.avi";
    const QString outFfmpeg = work + "/avi_repair_ffmpeg.avi";
    const QString outFix = work + "/avi_repair_fix.avi";
    const auto removeOutputs = [&] {
        for (const QString& p : {damaged, outCp, outFfmpeg, outFix})
            QFile::remove(p);
    };
    // Clears what an earlier run left behind; the source is kept.
    removeOutputs();

    // Adds the source when missing, twice the source size, and 256 MiB. A fresh 2000 MB run needs
    // 2e9 + 4e9 + 268,435,456 = 6,268,435,456 bytes, reported as 6268 MB.
    const qint64 need =
        (QFileInfo::exists(source) ? 0 : megabytes * 1000000) + 2 * megabytes * 1000000 + (256 << 20);
    if (freeBytes(work) < need) {
        std::fprintf(stderr, "%s needs %lld MB free, has %lld MB\n", qPrintable(work), need / 1000000,
                     freeBytes(work) / 1000000);
        return 1;
    }
    if (!QFileInfo::exists(source) && !makeSource(source, megabytes)) {
        std::fprintf(stderr, "ffmpeg could not make the source\n");
        return 1;
    }
    if (!damageCopy(source, damaged)) {
        std::fprintf(stderr, "could not make the damaged copy\n");
        removeOutputs();
        return 1;
    }
    // The size after the truncation, used for the MB/s column.
    const qint64 bytes = QFileInfo(damaged).size();
    readThrough(damaged);

    CDivFixppCore core;
    core.setPumpHook([](std::int64_t, std::int64_t) {});
    struct Result {
        const char* name;
        double seconds;
    };
    // The list is initialized left to right, so the runs happen in this order. results[0] is the
    // cp baseline for the "x cp" column, and results[2] decides the exit code.
    std::vector<Result> results = {
        {"cp --reflink=never", medianSeconds(
                                   [&] {
                                       return run("cp", {"--reflink=never", damaged, outCp}) == 0;
                                   },
                                   [&] { QFile::remove(outCp); })},
        {"ffmpeg -c copy", medianSeconds(
                               [&] {
                                   return run("ffmpeg", {"-nostdin", "-v", "quiet", "-y", "-i", damaged,
                                                         "-map", "0", "-c", "copy", outFfmpeg}) == 0;
                               },
                               [&] { QFile::remove(outFfmpeg); })},
        {"CDivFixppCore::Fix",
         medianSeconds([&] { return core.Fix(damaged, outFix, TRUE, TRUE, FALSE, TRUE) == TRUE; },
                       [&] { QFile::remove(outFix); })},
    };

    std::printf("\ninput: %s, %.1f MB, warm cache, median of three\n", qPrintable(damaged), bytes / 1e6);
    std::printf("%-22s %9s %9s %9s\n", "", "seconds", "MB/s", "x cp");
    const double cp = results[0].seconds;
    for (const Result& r : results) {
        if (r.seconds < 0)
            std::printf("%-22s    failed\n", r.name);
        else
            std::printf("%-22s %9.3f %9.1f %9.2f\n", r.name, r.seconds, bytes / 1e6 / r.seconds,
                        cp > 0 ? r.seconds / cp : 0.0);
    }

    QByteArray frames;
    // ffprobe reads every packet of video stream 0. If it does not run, frames stays empty.
    run("ffprobe",
        {"-v", "error", "-count_packets", "-select_streams", "v:0", "-show_entries", "stream=nb_read_packets",
         "-of", "csv=p=0", outFix},
        &frames);
    std::printf("video frames in our output: %s by ffprobe, %lld in its index\n",
                frames.trimmed().constData(), indexedVideoChunks(outFix));
    removeOutputs();
    // Only a failed Fix fails the program; a failed cp or ffmpeg run shows only as a row.
    return results[2].seconds < 0 ? 1 : 0;
}
