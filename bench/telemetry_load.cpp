// Loads 1,000 sparse recordings of each telemetry format with the real loaders and prints, per
// format, the median and worst time per file and the bytes read per file as the kernel counts them
// (/proc/self/io), beside the time to read a sample of the same files whole.
//
//   bench_telemetry_load [folder]     (default: a temporary folder, removed afterwards)

#include "BenchSupport.h"
#include "common/ProgramState.h"
#include "platform/BinaryFile.h"
#include "telemetry/TelemetryModel.h"
#include "tests/support/ByteFields.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace {

// All kFiles files of a format are loaded and timed. Only the first kWholeSample are also read
// whole.
constexpr int kFiles = 1000;
constexpr int kWholeSample = 20;
constexpr qint64 kRecordingBytes = 80LL * 1024 * 1024;  // about a minute of HD video
constexpr int kSensorRecords = 600;                     // 10 Hz for a minute
constexpr int kGpsRecords = 60;                         // 1 Hz

using kcvtest::be32;
using kcvtest::box;
using kcvtest::le32;

QByteArray pattern(int bytes, int seed)
{
    QByteArray out(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        out[i] = char((i * 31 + seed) & 0x7f);
    return out;
}

// A file of the given size holding head at 0 and tail at its end, with a hole between.
bool writeSparse(const QString& path, const QByteArray& head, const QByteArray& tail, qint64 size)
{
    QFile file(path);
    // resize makes the gap between head and tail a hole. The tail lands at size - tail.size(), so
    // size must be at least head plus tail. Any failed step returns false.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(head) != head.size() ||
        !file.resize(size) || !file.seek(size - tail.size()) || file.write(tail) != tail.size())
        return false;
    return true;
}

QByteArray sensGps(int seed)
{
    const QByteArray sensors = pattern(kSensorRecords * 20, seed);
    const QByteArray gps = pattern(kGpsRecords * 20, seed + 1);
    // Tags with little-endian lengths: 12,000 sensor bytes (600 x 20) and 1,200 GPS bytes (60 x
    // 20), 13,216 bytes in all.
    return "SENS" + le32(sensors.size()) + sensors + "GPSI" + le32(gps.size()) + gps;
}

QByteArray aviHead(qint64 riffEnd)
{
    // The RIFF size field is riffEnd - 8. The AVI-trailer format passes size - trailer size, so
    // the trailer lies after the RIFF chunk. The header is zero-padded to 4096 bytes.
    QByteArray head = "RIFF" + le32(quint32(riffEnd - 8)) + "AVI LIST" + le32(500) + "hdrl";
    head.resize(4096, '\0');
    return head;
}

QByteArray mp4Head()
{
    return box("ftyp", QByteArray("isom") + be32(512) + "isomiso2avc1mp41");
}

// ftyp and an mdat that fills the file up to the trailing moov and telemetry.
QByteArray mp4WithMdat(qint64 size, const QByteArray& tail)
{
    const QByteArray ftyp = mp4Head();
    // The mdat size runs from the end of ftyp to the start of the tail. Only its 8-byte header is
    // written, so the body stays a hole. An 80 MiB file fits the 32-bit size field.
    return ftyp + be32(quint32(size - ftyp.size() - tail.size())) + "mdat";
}

QByteArray moovChildren()
{
    return box("mvhd", QByteArray(100, 0)) + box("trak", QByteArray(3000, 1)) +
           box("trak", QByteArray(2000, 2));
}

// A sparse file of the given size holding each piece at its offset.
bool writePieces(const QString& path, qint64 size, const std::vector<std::pair<qint64, QByteArray>>& pieces)
{
    QFile file(path);
    // Resizing first lets the pieces be written at any offset below size, in any order.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !file.resize(size))
        return false;
    for (const auto& [offset, bytes] : pieces)
        if (!file.seek(offset) || file.write(bytes) != bytes.size())
            return false;
    return true;
}

// One data-track sample per second of a minute: text, binary with a record time (one read), or
// binary with a zero time (the 19-byte re-read).
enum class SampleForm { Text, Binary, BinaryReread };

QByteArray dataSample(SampleForm form, int k)
{
    if (form == SampleForm::Text) {
        QByteArray text = QByteArray("E:0 X:  ") + QByteArray::number(k) +
                          " Y:  -35 Z: 1010 V:123 GPS:1 12.5 4830.0000 01115.0000  45";
        text = text.leftJustified(300, ' ');
        // Text form: a 2-byte big-endian length, then text padded to 300 bytes, 302 bytes in all.
        return QByteArray(1, char(text.size() >> 8)) + char(text.size() & 0xff) + text;
    }
    QByteArray b = pattern(68, k);
    b[0] = 0;
    // Both binary forms start with byte 0. The re-read form zeroes bytes 5 to 8 and keeps all 68
    // bytes; the other is cut to 49.
    if (form == SampleForm::BinaryReread)
        b.replace(5, 4, QByteArray(4, 0));
    else
        b.resize(49);
    return b;
}

bool makeDataTrack(SampleForm form, const QString& folder, int i, QString& path, qint64& size)
{
    size = kRecordingBytes;
    path = folder + QStringLiteral("/rec_%1.MP4").arg(i);
    const QByteArray ftyp = mp4Head();
    // Spreads the 60 samples through the mdat: (83,886,080 - 65,536) / 60 = 1,397,009 bytes apart.
    // This keeps the last one well before the tail.
    const qint64 stride = (kRecordingBytes - 64 * 1024) / kGpsRecords;
    std::vector<std::pair<qint64, QByteArray>> pieces;
    QByteArray sizes, offsets;
    for (int k = 0; k < kGpsRecords; ++k) {
        const qint64 at = ftyp.size() + 8 + k * stride;
        const QByteArray sample = dataSample(form, k + i);
        pieces.emplace_back(at, sample);
        // stsz records 49 bytes for the re-read form although 68 are written there.
        sizes += be32(form == SampleForm::BinaryReread ? 49 : quint32(sample.size()));
        offsets += be32(quint32(at));
    }
    // stts holds one entry, 60 samples of duration 1000. stsz has sample size 0 followed by the
    // per-sample table. stco holds 32-bit offsets, which is enough below 80 MiB.
    const QByteArray stbl = box("stsd", QByteArray(8, 0)) +
                            box("stts", be32(0) + be32(1) + be32(kGpsRecords) + be32(1000)) +
                            box("stsz", be32(0) + be32(0) + be32(kGpsRecords) + sizes) +
                            box("stco", be32(0) + be32(kGpsRecords) + offsets);
    const QByteArray dataTrak =
        box("trak", box("tkhd", QByteArray(84, 0)) +
                        box("mdia", box("minf", box("gmhd", QByteArray(8, 0)) + box("stbl", stbl))));
    const QByteArray videoTrak =
        box("trak", box("tkhd", QByteArray(76, 0) + be32(1920u << 16) + be32(1080u << 16)) +
                        box("mdia", box("minf", box("vmhd", QByteArray(12, 0)))) + QByteArray(3000, 1));
    const QByteArray tail =
        box("moov", box("mvhd", QByteArray(12, 0) + be32(1000) + QByteArray(84, 0)) +
                        box("udta", box("AMBA", QByteArray(32, 0))) + videoTrak + dataTrak);
    // The head covers only ftyp and the mdat header. The first sample starts right after it, so
    // the pieces do not overlap.
    pieces.emplace_back(0, mp4WithMdat(size, tail));
    pieces.emplace_back(size - tail.size(), tail);
    return writePieces(path, size, pieces);
}

BOOL loadDataTrack(CTelemetryModel& m, const QString& p, int code)
{
    // The return value of LoadTelemetry is ignored. Success means m_loaded and exactly one sensor
    // sample per written data sample.
    m.LoadTelemetry(p, code, 1, "20150101_120000");
    return m.m_loaded && g_SensorSampleCount == kGpsRecords;
}

struct Format {
    const char* name;
    std::function<bool(const QString& folder, int i, QString& path, qint64& size)> make;
    std::function<BOOL(CTelemetryModel&, const QString&)> load;
};

// For an even count this takes the upper middle element, e.g. index 500 of 1000. An empty vector
// gives 0.
qint64 median(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    // When a folder is given, temp is still created but left unused. Each format's subfolder is
    // removed after its row is printed.
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();

    const std::vector<Format> formats = {
        {"AVI trailer",
         [](const QString& folder, int i, QString& path, qint64& size) {
             const QByteArray trailer = sensGps(i);
             size = kRecordingBytes;
             path = folder + QStringLiteral("/rec_%1.avi").arg(i);
             // The trailer ends the file, just past the RIFF chunk that aviHead sizes to end
             // before it.
             return writeSparse(path, aviHead(size - trailer.size()), trailer, size);
         },
         [](CTelemetryModel& m, const QString& p) { return m.LoadTelemetry(p, 201, 0, "20150101_120000"); }},
        {".dat companion",
         [](const QString& folder, int i, QString& path, qint64& size) {
             size = kRecordingBytes;
             path = folder + QStringLiteral("/rec_%1.avi").arg(i);
             QFile dat(folder + QStringLiteral("/rec_%1.dat").arg(i));
             // The telemetry sits in a separate .dat file. The AVI has a RIFF chunk spanning the
             // whole file and only "JUNK" at its end.
             const QByteArray blocks = sensGps(i) + pattern(512, i);
             return writeSparse(path, aviHead(size), "JUNK", size) && dat.open(QIODevice::WriteOnly) &&
                    dat.write(blocks) == blocks.size();
         },
         [](CTelemetryModel& m, const QString& p) { return m.LoadTelemetry(p, 201, 0, "20150101_120000"); }},
        {"MP4 udta",
         [](const QString& folder, int i, QString& path, qint64& size) {
             // GPSI and SENS, 12,000 bytes each, go in a udta box after moov.
             const QByteArray gps = pattern(kSensorRecords * 20, i);
             const QByteArray sensors = pattern(kSensorRecords * 20, i + 1);
             const QByteArray tail =
                 box("moov", moovChildren()) + box("udta", box("GPSI", gps) + box("SENS", sensors));
             size = kRecordingBytes;
             path = folder + QStringLiteral("/rec_%1.mp4").arg(i);
             return writeSparse(path, mp4WithMdat(size, tail), tail, size);
         },
         [](CTelemetryModel& m, const QString& p) { return m.LoadMp4Udta(p, 102); }},
        {"MP4 finf",
         [](const QString& folder, int i, QString& path, qint64& size) {
             const QByteArray sensors = pattern(kSensorRecords * 40, i);
             const QByteArray gps = pattern(kSensorRecords * 88, i + 1);
             // Each block is a big-endian length counting its 12-byte header (length, tag,
             // little-endian record count) plus 24,000 or 52,800 data bytes.
             const QByteArray telemetry = be32(12 + sensors.size()) + "SENS" + le32(kSensorRecords) +
                                          sensors + be32(12 + gps.size()) + "GPSI" + le32(kSensorRecords) +
                                          gps;
             const QByteArray tail =
                 box("moov", moovChildren() + box("udta", box("finf", QByteArray(8, 0)) + telemetry)) +
                 le32(kSensorRecords);
             size = kRecordingBytes;
             path = folder + QStringLiteral("/rec_%1.mp4").arg(i);
             return writeSparse(path, mp4WithMdat(size, tail), tail, size);
         },
         [](CTelemetryModel& m, const QString& p) { return m.LoadMp4Finf(p, 303); }},
        {"track 304 text",
         [](const QString& folder, int i, QString& path, qint64& size) {
             return makeDataTrack(SampleForm::Text, folder, i, path, size);
         },
         [](CTelemetryModel& m, const QString& p) { return loadDataTrack(m, p, 304); }},
        {"track 305 bin",
         [](const QString& folder, int i, QString& path, qint64& size) {
             return makeDataTrack(SampleForm::Binary, folder, i, path, size);
         },
         [](CTelemetryModel& m, const QString& p) { return loadDataTrack(m, p, 305); }},
        {"track 306 re-rd",
         [](const QString& folder, int i, QString& path, qint64& size) {
             return makeDataTrack(SampleForm::BinaryReread, folder, i, path, size);
         },
         [](CTelemetryModel& m, const QString& p) { return loadDataTrack(m, p, 306); }},
    };

    // Two back-to-back reads of the counter measure what one read of it adds. That amount is
    // subtracted from every file's byte count.
    const qint64 probeCost = [] {
        const qint64 a = bench::bytesReadSoFar();
        return bench::bytesReadSoFar() - a;
    }();
    std::printf("%d sparse files of %lld MiB per format; bytes read from /proc/self/io (rchar)\n", kFiles,
                kRecordingBytes >> 20);
    std::printf("%-15s %12s %12s %14s %10s %16s %8s\n", "format", "median us", "worst us", "bytes/file",
                "of size", "whole read us", "ratio");
    for (size_t f = 0; f < formats.size(); ++f) {
        const Format& format = formats[f];
        const QString folder = root + QStringLiteral("/f%1").arg(f);
        QDir().mkpath(folder);
        std::vector<QString> paths(kFiles);
        qint64 size = 0;
        // Every file of the format is written before the first load, so writing and timing never
        // interleave.
        for (int i = 0; i < kFiles; ++i) {
            if (!format.make(folder, i, paths[i], size)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(paths[i]));
                return 1;
            }
        }

        // One model is reused for every file of the format.
        CTelemetryModel model;
        std::vector<qint64> times, bytes;
        for (const QString& path : paths) {
            QElapsedTimer timer;
            const qint64 before = bench::bytesReadSoFar();
            timer.start();
            // Only the loader is timed. A failed load stops the program after its time and bytes
            // have been recorded.
            const BOOL ok = format.load(model, path);
            const qint64 ns = timer.nsecsElapsed();
            bytes.push_back(bench::bytesReadSoFar() - before - probeCost);
            times.push_back(ns);
            if (!ok) {
                std::fprintf(stderr, "%s: load failed for %s\n", format.name, qPrintable(path));
                return 1;
            }
        }

        std::vector<qint64> whole;
        std::vector<char> buffer(1 << 20);
        for (int i = 0; i < kWholeSample; ++i) {
            QElapsedTimer timer;
            timer.start();
            const int fd = ::open(paths[i].toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
            // Reads 1 MiB at a time until end of file or an error. The holes read back as zeros,
            // so all 80 MiB pass through the buffer.
            while (fd >= 0 && ::read(fd, buffer.data(), buffer.size()) > 0) {
            }
            if (fd >= 0)
                ::close(fd);
            whole.push_back(timer.nsecsElapsed());
        }

        const qint64 med = median(times);
        const qint64 bytesPerFile = median(bytes);
        // "of size" is the bytes read per file as a percentage of the file size. Ratio is the
        // whole-read median over the load median, e.g. 40,000 us against 50 us gives 800x.
        std::printf("%-15s %12.1f %12.1f %14lld %9.5f%% %16.1f %7.0fx\n", format.name, med / 1000.0,
                    *std::max_element(times.begin(), times.end()) / 1000.0, bytesPerFile,
                    100.0 * bytesPerFile / size, median(whole) / 1000.0, double(median(whole)) / med);
        QDir(folder).removeRecursively();
    }
    // BinaryFile's own running total covers every load of every format.
    std::printf("BinaryFile bytes delivered in all: %lld\n", (long long)BinaryFile::totalBytesRead());
    return 0;
}
