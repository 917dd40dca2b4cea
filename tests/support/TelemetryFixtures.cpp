/*
 * Builds byte-exact inputs for the telemetry loaders: record encoders with little-endian fields,
 * deterministic sample series indexed by k, and length-prefixed blocks. It also assembles whole
 * container files, namely AVI with a trailer, MP4 with udta or moov-embedded telemetry, and MP4
 * with a data track, out of box and the be32/le32 writers. The inject functions instead edit real
 * ffmpeg output obtained through ffmpegFixture, which caches each recording under a hash of its
 * command line.
 */
#include "support/TelemetryFixtures.h"

#include "support/AviBuilder.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QtEndian>

namespace kcvtest {

// Five 32-bit little-endian fields make 20 bytes; signed values are cast to quint32 so negatives
// keep their two's-complement bits.
QByteArray sensorRecord(const SensorSample& s)
{
    return le32(s.time) + le32(quint32(s.x)) + le32(quint32(s.y)) + le32(quint32(s.z)) +
           le32(quint32(s.event));
}

QByteArray gpsRecord(const GpsSample& g)
{
    // 20 bytes in field order; gpsExtRecord appends a sixth field for 24.
    return le32(quint32(g.reserved)) + le32(quint32(g.fix)) + le32(quint32(g.latitude)) +
           le32(quint32(g.longitude)) + le32(g.speed);
}

QByteArray gpsExtRecord(const GpsSampleExt& g)
{
    return gpsRecord({g.reserved, g.fix, g.latitude, g.longitude, g.speed}) + le32(quint32(g.extra));
}

QByteArray floatSensorRecord(const FloatSensorSample& s, quint32 dropped)
{
    // Four floats, then the dropped counter: 20 bytes.
    return leFloat(s.x) + leFloat(s.y) + leFloat(s.z) + leFloat(s.fourth) + le32(dropped);
}

QByteArray finfSensorRecord(const FinfSensorSample& s)
{
    // Five doubles: 40 bytes.
    return leDouble(s.x) + leDouble(s.y) + leDouble(s.z) + leDouble(s.fourth) + leDouble(s.fifth);
}

QByteArray finfGpsRecord(const FinfGpsSample& g)
{
    // An 88-byte record with latitude at 0, longitude at 8, speed at 24 and the status byte at 46;
    // every other byte stays 0x5a.
    QByteArray out(88, '\x5a');  // unused bytes carry a pattern, so nothing may read them as data
    out.replace(0, 8, leDouble(g.latitude));
    out.replace(8, 8, leDouble(g.longitude));
    out.replace(24, 8, leDouble(g.speed));
    out[46] = g.status;
    return out;
}

QList<SensorSample> sensorSeries(int n)
{
    QList<SensorSample> out;
    for (int k = 0; k < n; ++k)
        out.append({1420113600u + quint32(k), 3 * k - 100, -7 * k, 1000 + k, k % 5 == 0 ? 1 : 0});
    return out;
}

QList<GpsSample> gpsSeries(int n)
{
    QList<GpsSample> out;
    for (int k = 0; k < n; ++k)
        out.append({k, k % 2, 37300000 + k, 127000000 + k, quint32(k)});
    return out;
}

QList<GpsSampleExt> gpsExtSeries(int n)
{
    QList<GpsSampleExt> out;
    for (int k = 0; k < n; ++k)
        out.append({k, 1, 37300000 + k, 127000000 + k, quint32(k), -k});
    return out;
}

QList<FloatSensorSample> floatSensorSeries(int n)
{
    QList<FloatSensorSample> out;
    for (int k = 0; k < n; ++k)
        out.append({0.01f * k, -0.02f * k, 1.0f + 0.001f * k, float(k)});
    return out;
}

QList<FinfSensorSample> finfSensorSeries(int n)
{
    QList<FinfSensorSample> out;
    for (int k = 0; k < n; ++k)
        out.append({0.001 * k, -0.002 * k, 0.98 + 0.0001 * k, double(k), -double(k)});
    return out;
}

QList<FinfGpsSample> finfGpsSeries(int n)
{
    QList<FinfGpsSample> out;
    for (int k = 0; k < n; ++k)
        out.append({3730.25 + 0.01 * k, 12700.5 + 0.01 * k, 40.0 + k, k % 3 ? 'A' : 'V'});
    return out;
}

QByteArray lengthBlock(const QByteArray& tag, const QByteArray& records, std::optional<qint32> lengthField)
{
    // Tag, then a 32-bit little-endian length, then the records; lengthField replaces the length
    // so a test can declare a size that disagrees with the data.
    return tag + le32(quint32(lengthField.value_or(qint32(records.size())))) + records;
}

QByteArray sensGpsBlocks(const QByteArray& sensorRecords, const QByteArray& gpsRecords)
{
    return lengthBlock("SENS", sensorRecords) + lengthBlock("GPSI", gpsRecords);
}

QByteArray aviWithTrailer(const QByteArray& trailer)
{
    // A minimal MJPG AVI with one 16-byte video chunk, with trailer appended after the RIFF bytes.
    return AviBuilder().video("MJPG").chunk("00dc", QByteArray(16, 'v')).build() + trailer;
}

QByteArray defaultMoovChildren()
{
    // mvhd plus two trak boxes, each holding only a zeroed tkhd.
    return box("mvhd", QByteArray(100, '\0')) + box("trak", box("tkhd", QByteArray(84, '\0'))) +
           box("trak", box("tkhd", QByteArray(84, '\0')));
}

namespace {

QByteArray ftypBox()
{
    // Brand isom, minor version 512, then four compatible brands.
    return box("ftyp", QByteArray("isom") + be32(512) + "isomiso2avc1mp41");
}

}  // namespace

QByteArray udtaMp4(const QByteArray& udtaChildren)
{
    // udta is appended at top level after moov, not inside it.
    return ftypBox() + box("mdat", QByteArray(64, 'm')) + box("moov", defaultMoovChildren()) +
           box("udta", udtaChildren);
}

QByteArray finfTelemetry(const QByteArray& sensorRecords, const QByteArray& gpsRecords,
                         const QByteArray& sensorTag, const QByteArray& gpsTag)
{
    // Counts are whole records; the bytes of a trailing partial record are still written but not
    // counted.
    const int sensorCount = int(sensorRecords.size() / kFinfSensorSampleBytes);
    const int gpsCount = int(gpsRecords.size() / kFinfGpsSampleBytes);
    // Each block's big-endian size is 12 plus the records' bytes, followed by the tag, a
    // little-endian record count and the records.
    return be32(quint32(12 + sensorRecords.size())) + sensorTag + le32(quint32(sensorCount)) + sensorRecords +
           be32(quint32(12 + gpsRecords.size())) + gpsTag + le32(quint32(gpsCount)) + gpsRecords;
}

QByteArray finfMp4(const QByteArray& telemetry, quint32 n, const QByteArray& moovChildren)
{
    // An empty moovChildren means the default mvhd and two traks.
    const QByteArray children = moovChildren.isEmpty() ? defaultMoovChildren() : moovChildren;
    const QByteArray udta = box("udta", box("finf", QByteArray(8, '\0')) + telemetry);
    // The telemetry sits in udta inside moov, after an 8-byte zeroed finf box; n comes last as a
    // little-endian word after every box.
    return ftypBox() + box("mdat", QByteArray(64, 'm')) + box("moov", children + udta) + le32(n);
}

QString ffmpegFixture(const QString& name, const QStringList& args)
{
    // The cache lies beside the build's bin folder, so every test process of one build tree shares
    // it.
    const QString dir = QStringLiteral(KCV_BIN_DIR "/../fixture-cache/ffmpeg");
    const QStringList command = QStringList{"-v", "error", "-nostdin", "-y"} + args;
    // Keyed by the command line too: a fixture whose recipe changed is made again.
    const QByteArray key =
        QCryptographicHash::hash(command.join(QChar(0)).toUtf8(), QCryptographicHash::Sha1);
    // The file name is the first 16 hex digits of the SHA-1 of the command line, a dash and the
    // given name, so changing any argument gives a new file.
    const QString file = QString::fromLatin1(key.toHex().left(16)) + '-' + name;
    const QString path = dir + '/' + file;
    // Files appear here only through the rename below, so an existing one is whole and is returned
    // at once.
    if (QFileInfo::exists(path))
        return path;
    QDir().mkpath(dir);
    // Tests run in parallel processes: each writes its own file and the rename publishes it whole.
    const QString temp = dir + QStringLiteral("/tmp-%1-").arg(QCoreApplication::applicationPid()) + file;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), command + QStringList{temp});
    // A run that fails, crashes or takes more than 60 s leaves no file and returns an empty
    // string.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit ||
        ffmpeg.exitCode() != 0) {
        QFile::remove(temp);
        return {};
    }
    // If the rename fails but a file now exists at path, that file is used.
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        if (!QFileInfo::exists(path))
            return {};
    }
    return path;
}

QString ffprobeStreams(const QString& path)
{
    QProcess ffprobe;
    // Prints one CSV line per stream: the codec type and the frame count found by decoding.
    ffprobe.start(QStringLiteral("ffprobe"), {"-v", "error", "-count_frames", "-show_entries",
                                              "stream=codec_type,nb_read_frames", "-of", "csv=p=0", path});
    if (!ffprobe.waitForFinished(60000) || ffprobe.exitStatus() != QProcess::NormalExit ||
        ffprobe.exitCode() != 0)
        return {};
    return QString::fromUtf8(ffprobe.readAllStandardOutput());
}

QByteArray injectAviTrailer(const QByteArray& avi, const QByteArray& blocks)
{
    // The RIFF size at offset 4 counts the bytes after the first 8, so a field of 1000 ends the
    // RIFF at 1008; anything after that is replaced by blocks.
    const qsizetype riffEnd = qsizetype(qFromLittleEndian<quint32>(avi.constData() + 4)) + 8;
    return avi.left(riffEnd) + blocks;
}

namespace {

quint32 boxSize(const QByteArray& data, qsizetype at)
{
    return qFromBigEndian<quint32>(data.constData() + at);
}

// ffmpeg writes ftyp, free, mdat, moov: growing ftyp by 8 takes the free box in without moving a byte.
QByteArray absorbFree(QByteArray mp4)
{
    // Example: a 32-byte ftyp followed by an 8-byte free box becomes one 40-byte ftyp, and offsets
    // into mdat stay valid.
    const quint32 ftyp = boxSize(mp4, 0);
    if (mp4.mid(ftyp + 4, 4) == "free" && boxSize(mp4, ftyp) == 8)
        mp4.replace(0, 4, be32(ftyp + 8));
    return mp4;
}

}  // namespace

QByteArray injectUdta(const QByteArray& mp4, const QByteArray& udtaChildren)
{
    // udta goes at top level, after the whole file.
    return absorbFree(mp4) + box("udta", udtaChildren);
}

QByteArray injectFinf(const QByteArray& mp4, const QByteArray& telemetry, quint32 n)
{
    QByteArray file = absorbFree(mp4);
    qsizetype at = 0;
    // Walks the top-level boxes by their 32-bit sizes until it reaches moov.
    while (at + 8 <= file.size() && file.mid(at + 4, 4) != "moov")
        at += boxSize(file, at);
    const qsizetype moovEnd = at + boxSize(file, at);
    QByteArray children;
    // Keeps every moov child except an existing udta, in their order.
    for (qsizetype child = at + 8; child + 8 <= moovEnd; child += boxSize(file, child)) {
        if (file.mid(child + 4, 4) != "udta")
            children += file.mid(child, boxSize(file, child));
    }
    const QByteArray moov = box("moov", children + box("udta", box("finf", QByteArray(8, '\0')) + telemetry));
    // Bytes after moov are kept as they were, and n is appended last as a little-endian word.
    return file.left(at) + moov + file.mid(moovEnd) + le32(n);
}

}  // namespace kcvtest

namespace kcvtest {

QByteArray be16(quint16 v)
{
    // Two bytes, high byte first.
    return QByteArray(1, char(v >> 8)) + char(v & 0xff);
}

QByteArray tkhdBox(quint32 width, quint32 height)
{
    // Width and height fill the last 8 bytes as 16.16 fixed point, so 1920 becomes 0x07800000.
    return box("tkhd", QByteArray(76, 0) + be32(width << 16) + be32(height << 16));
}

QByteArray mvhdBox(quint32 timeScale)
{
    // timeScale follows 12 zero bytes (version and flags, then the two time fields), as mvhd
    // version 0 lays them out.
    return box("mvhd", QByteArray(12, 0) + be32(timeScale) + QByteArray(80, 0));
}

QByteArray dataTrak(const DataTrakTables& t)
{
    const quint32 n = quint32(t.sizes.size());
    // There are sttsEntries entries, each with count sttsCount (by default the number of sizes)
    // and the same duration, so a test can make stts disagree with stsz.
    QByteArray stts = be32(0) + be32(t.sttsEntries);
    for (quint32 e = 0; e < t.sttsEntries; ++e)
        stts += be32(t.sttsCount.value_or(n)) + be32(t.duration);
    // A sample size of 0 means one size per sample follows, taken from sizes.
    QByteArray stsz = be32(0) + be32(0) + be32(n);
    for (quint32 s : t.sizes)
        stsz += be32(s);
    QByteArray stco = be32(0) + be32(quint32(t.offsets.size()));
    for (quint32 o : t.offsets)
        stco += be32(o);
    // stsc has one entry giving one sample per chunk, so each stco offset addresses one sample.
    const QByteArray stbl = box("stsd", QByteArray(8, 0)) + box("stts", stts) +
                            box("stsc", be32(0) + be32(1) + be32(1) + be32(1) + be32(1)) + box("stsz", stsz) +
                            box("stco", stco);
    const QByteArray minf = box("gmhd", QByteArray(8, 0)) + box("dinf", QByteArray(8, 0)) + box("stbl", stbl);
    const QByteArray mdia =
        box("mdhd", QByteArray(24, 0)) + box("hdlr", QByteArray(24, 0)) + box("minf", minf);
    // edts is optional so tests can build a data trak with and without it.
    return box("trak",
               tkhdBox(0, 0) + (t.edts ? box("edts", QByteArray(8, 0)) : QByteArray()) + box("mdia", mdia));
}

QByteArray videoTrak(quint32 width, quint32 height)
{
    const QByteArray minf = box("vmhd", QByteArray(12, 0)) + box("dinf", QByteArray(8, 0)) +
                            box("stbl", box("stsd", QByteArray(8, 0)));
    return box("trak", tkhdBox(width, height) + box("edts", QByteArray(8, 0)) +
                           box("mdia", box("mdhd", QByteArray(24, 0)) + box("minf", minf)));
}

TrackSample textSample(const QByteArray& text)
{
    // A 16-bit big-endian length, then the text; declaredSize is left empty, so stsz gets the real
    // byte count.
    return {be16(quint16(text.size())) + text, {}};
}

QByteArray sampleText(int e, int x, int y, int z, int fix, const QByteArray& r1, const QByteArray& lat,
                      const QByteArray& lon, int speed)
{
    // Example: e = 1 and x = 12 give "E:1 X:   12 ..."; V is always 123, and the text is padded
    // with spaces to 256 bytes but left whole if it is already longer.
    QByteArray t =
        QString::asprintf("E:%1d X:%5d Y:%5d Z:%5d V:%3d GPS:%1d ", e, x, y, z, 123, fix).toLatin1() + r1 +
        ' ' + lat + ' ' + lon + QString::asprintf(" %3d", speed).toLatin1();
    return t.leftJustified(256, ' ');
}

QByteArray paddedSampleText(const QByteArray& text)
{
    // Strips surrounding whitespace, then pads with 'x' to 260 bytes.
    return text.trimmed().leftJustified(260, 'x');
}

QByteArray subtitleCues(const QList<QByteArray>& texts)
{
    QByteArray srt;
    for (int k = 0; k < texts.size(); ++k)
        srt += QByteArray::number(k + 1) + "\n" +
               QString::asprintf("00:00:%02d,000 --> 00:00:%02d,000\n", k, k + 1).toLatin1() + texts[k] +
               "\n\n";
    return srt;
}

TrackSample binarySampleB(const SensorSample& s, const GpsSampleExt& g, int size)
{
    // 5 zero bytes, a 20-byte sensor record and a 24-byte GPS record, then zero-padded or cut to
    // size.
    QByteArray b = QByteArray(5, 0) + sensorRecord(s) + gpsExtRecord(g);
    b.resize(size, 0);
    return {b, {}};
}

TrackSample binarySampleA(const SensorSample& s, const GpsSampleExt& g)
{
    // 24 zero bytes plus the two records make 68 bytes, but stsz will declare 49.
    return {QByteArray(24, 0) + sensorRecord(s) + gpsExtRecord(g), 49};
}

QByteArray dataTrackMp4(const QList<TrackSample>& samples, const TrakBuilder& traks)
{
    const QByteArray ftyp = box("ftyp", "isom" + be32(0x200) + "isom");
    QByteArray mdat;
    QList<quint32> offsets, sizes;
    for (const TrackSample& s : samples) {
        // Offsets are absolute in the file: the ftyp size, the 8-byte mdat header, then the
        // samples already in mdat.
        offsets << quint32(ftyp.size() + 8 + mdat.size());
        sizes << s.declaredSize.value_or(quint32(s.bytes.size()));
        mdat += s.bytes;
    }
    const QByteArray trakBytes =
        traks ? traks(offsets, sizes) : videoTrak(1920, 1080) + dataTrak({sizes, offsets});
    const QByteArray udta = box("udta", box("AMBA", QByteArray(16, 'a')));
    // moov follows mdat, so the offsets computed above stay correct.
    return ftyp + box("mdat", mdat) + box("moov", mvhdBox() + udta + trakBytes);
}

}  // namespace kcvtest

namespace kcvtest {

QByteArray gps0Record(quint8 status, const QByteArray& latitude8, const QByteArray& longitude9,
                      const QByteArray& speed)
{
    // A 311-byte space-filled record: latitude at 39 (8 bytes) and longitude at 48 (9 bytes), each
    // padded or cut to width, with the status at 37 and the speed at 62.
    QByteArray r(311, ' ');
    r.replace(0, 2, "\x01\x02");
    r.replace(2, 4, "XKZD");
    r[37] = char(status);
    r.replace(39, 8, latitude8.leftJustified(8, ' ', true));
    r.replace(48, 9, longitude9.leftJustified(9, ' ', true));
    r.replace(62, speed.size(), speed);
    return r;
}

QByteArray gps0Block(const QByteArray& records, quint8 key)
{
    // Every byte after the two-byte prefix is XORed with key while the prefix itself is not, so
    // key 0 leaves the records as written.
    QByteArray data = "\x11\x22" + records;
    for (qsizetype k = 2; k < data.size(); ++k)
        data[k] = char(quint8(data[k]) ^ key);
    return "gps0" + data;
}

}  // namespace kcvtest

namespace kcvtest {

namespace {

QList<QByteArray> childBoxes(const QByteArray& payload)
{
    QList<QByteArray> out;
    qsizetype at = 0;
    // Stops at a size under 8 or one running past the payload, so a malformed or truncated box
    // ends the list instead of looping.
    while (at + 8 <= payload.size()) {
        const quint32 size = qFromBigEndian<quint32>(payload.constData() + at);
        if (size < 8 || at + size > payload.size())
            break;
        out << payload.mid(at, size);
        at += size;
    }
    return out;
}

QByteArray typeOf(const QByteArray& b)
{
    return b.mid(4, 4);
}

// Rebuilds a container from its children, each passed through edit (an empty result drops it).
QByteArray rebuilt(const QByteArray& container, const std::function<QByteArray(const QByteArray&)>& edit)
{
    QByteArray payload;
    for (const QByteArray& child : childBoxes(container.mid(8)))
        payload += edit(child);
    return box(typeOf(container), payload);
}

QByteArray oneSttsEntry(const QByteArray& stts)
{
    const QByteArray p = stts.mid(8);
    // Sums the sample counts of all entries and keeps only the first entry's duration, so entries
    // (3, 10) and (2, 20) become one entry (5, 10).
    const quint32 entries = qFromBigEndian<quint32>(p.constData() + 4);
    quint32 total = 0;
    for (quint32 e = 0; e < entries; ++e)
        total += qFromBigEndian<quint32>(p.constData() + 8 + 8 * e);
    const quint32 duration = qFromBigEndian<quint32>(p.constData() + 12);
    return box("stts", be32(0) + be32(1) + be32(total) + be32(duration));
}

}  // namespace

QByteArray injectDataTrack(const QByteArray& mov)
{
    const QList<QByteArray> top = childBoxes(mov);
    QByteArray out;
    for (qsizetype k = 0; k < top.size(); ++k) {
        const QByteArray t = typeOf(top[k]);
        // A wide or free box right after ftyp is folded into ftyp, so no later byte moves.
        if (t == "ftyp" && k + 1 < top.size() &&
            (typeOf(top[k + 1]) == "wide" || typeOf(top[k + 1]) == "free")) {
            out += box("ftyp", top[k].mid(8) + top[k + 1]);
            ++k;
        } else if (t == "moov") {
            QByteArray moov;
            QByteArray traks;
            for (const QByteArray& child : childBoxes(top[k].mid(8))) {
                // A udta holding AMBA goes straight after mvhd; every other child of moov that is
                // not a trak is dropped, and the traks go last.
                if (typeOf(child) == "mvhd")
                    moov += child + box("udta", box("AMBA", QByteArray(16, 'a')));
                if (typeOf(child) != "trak")
                    continue;
                // In each trak, edts is removed; in a minf whose first child is gmhd, hdlr is
                // removed; and every stts is collapsed to one entry.
                traks += rebuilt(child, [](const QByteArray& c) -> QByteArray {
                    if (typeOf(c) == "edts")
                        return {};
                    if (typeOf(c) != "mdia")
                        return c;
                    return rebuilt(c, [](const QByteArray& m) -> QByteArray {
                        if (typeOf(m) != "minf")
                            return m;
                        const bool data = typeOf(childBoxes(m.mid(8)).value(0)) == "gmhd";
                        return rebuilt(m, [data](const QByteArray& i) -> QByteArray {
                            if (data && typeOf(i) == "hdlr")
                                return {};
                            if (typeOf(i) != "stbl")
                                return i;
                            return rebuilt(i, [](const QByteArray& s) {
                                return typeOf(s) == "stts" ? oneSttsEntry(s) : s;
                            });
                        });
                    });
                });
            }
            out += box("moov", moov + traks);
        } else {
            out += top[k];
        }
    }
    return out;
}

}  // namespace kcvtest
