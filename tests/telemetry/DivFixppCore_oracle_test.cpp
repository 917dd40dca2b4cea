// Repaired recordings checked by ffprobe and ffmpeg, on fixtures that ffmpeg writes.

#include "RepairHarness.h"
#include "RepairOracle.h"
#include "common/WholeAviIndex.h"
#include "support/AviBuilder.h"
#include "support/AviCheck.h"
#include "support/TelemetryFixtures.h"
#include "support/TempDir.h"
#include "telemetry/TelemetryModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <random>
#include <thread>
#include <tuple>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QProcess>
#include <QtCore/QSet>

using kcvtest::AviBuilder;
using kcvtest::readLe32;
using kcvtest::writeLe32;

namespace {

struct Tool {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Tool runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    Tool t;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        t.err = "timed out";
        return t;
    }
    t.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    t.out = p.readAllStandardOutput();
    t.err = p.readAllStandardError();
    return t;
}

// Video frames ffprobe decodes from the file's first video stream.
int decodedFrames(const QString& path)
{
    const Tool t = runTool("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0",
                                       "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path});
    bool ok = false;
    const int n = t.out.trimmed().toInt(&ok);
    return t.exitCode == 0 && ok ? n : -1;
}

// Video packets ffprobe reads from the file's first video stream.
int videoPackets(const QString& path)
{
    const Tool t = runTool("ffprobe", {"-v", "error", "-count_packets", "-select_streams", "v:0",
                                       "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", path});
    bool ok = false;
    const int n = t.out.trimmed().toInt(&ok);
    return t.exitCode == 0 && ok ? n : -1;
}

double durationOf(const QString& path)
{
    const Tool t =
        runTool("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path});
    bool ok = false;
    const double d = t.out.trimmed().toDouble(&ok);
    return t.exitCode == 0 && ok ? d : -1;
}

// What ffmpeg complains about while decoding the whole file.
std::string decodeErrors(const QString& path)
{
    const Tool t = runTool("ffmpeg", {"-nostdin", "-v", "error", "-i", path, "-f", "null", "-"});
    std::string errors = t.err.toStdString();
    if (t.exitCode != 0)
        errors += "exit code " + std::to_string(t.exitCode);
    return errors;
}

QString makeFixture(const QString& dir, const QString& name, const QStringList& videoArgs,
                    const QStringList& audioArgs = {"-c:a", "pcm_s16le", "-ac", "1"})
{
    const QString path = dir + "/" + name;
    QStringList args = {"-nostdin", "-v",    "error", "-y",
                        "-f",       "lavfi", "-i",    "testsrc=size=160x120:rate=25:duration=4",
                        "-f",       "lavfi", "-i",    "sine=frequency=440:sample_rate=8000:duration=4"};
    args << videoArgs << audioArgs << path;
    const Tool t = runTool("ffmpeg", args);
    EXPECT_EQ(t.exitCode, 0) << t.err.constData();
    return path;
}

struct Codec {
    const char* name;
    QStringList args;
};

const Codec kCodecs[] = {
    {"mjpeg", {"-c:v", "mjpeg", "-q:v", "5"}},
    {"h264", {"-c:v", "libx264", "-preset", "ultrafast", "-bf", "0", "-g", "12"}},
    {"xvid", {"-c:v", "mpeg4", "-vtag", "XVID", "-bf", "0", "-g", "12"}},
};

void PrintTo(const Codec& codec, std::ostream* os)
{
    *os << codec.name;
}

class AviRepairOracle : public testing::TestWithParam<Codec> {};

QList<kcvtest::AviChunkAt> videoChunks(const QByteArray& file)
{
    QList<kcvtest::AviChunkAt> out;
    for (const auto& c : kcvtest::listMoviElements(file))
        if (c.id == "00dc" || c.id == "00db")
            out.append(c);
    return out;
}

}  // namespace

TEST_P(AviRepairOracle, RepairedFilesDecodeCleanly)
{
    kcvtest::TempDir dir;
    const QString original = makeFixture(dir.path(), QString(GetParam().name) + ".avi", GetParam().args);
    const QByteArray good = kcvtest::readAll(original);
    const QList<kcvtest::AviChunkAt> video = videoChunks(good);
    ASSERT_EQ(video.size(), 100);
    const qint64 idx1 = good.lastIndexOf("idx1");

    // Every damage starts at a chunk header: the repair cannot see damage inside an intact chunk.
    QByteArray cut = good.left(video[60].pos + video[60].size / 2);
    writeLe32(cut, 4, 0);
    QByteArray zeros = good;
    zeros.replace(video[30].pos, 6000, QByteArray(6000, '\0'));
    QByteArray oversized = good;
    writeLe32(oversized, video[41].pos + 4, 2000000);
    QByteArray badIndexTag = good;
    badIndexTag.replace(idx1, 4, "xxxx");
    QByteArray noIndex = good.left(idx1);
    writeLe32(noIndex, 4, 0);

    struct Case {
        const char* name;
        QByteArray source;
    };
    const Case cases[] = {
        {"undamaged", good},
        {"index cut off", noIndex},
        {"cut inside a chunk", cut},
        {"zeros from a chunk header", zeros},
        {"chunk size 2000000", oversized},
        {"damaged idx1 tag", badIndexTag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString src = dir.write(QString(c.name) + ".avi", c.source);
        const QString dst = dir.file(QString(c.name) + "_fix.avi");
        const RepairOutcome r = runRepair(src, dst);
        ASSERT_TRUE(r.result);
        EXPECT_EQ(errorsOf(r), std::vector<std::string>());
        const qint64 copied = r.report.count("00dc");
        EXPECT_GT(copied, 40);
        EXPECT_EQ(decodedFrames(dst), copied);
        EXPECT_EQ(decodeErrors(dst), "");
    }
}

TEST_P(AviRepairOracle, OpenDmlTailJoinsTheRepair)
{
    kcvtest::TempDir dir;
    const QString original = makeFixture(dir.path(), "base.avi", GetParam().args);
    QByteArray file = kcvtest::readAll(original);
    const QList<kcvtest::AviChunkAt> elements = kcvtest::listMoviElements(file);

    // A second RIFF part as writers append past 1 GB: the stream chunks again, from a key frame on,
    // followed by a standard index chunk.
    QByteArray movi;
    int appended = 0;
    for (const auto& c : elements) {
        if (c.pos < videoChunks(file)[48].pos)
            continue;
        movi += file.mid(c.pos, 8 + c.size + (c.size & 1));
        appended += c.id == "00dc";
    }
    movi += AviBuilder::chunkBytes("ix00", QByteArray(64, '\0'));
    const QByteArray avix = "AVIX" + AviBuilder::listBytes("movi", movi);
    file += "RIFF" + AviBuilder::le32(quint32(avix.size())) + avix;

    const QString src = dir.write("odml.avi", file);
    const QString dst = dir.file("odml_fix.avi");
    const RepairOutcome r = runRepair(src, dst);
    ASSERT_TRUE(r.result);
    EXPECT_EQ(errorsOf(r), std::vector<std::string>());
    EXPECT_EQ(r.report.count("00dc"), 100 + appended);
    EXPECT_EQ(decodedFrames(dst), 100 + appended);
    EXPECT_EQ(decodeErrors(dst), "");
}

TEST_P(AviRepairOracle, CutInsideTheIndexAddsNoPackets)
{
    // Index entries carrying the flags of one muxer or another, cut inside that index as a
    // recording pulled out while it was being closed. The entries must not become packets: with
    // MJPEG every entry passes the key-frame test of the resynchronisation.
    kcvtest::TempDir dir;
    QStringList args = GetParam().args;
    if (QString(GetParam().name) == "h264")
        args << "-bf"
             << "2";
    const QString original = makeFixture(dir.path(), "b.avi", args);
    const QByteArray good = kcvtest::readAll(original);
    const double duration = durationOf(original);
    ASSERT_GT(duration, 3.9);
    ASSERT_EQ(videoPackets(original), 100);
    const qint64 idx1 = good.lastIndexOf("idx1");
    const qint64 entries = readLe32(good, idx1 + 4) / 16;

    for (const quint32 flags : {0x00u, 0x10u, 0x02u, 0x12u}) {
        QByteArray file = good;
        for (qint64 e = 0; e < entries; ++e)
            writeLe32(file, idx1 + 8 + 16 * e + 4, flags);
        for (const double at : {0.3, 0.99}) {
            SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << flags << ", cut at " << at);
            QByteArray cut = file.left(idx1 + 8 + qint64(double(entries) * at) * 16 + 5);
            writeLe32(cut, 4, 0);
            const QString src = dir.write("cut.avi", cut);
            const QString dst = dir.file("cut_fix.avi");
            QFile::remove(dst);
            const RepairOutcome r = runRepair(src, dst);
            ASSERT_TRUE(r.result);
            EXPECT_EQ(errorsOf(r), std::vector<std::string>());
            EXPECT_EQ(videoPackets(dst), 100);
            EXPECT_EQ(decodeErrors(dst), "");
            EXPECT_LE(durationOf(dst), duration + 0.01);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, AviRepairOracle, testing::ValuesIn(kCodecs),
                         [](const testing::TestParamInfo<Codec>& info) { return info.param.name; });

TEST(AviRepairOracleH264, KeyFlagsMatchTheWritersIndex)
{
    kcvtest::TempDir dir;
    const QString original = makeFixture(dir.path(), "h.avi", kCodecs[1].args);
    const QByteArray good = kcvtest::readAll(original);
    const kcvtest::AviReport theirs = kcvtest::checkAvi(good);  // only its index is used

    QByteArray stripped = good.left(good.lastIndexOf("idx1"));
    writeLe32(stripped, 4, 0);
    const RepairOutcome r = runRepair(stripped);
    ASSERT_TRUE(r.result);
    const auto keys = [](const QList<quint32>& flags) {
        std::vector<int> k;
        for (qsizetype i = 0; i < flags.size(); ++i)
            if (flags[i] & 0x10)
                k.push_back(int(i));
        return k;
    };
    ASSERT_EQ(theirs.index.size(), r.report.index.size());
    EXPECT_EQ(keys(r.report.flags("00dc")), keys(theirs.flags("00dc")));
    EXPECT_GT(keys(theirs.flags("00dc")).size(), 5u);
}

namespace {

// The recording as one writer or another lays out its index: as ffmpeg writes it; every entry also
// flagged 0x02 with offsets from the file start; an OpenDML standard index closing movi and JUNK
// padding the RIFF chunk behind idx1.
QByteArray indexStyle(const QByteArray& written, int style)
{
    QByteArray file = written;
    const qint64 idx1 = file.lastIndexOf("idx1");
    const qint64 entries = readLe32(file, idx1 + 4) / 16;
    const qint64 movi = kcvtest::listMoviElements(file).first().pos - 4;
    if (style == 1) {
        for (qint64 e = 0; e < entries; ++e) {
            const qint64 at = idx1 + 8 + 16 * e;
            writeLe32(file, at + 4, readLe32(file, at + 4) | 0x02);
            writeLe32(file, at + 8, readLe32(file, at + 8) + quint32(movi));
        }
    } else if (style == 2) {
        const QByteArray ix =
            AviBuilder::chunkBytes("ix00", QByteArray(24, '\0') + QByteArray(8 * 20, '\x01'));
        file.insert(idx1, ix);
        writeLe32(file, movi - 4, readLe32(file, movi - 4) + quint32(ix.size()));
        file += AviBuilder::chunkBytes("JUNK", QByteArray(300, '\0'));
        writeLe32(file, 4, quint32(file.size() - 8));
    }
    return file;
}

struct IndexDamage {
    const char* name;
    // The first byte damaged; frames wholly before it must all be kept.
    qint64 (*apply)(QByteArray& file);
};

qint64 lastIndex(const QByteArray& file)
{
    return file.lastIndexOf("idx1");
}

const IndexDamage kIndexDamages[] = {
    {"intact", [](QByteArray& f) { return qint64(f.size()); }},
    {"idx1 tag garbled",
     [](QByteArray& f) {
         const qint64 at = lastIndex(f);
         f.replace(at, 4, "xdx1");
         return at;
     }},
    {"idx1 header zeroed",
     [](QByteArray& f) {
         const qint64 at = lastIndex(f);
         f.replace(at, 8, QByteArray(8, '\0'));
         return at;
     }},
    {"index removed",
     [](QByteArray& f) {
         const qint64 at = lastIndex(f);
         const qint64 size = 8 + readLe32(f, at + 4);
         f.remove(at, size);
         writeLe32(f, 4, quint32(readLe32(f, 4) - size));
         return at;
     }},
    {"zeroed behind the last key frame",
     [](QByteArray& f) {
         // From the element behind the last video chunk the writer flagged as a key frame.
         qsizetype video = 0, lastKey = 0;
         for (const kcvtest::AviIndexEntry& e : kcvtest::checkAvi(f).index)
             if (e.idBytes() == "00dc" && (e.flags & 0x10))
                 lastKey = ++video;
             else if (e.idBytes() == "00dc")
                 ++video;
         const QList<kcvtest::AviChunkAt> elements = kcvtest::listMoviElements(f);
         qint64 at = lastIndex(f);
         for (qsizetype i = 0, seen = 0; i + 1 < elements.size(); ++i)
             if (elements[i].id == "00dc" && ++seen == lastKey) {
                 at = elements[i + 1].pos;
                 break;
             }
         const qint64 n = std::min<qint64>(4096, f.size() - at);
         f.replace(at, n, QByteArray(n, '\0'));
         return at;
     }},
};

}  // namespace

TEST(AviRepairOracleTelemetry, TrailerSurvivesEveryIndexDamage)
{
    // A camera's recording: its sensor and GPS blocks behind the RIFF chunk, whose size points at
    // them. Some records read as stream chunks ("00db"), which a search through them would take.
    QByteArray sensors = kcvtest::records(kcvtest::sensorSeries(40), kcvtest::sensorRecord);
    sensors += "00db" + AviBuilder::le32(8) + QByteArray(12, '\x07');
    QByteArray gps = kcvtest::records(kcvtest::gpsSeries(7), kcvtest::gpsRecord);
    gps.replace(20, 8, "01wb" + AviBuilder::le32(4));
    const QByteArray trailer = kcvtest::sensGpsBlocks(sensors, gps);

    struct Maker {
        const char* name;
        QStringList video;
        QStringList audio;
    };
    const Maker makers[] = {
        {"mjpeg, pcm", {"-c:v", "mjpeg", "-q:v", "5"}, {"-c:a", "pcm_s16le", "-ac", "1"}},
        {"h264 with B-frames, mp3",
         {"-c:v", "libx264", "-preset", "ultrafast", "-bf", "2", "-g", "12"},
         {"-c:a", "libmp3lame", "-b:a", "32k"}},
        {"mpeg4, no audio", {"-c:v", "mpeg4", "-vtag", "XVID", "-bf", "0", "-g", "12"}, {"-an"}},
    };
    kcvtest::TempDir dir;
    const QString base = QStringLiteral("20150101_120000");
    int caseNumber = 0;
    for (const Maker& maker : makers) {
        const QByteArray written = kcvtest::readAll(
            makeFixture(dir.path(), QString("maker%1.avi").arg(&maker - makers), maker.video, maker.audio));
        ASSERT_FALSE(written.isEmpty());
        for (int style = 0; style < 3; ++style) {
            const QByteArray styled = indexStyle(written, style);
            const QString originalPath =
                dir.write(QString("orig%1/rec_%2.avi").arg(caseNumber).arg(base), styled + trailer);
            CTelemetryModel original;
            ASSERT_EQ(original.LoadTelemetry(originalPath, 201, 0, base), TRUE);
            ASSERT_EQ(original.m_gpsCount, 7);
            for (const IndexDamage& damage : kIndexDamages) {
                QByteArray damagedOnce = styled;
                const qint64 damageAt = damage.apply(damagedOnce);
                // The frames a player decodes from what lies before the damage.
                QByteArray before = styled.left(damageAt);
                writeLe32(before, 4, 0);
                const int framesBefore = decodedFrames(dir.write("before.avi", before));
                ASSERT_GT(framesBefore, 80);
                for (const bool riffZeroed : {false, true}) {
                    SCOPED_TRACE(testing::Message() << maker.name << ", index style " << style << ", "
                                                    << damage.name << (riffZeroed ? ", RIFF size 0" : ""));
                    ++caseNumber;
                    QByteArray damaged = damagedOnce;
                    if (riffZeroed)
                        writeLe32(damaged, 4, 0);

                    const QString name = QString("rec_%1_%2").arg(caseNumber).arg(base);
                    const QString plainDst = dir.file(name + "_plain_fix.avi");
                    const RepairOutcome plain = runRepair(dir.write(name + "_plain.avi", damaged), plainDst);
                    const QString src = dir.write(name + ".avi", damaged + trailer);
                    const QString dst = dir.file(name + "_fix.avi");
                    const RepairOutcome r = runRepair(src, dst);
                    ASSERT_TRUE(r.result);
                    ASSERT_TRUE(plain.result);

                    // The telemetry follows the new RIFF chunk byte for byte, and nothing else does.
                    const qint64 riffEnd = qint64(readLe32(r.output, 4)) + 8;
                    EXPECT_EQ(kcvtest::checkAvi(r.output, trailer.size()).errors, QStringList());
                    EXPECT_TRUE(r.output.mid(riffEnd, trailer.size()) == trailer);
                    CTelemetryModel repaired;
                    EXPECT_EQ(repaired.LoadTelemetry(dst, 201, 0, base), TRUE);
                    EXPECT_EQ(repaired.m_sensorSamples, original.m_sensorSamples);
                    EXPECT_EQ(repaired.m_gpsSamples, original.m_gpsSamples);
                    if (!riffZeroed) {
                        CTelemetryModel input;
                        ASSERT_EQ(input.LoadTelemetry(src, 201, 0, base), TRUE);
                        EXPECT_EQ(input.m_sensorSamples, original.m_sensorSamples);
                    }

                    // The movi is what the same recording without telemetry gives.
                    const qint64 plainRiffEnd = qint64(readLe32(plain.output, 4)) + 8;
                    EXPECT_EQ(errorsOf(plain), std::vector<std::string>());
                    EXPECT_TRUE(r.output.left(riffEnd) == plain.output.left(plainRiffEnd));

                    EXPECT_GE(decodedFrames(dst), framesBefore);
                }
            }
        }
    }
}

namespace {

struct Packet {
    qint64 pos = -1;
    qint64 size = 0;
    QString hash;
};

// The audio packets ffprobe reads from the file, with where they lie and what they hold.
QList<Packet> audioPackets(const QString& path)
{
    const Tool t =
        runTool("ffprobe", {"-v", "quiet", "-select_streams", "a:0", "-show_data_hash", "md5",
                            "-show_entries", "packet=pos,size,data_hash", "-of", "default=nw=1", path});
    QList<Packet> packets;
    for (const QByteArray& line : t.out.split('\n')) {
        if (line.startsWith("size=")) {
            packets.append(Packet());
            packets.last().size = line.mid(5).toLongLong();
        } else if (line.startsWith("pos=") && !packets.isEmpty()) {
            packets.last().pos = line.mid(4).toLongLong();
        } else if (line.startsWith("data_hash=") && !packets.isEmpty()) {
            packets.last().hash = QString::fromLatin1(line.mid(10));
        }
    }
    return packets;
}

}  // namespace

// Recordings with stretches of zeros in movi, as a card's bad sectors leave them: whatever still
// decodes from the damaged file (audio outside the zeros, video frames that decode as from the intact
// recording) is in the repaired one. (A stretch that begins inside a chunk leaves that chunk's header
// whole: its data is copied as it is, so decoding it may complain.)
TEST(AviRepairOracleResync, ZeroedStretchesLoseNothingThatDecodes)
{
    struct Maker {
        const char* name;
        QStringList video;
        QStringList audio;
    };
    const QStringList pcm = {"-c:a", "pcm_s16le", "-ac", "1"};
    const Maker makers[] = {
        // One key frame for the whole recording, as a camera with a long key-frame interval writes.
        {"mpeg4 one key frame, pcm", {"-c:v", "mpeg4", "-vtag", "XVID", "-bf", "0", "-g", "250"}, pcm},
        {"h264, pcm", {"-c:v", "libx264", "-preset", "ultrafast", "-bf", "0", "-g", "50"}, pcm},
        {"mjpeg, mp3", {"-c:v", "mjpeg", "-q:v", "5"}, {"-c:a", "libmp3lame", "-b:a", "32k"}},
    };
    kcvtest::TempDir dir;
    int caseNumber = 0;
    for (const Maker& maker : makers) {
        const QString intactPath =
            makeFixture(dir.path(), QString("zeroed%1.avi").arg(&maker - makers), maker.video, maker.audio);
        const QByteArray intact = kcvtest::readAll(intactPath);
        const QList<kcvtest::AviChunkAt> elements = kcvtest::listMoviElements(intact);
        ASSERT_GT(elements.size(), 100);
        const QStringList intactFrames = frameHashes(intactPath);
        ASSERT_EQ(intactFrames.size(), 100);
        const qint64 moviData = elements.first().pos;
        const qint64 moviEnd = intact.lastIndexOf("idx1");
        // An audio chunk in the middle: zeros inside it alone cost no video.
        qint64 audioAt = -1;
        for (const auto& e : elements)
            if (e.id == "01wb" && e.pos > moviEnd / 2 && e.size > 64) {
                audioAt = e.pos;
                break;
            }
        ASSERT_GT(audioAt, 0);
        const struct {
            const char* name;
            qint64 from;
            qint64 length;
        } stretches[] = {
            {"16 KiB at the start of movi", moviData, 16384},
            {"16 KiB in the middle", moviData + (moviEnd - moviData) / 2, 16384},
            {"an audio chunk's header", audioAt, 16},
        };
        for (const auto& stretch : stretches) {
            for (const bool riffZeroed : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << maker.name << ", " << stretch.name << (riffZeroed ? ", RIFF size 0" : ""));
                ++caseNumber;
                QByteArray damaged = intact;
                damaged.replace(stretch.from, stretch.length, QByteArray(stretch.length, '\0'));
                if (riffZeroed)
                    writeLe32(damaged, 4, 0);
                const QString src = dir.write(QString("z%1.avi").arg(caseNumber), damaged);
                const QString dst = dir.file(QString("z%1_fix.avi").arg(caseNumber));
                const RepairOutcome r = runRepair(src, dst);
                if (!r.result) {
                    // Only where the zeros took every frame that could decode (the one key frame):
                    // the repair then keeps no video, says so and leaves no file behind.
                    int decodable = 0;
                    for (const QString& hash : frameHashes(src))
                        decodable += intactFrames.contains(hash);
                    EXPECT_EQ(decodable, 0);
                    EXPECT_FALSE(QFile::exists(dst));
                    continue;
                }
                EXPECT_EQ(errorsOf(r), std::vector<std::string>());

                const QStringList repairedList = frameHashes(dst);
                const QSet<QString> repairedFrames(repairedList.begin(), repairedList.end());
                int wanted = 0, lost = 0;
                for (const QString& hash : frameHashes(src)) {
                    if (!intactFrames.contains(hash))
                        continue;
                    ++wanted;
                    lost += !repairedFrames.contains(hash);
                }
                EXPECT_EQ(lost, 0) << "of " << wanted << " frames that decode as in the intact recording";

                QHash<QString, int> repairedAudio;
                for (const Packet& p : audioPackets(dst))
                    ++repairedAudio[p.hash];
                QHash<QString, int> wantedAudio;
                int outside = 0;
                for (const Packet& p : audioPackets(src)) {
                    // Its chunk header and data, wherever ffprobe counts the position from.
                    if (p.pos < 0 ||
                        (p.pos + 8 + p.size > stretch.from && p.pos - 8 < stretch.from + stretch.length))
                        continue;
                    ++wantedAudio[p.hash];
                    ++outside;
                }
                int audioLost = 0;
                for (auto it = wantedAudio.cbegin(); it != wantedAudio.cend(); ++it)
                    audioLost += std::max(0, it.value() - repairedAudio.value(it.key()));
                EXPECT_GT(outside, 0);
                EXPECT_EQ(audioLost, 0) << "of " << outside << " audio packets outside the zeros";
            }
        }
    }
}

// Frames larger than the repair's buffer, as a high-rate camera writes its key frames: whatever
// decodes from the damaged recording decodes from the repaired one, and the repair never says it
// failed while it kept frames.
TEST(AviRepairOracleLargeFrames, EveryFrameThatDecodesIsKept)
{
    const QStringList input = {"-f", "lavfi", "-i", "sine=sample_rate=8000:duration=1.2", "-ac", "1"};
    // Key frames of 2 MB over frames of 130 KB; JPEG frames of 1.3 MB each.
    const QString h264 = kcvtest::ffmpegFixture(
        "large-h264.avi",
        QStringList{"-f", "lavfi", "-i", "testsrc=s=1280x720:r=10:d=1.2,noise=alls=100:allf=u"} + input +
            QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-qp", "4", "-bf", "0", "-g", "6", "-c:a",
                        "pcm_s16le"});
    const QString mjpeg = kcvtest::ffmpegFixture(
        "large-mjpeg.avi",
        QStringList{"-f", "lavfi", "-i", "color=gray:s=1440x1080:r=10:d=0.6,noise=alls=100:allf=t+u"} +
            input + QStringList{"-c:v", "mjpeg", "-q:v", "1", "-c:a", "pcm_s16le"});
    ASSERT_FALSE(h264.isEmpty());
    ASSERT_FALSE(mjpeg.isEmpty());

    // An OpenDML file as writers continue one past its first RIFF part: the H.264 chunks again from
    // the second key frame on, in a second part with an index chunk of its own.
    const QByteArray h264Bytes = kcvtest::readAll(h264);
    QByteArray openDml = h264Bytes;
    {
        const QList<kcvtest::AviChunkAt> video = videoChunks(h264Bytes);
        ASSERT_EQ(video.size(), 12);
        QByteArray movi;
        for (const auto& c : kcvtest::listMoviElements(h264Bytes))
            if (c.pos >= video[6].pos && (c.id == "00dc" || c.id == "01wb"))
                movi += h264Bytes.mid(c.pos, 8 + c.size + (c.size & 1));
        movi += AviBuilder::chunkBytes("ix00", QByteArray(64, '\0'));
        const QByteArray avix = "AVIX" + AviBuilder::listBytes("movi", movi);
        openDml += "RIFF" + AviBuilder::le32(quint32(avix.size())) + avix;
    }
    struct Recording {
        const char* name;
        QByteArray bytes;
        int zeroedFrame;  // the video chunk whose header the zeros begin at
    };
    const Recording recordings[] = {
        {"h264", h264Bytes, 5},
        {"mjpeg", kcvtest::readAll(mjpeg), 2},
        {"OpenDML", openDml, 5},
    };
    kcvtest::TempDir dir;
    for (const Recording& rec : recordings) {
        const QString intactPath = dir.write(QString(rec.name) + ".avi", rec.bytes);
        const QStringList intactFrames = frameHashes(intactPath);
        ASSERT_GT(intactFrames.size(), 5) << rec.name;
        const QList<kcvtest::AviChunkAt> video = videoChunks(rec.bytes);
        // The index closes the first movi list.
        const qint64 movi = rec.bytes.indexOf("movi");
        const qint64 idx1 = movi + readLe32(rec.bytes, movi - 4);
        ASSERT_EQ(rec.bytes.mid(idx1, 4), "idx1") << rec.name;

        QByteArray riffZeroed = rec.bytes;
        writeLe32(riffZeroed, 4, 0);
        QByteArray indexGarbled = rec.bytes;
        indexGarbled.replace(idx1, 4, "xxxx");
        QByteArray noIndex = rec.bytes;
        noIndex.remove(idx1, 8 + readLe32(rec.bytes, idx1 + 4));
        writeLe32(noIndex, 4, 0);
        QByteArray zeroed = rec.bytes;
        zeroed.replace(video[rec.zeroedFrame].pos, 16384, QByteArray(16384, '\0'));
        const std::pair<const char*, QByteArray> damages[] = {
            {"RIFF size zeroed", riffZeroed},
            {"idx1 garbled", indexGarbled},
            {"no idx1", noIndex},
            {"16 KiB zeroed inside movi", zeroed},
        };
        for (const auto& [damage, bytes] : damages) {
            SCOPED_TRACE(testing::Message() << rec.name << ", " << damage);
            const QString src = dir.write("damaged.avi", bytes);
            const QString dst = dir.file("repaired.avi");
            QFile::remove(dst);
            const RepairOutcome r = runRepair(src, dst);
            ASSERT_TRUE(r.result);
            EXPECT_EQ(errorsOf(r), std::vector<std::string>());
            QHash<QString, int> repaired;
            for (const QString& hash : frameHashes(dst))
                ++repaired[hash];
            int wanted = 0, lost = 0;
            for (const QString& hash : frameHashes(src)) {
                if (!intactFrames.contains(hash))
                    continue;
                ++wanted;
                lost += repaired[hash]-- <= 0;
            }
            EXPECT_GT(wanted, 0);
            EXPECT_EQ(lost, 0) << "of " << wanted << " frames that decode as in the intact recording";
        }
    }
}

namespace {

// The repaired file's chunks that are no chunk of the intact recording: a header read from damaged
// bytes, with data that never was one chunk. A chunk counts as the intact one when its id, its size
// and its first bytes are those of a chunk of the intact file (a frame cut short inside keeps them).
int junkChunks(const QByteArray& intact, const RepairOutcome& r)
{
    const auto key = [](const QByteArray& file, qint64 pos, qint64 size) {
        return file.mid(pos, 8) + file.mid(pos + 8, std::min<qint64>(size, 64));
    };
    QSet<QByteArray> chunks;
    for (const auto& c : kcvtest::listMoviElements(intact))
        chunks.insert(key(intact, c.pos, c.size));
    const qint64 movi = r.output.indexOf("movi");
    int junk = 0;
    for (const auto& e : r.report.index)
        junk += !chunks.contains(key(r.output, movi + e.offset, e.size));
    return junk;
}

// ffmpeg's file split into a RIFF AVI part and a RIFF AVIX part at a video chunk, as a writer that
// passed its part size lays it out: idx1 lists the first part's chunks, the second part has none.
// closing: elements that end the first movi list (the ix## chunks of an OpenDML writer).
QByteArray splitIntoParts(const QByteArray& file, qint64 cut, const QByteArray& closing = {})
{
    const qint64 movi = file.indexOf("movi");
    const qint64 idx1 = movi + readLe32(file, movi - 4);
    QByteArray index;
    const qint64 entries = readLe32(file, idx1 + 4) / 16;
    for (qint64 e = 0; e < entries; ++e)
        if (movi + readLe32(file, idx1 + 8 + e * 16 + 8) < cut)
            index += file.mid(idx1 + 8 + e * 16, 16);
    QByteArray out = file.left(cut) + closing;
    writeLe32(out, movi - 4, quint32(cut + closing.size() - movi));
    out += "idx1" + AviBuilder::le32(quint32(index.size())) + index;
    writeLe32(out, 4, quint32(out.size() - 8));
    const QByteArray avix = "AVIX" + AviBuilder::listBytes("movi", file.mid(cut, idx1 - cut));
    return out + "RIFF" + AviBuilder::le32(quint32(avix.size())) + avix;
}

}  // namespace

// A repair is judged by what its output holds: every frame that decodes from the damaged recording
// is kept (frames larger than the repair's buffer with damage right behind them, every part of an
// OpenDML file), and the repair fails exactly where it would keep no video frame.
TEST(AviRepairOracleJudgedByOutput, KeepsWhatDecodesAndFailsOnlyWhenNothingIsKept)
{
    const QStringList sound = {"-f", "lavfi", "-i", "sine=sample_rate=8000:duration=1.2", "-ac", "1"};
    const QStringList pcm = {"-c:a", "pcm_s16le"};
    // Key frames of 2 MB over frames of 130 KB; JPEG frames of 1.3 MB each; one group of pictures.
    const QString h264 = kcvtest::ffmpegFixture(
        "large-h264.avi",
        QStringList{"-f", "lavfi", "-i", "testsrc=s=1280x720:r=10:d=1.2,noise=alls=100:allf=u"} + sound +
            QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-qp", "4", "-bf", "0", "-g", "6"} + pcm);
    const QString mjpeg = kcvtest::ffmpegFixture(
        "large-mjpeg.avi",
        QStringList{"-f", "lavfi", "-i", "color=gray:s=1440x1080:r=10:d=0.6,noise=alls=100:allf=t+u"} +
            sound + QStringList{"-c:v", "mjpeg", "-q:v", "1"} + pcm);
    const QString oneGroup = kcvtest::ffmpegFixture(
        "large-h264-one-group.avi",
        QStringList{"-f", "lavfi", "-i", "testsrc=s=1280x720:r=10:d=1.2,noise=alls=100:allf=u"} + sound +
            QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-qp", "4", "-bf", "0", "-g", "250"} +
            pcm);
    const QString small = kcvtest::ffmpegFixture(
        "small-mjpeg-4s.avi",
        QStringList{"-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=4", "-f", "lavfi", "-i",
                    "sine=sample_rate=8000:duration=4", "-ac", "1", "-c:v", "mjpeg", "-q:v", "5"} +
            pcm);
    const QString smallH264 = kcvtest::ffmpegFixture(
        "small-h264-pcm-4s.avi", QStringList{"-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=4", "-f", "lavfi",
                                             "-i", "sine=sample_rate=8000:duration=4", "-ac", "1", "-c:v",
                                             "libx264", "-preset", "ultrafast", "-bf", "0", "-g", "25"} +
                                     pcm);
    // Uncompressed video, whose chunks are "00db".
    const QString raw = kcvtest::ffmpegFixture(
        "small-raw-2s.avi", QStringList{"-f", "lavfi", "-i", "testsrc=s=64x48:r=10:d=2", "-c:v", "rawvideo",
                                        "-pix_fmt", "bgr24"});
    // One group of pictures over the whole recording, with sound.
    const QString longMpeg4 =
        kcvtest::ffmpegFixture("small-mpeg4-one-group-pcm-4s.avi",
                               QStringList{"-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=4", "-f", "lavfi",
                                           "-i", "sine=sample_rate=8000:duration=4", "-ac", "1", "-c:v",
                                           "mpeg4", "-vtag", "XVID", "-bf", "0", "-g", "250"} +
                                   pcm);
    const QString longH264 =
        kcvtest::ffmpegFixture("small-h264-one-group-pcm-4s.avi",
                               QStringList{"-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=4", "-f", "lavfi",
                                           "-i", "sine=sample_rate=8000:duration=4", "-ac", "1", "-c:v",
                                           "libx264", "-preset", "ultrafast", "-bf", "0", "-g", "250"} +
                                   pcm);
    for (const QString& f : {h264, mjpeg, oneGroup, small, smallH264, raw, longMpeg4, longH264})
        ASSERT_FALSE(f.isEmpty());

    const auto zeroed = [](QByteArray bytes, qint64 from, qint64 length) {
        bytes.replace(from, length, QByteArray(length, '\0'));
        return bytes;
    };
    // The element behind a chunk.
    const auto behind = [](const kcvtest::AviChunkAt& c) { return c.pos + 8 + c.size + (c.size & 1); };

    struct Row {
        QString name;
        QString intact;
        QByteArray damaged;
        // Every frame of the output decodes as one of the intact recording: none was kept behind a
        // loss it needs.
        bool exact = false;
    };
    kcvtest::TempDir dir;
    QList<Row> rows;
    // Rows that also must keep no junk.
    QList<Row> stretchRows;
    {
        const QByteArray bytes = kcvtest::readAll(h264);
        const QList<kcvtest::AviChunkAt> video = videoChunks(bytes);
        ASSERT_GT(video[6].size, 1153434);
        rows.append(
            {"h264 2 MB key frame, zeroed header behind it", h264, zeroed(bytes, behind(video[6]), 8)});
    }
    {
        const QByteArray bytes = kcvtest::readAll(mjpeg);
        const QList<kcvtest::AviChunkAt> video = videoChunks(bytes);
        ASSERT_GT(video[2].size, 1153434);
        rows.append(
            {"mjpeg 1.3 MB frame, zeroed header behind it", mjpeg, zeroed(bytes, behind(video[2]), 8)});
        QByteArray everyFrame = bytes;
        for (const auto& c : video)
            everyFrame = zeroed(everyFrame, behind(c), 64);
        rows.append({"mjpeg, 64 bytes zeroed behind every frame", mjpeg, everyFrame});
    }
    {
        const QByteArray bytes = kcvtest::readAll(oneGroup);
        const QList<kcvtest::AviChunkAt> video = videoChunks(bytes);
        ASSERT_GT(video[0].size, 1153434);
        rows.append({"h264 one group, 4 KiB zeroed behind its key frame", oneGroup,
                     zeroed(bytes, behind(video[0]), 4096)});
        rows.append(
            {"h264, cut inside its first frame", oneGroup, bytes.left(video[0].pos + video[0].size / 2)});
        // Without the old index only the frames' own numbers tell that the damage took no frame.
        const QList<kcvtest::AviChunkAt> elements = kcvtest::listMoviElements(bytes);
        qsizetype sound = 0;
        while (sound < elements.size() &&
               !(elements[sound].id == "01wb" && elements[sound].pos > video[3].pos))
            ++sound;
        ASSERT_LT(sound, elements.size());
        QByteArray soundHeaderLost = zeroed(bytes, elements[sound].pos, 8);
        soundHeaderLost.replace(soundHeaderLost.lastIndexOf("idx1"), 4, "xxxx");
        stretchRows.append(
            {"h264 one group, a sound chunk's header zeroed, idx1 tag garbled", oneGroup, soundHeaderLost});
    }
    {
        const QByteArray bytes = kcvtest::readAll(small);
        QByteArray everyChunk = bytes;
        for (const auto& c : kcvtest::listMoviElements(bytes))
            everyChunk = zeroed(everyChunk, c.pos, 8 + c.size);
        rows.append({"mjpeg, every chunk of movi zeroed", small, everyChunk});
        const QList<kcvtest::AviChunkAt> video = videoChunks(bytes);
        QByteArray twoParts = splitIntoParts(bytes, video[video.size() / 2].pos);
        twoParts.replace(twoParts.indexOf("idx1"), 4, "xxxx");
        rows.append({"mjpeg OpenDML RIFF AVI + RIFF AVIX, idx1 tag garbled", small, twoParts});
    }
    {
        // Written as other writers write uncompressed video: its chunks, and the index's entries, "00db".
        QByteArray bytes = kcvtest::readAll(raw);
        const QList<kcvtest::AviChunkAt> video = videoChunks(bytes);
        ASSERT_EQ(video.size(), 20);
        for (const auto& c : video)
            bytes.replace(c.pos, 4, "00db");
        const qint64 idx1 = bytes.lastIndexOf("idx1");
        for (qint64 e = idx1 + 8; e + 16 <= idx1 + 8 + readLe32(bytes, idx1 + 4); e += 16)
            if (bytes.mid(e, 4) == "00dc")
                bytes.replace(e, 4, "00db");
        const QString rawDb = dir.write("raw-00db.avi", bytes);
        rows.append({"00db video, intact", rawDb, bytes});
        QByteArray garbled = bytes;
        garbled.replace(idx1, 4, "xxxx");
        rows.append({"00db video, idx1 tag garbled", rawDb, garbled});
    }
    // Stretches of an odd length: garbage between two frames, and bytes cut out inside one; with the
    // old index and without it. Every chunk behind such a stretch that decodes is kept.
    static const char* const kStretchNames[] = {"mjpeg", "h264 with sound"};
    for (const QString& intact : {small, smallH264}) {
        const char* codec = kStretchNames[intact == smallH264];
        const QByteArray bytes = kcvtest::readAll(intact);
        const QList<kcvtest::AviChunkAt> video = videoChunks(bytes);
        ASSERT_GT(video.size(), 60);
        const qint64 idx1 = bytes.lastIndexOf("idx1");
        for (const bool index : {true, false}) {
            const auto withIndex = [&](QByteArray b) {
                if (!index)
                    b.replace(b.lastIndexOf("idx1"), 4, "xxxx");
                return b;
            };
            ASSERT_GT(idx1, 0);
            for (int n = 1; n <= 5; ++n) {
                QByteArray inserted = bytes;
                inserted.insert(video[49].pos, QByteArray(n, '\x5a'));
                stretchRows.append({QString("%1, %2 bytes of garbage behind frame 48%3")
                                        .arg(codec)
                                        .arg(n)
                                        .arg(index ? "" : ", idx1 tag garbled"),
                                    intact, withIndex(inserted)});
            }
            for (int n = 1; n <= 3; ++n) {
                QByteArray cut = bytes;
                cut.remove(video[49].pos + 8 + video[49].size / 2, n);
                stretchRows.append({QString("%1, %2 bytes cut inside frame 49%3")
                                        .arg(codec)
                                        .arg(n)
                                        .arg(index ? "" : ", idx1 tag garbled"),
                                    intact, withIndex(cut)});
            }
        }
    }
    {
        // Damage at a frame's header, and inside its data a header of stream 1 at an odd offset that
        // an uncompressed frame would have.
        const QByteArray bytes = kcvtest::readAll(small);
        const QList<kcvtest::AviChunkAt> video = videoChunks(bytes);
        QByteArray damaged = zeroed(bytes, video[40].pos, 16);
        damaged.replace(video[40].pos + 8 + 301, 16, "01db" + AviBuilder::le32(8) + QByteArray(8, '\x11'));
        damaged.replace(damaged.lastIndexOf("idx1"), 4, "xxxx");
        stretchRows.append(
            {"mjpeg, a false 01db at an odd offset inside a frame behind damage, idx1 tag garbled", small,
             damaged});
    }
    {
        // An OpenDML file whose first movi list ends with its standard index chunks, and whose second
        // part starts with a frame that is no key frame.
        const QByteArray bytes = kcvtest::readAll(smallH264);
        const QList<kcvtest::AviChunkAt> video = videoChunks(bytes);
        const QByteArray closing = AviBuilder::chunkBytes("ix00", QByteArray(56, '\0')) +
                                   AviBuilder::chunkBytes("ix01", QByteArray(40, '\0'));
        QByteArray twoParts = splitIntoParts(bytes, video[60].pos, closing);
        twoParts.replace(twoParts.indexOf("idx1"), 4, "xxxx");
        stretchRows.append(
            {"h264 OpenDML, ix00 and ix01 close the first movi, idx1 tag garbled", smallH264, twoParts});
    }
    {
        // A sound chunk whose header is lost, and inside it the header of a video chunk whose size
        // reaches to the header behind the next frame: the old index lists the sound chunk there.
        const QByteArray bytes = kcvtest::readAll(smallH264);
        const QList<kcvtest::AviChunkAt> elements = kcvtest::listMoviElements(bytes);
        qsizetype a = 0;
        while (a + 2 < elements.size() && !(elements[a].id == "01wb" && elements[a].pos > bytes.size() / 2 &&
                                            elements[a + 1].id == "00dc"))
            ++a;
        ASSERT_LT(a + 2, elements.size());
        const qint64 fakeAt = elements[a].pos + 8 + 16;
        const qint64 fakeSize = elements[a + 2].pos - (fakeAt + 8);
        QByteArray damaged = zeroed(bytes, elements[a].pos, 8);
        damaged.replace(fakeAt, 13,
                        "00dc" + AviBuilder::le32(quint32(fakeSize)) + QByteArray("\0\0\0\x01\x41", 5));
        stretchRows.append(
            {"h264, a false 00dc inside a sound chunk whose header is lost", smallH264, damaged});
    }

    // Stretches that shift what follows them, before a sound chunk of a recording with one group of
    // pictures: the old index, intact, still tells that no frame was lost; without it the stretch is
    // too short to have held one, or the frame numbers tell.
    for (const QString& intact : {longMpeg4, longH264}) {
        const char* codec = intact == longH264 ? "h264 one group" : "mpeg4 one group";
        const QByteArray bytes = kcvtest::readAll(intact);
        const QList<kcvtest::AviChunkAt> elements = kcvtest::listMoviElements(bytes);
        qsizetype a = elements.size() / 2;
        while (a < elements.size() && elements[a].id != "01wb")
            ++a;
        ASSERT_LT(a, elements.size());
        const qint64 sound = elements[a].pos;
        QByteArray inserted = bytes;
        inserted.insert(sound, QByteArray(8, '\x5a'));
        QByteArray cut = bytes;
        cut.remove(sound, 4);
        for (const bool index : {true, false}) {
            const auto withIndex = [&](QByteArray b) {
                if (!index) {
                    const qint64 idx1 = b.lastIndexOf("idx1");
                    b.truncate(idx1);
                    writeLe32(b, 4, 0);
                }
                return b;
            };
            const char* which = index ? "" : ", idx1 removed";
            stretchRows.append({QString("%1, 8 bytes inserted before a sound header%2").arg(codec, which),
                                intact, withIndex(inserted), true});
            // Without an index nothing but an H.264 frame's number tells that the chunk whose id was
            // cut was no frame: an MPEG-4 stream waits for its next key frame there.
            if (index || intact == longH264)
                stretchRows.append({QString("%1, a sound header's first 4 bytes cut%2").arg(codec, which),
                                    intact, withIndex(cut), true});
        }
    }
    {
        // Sixteen frames lost where a frame number has 4 bits: the next frame's number is the one the
        // last frame kept would be followed by, yet it needs what was lost.
        const QByteArray bytes = kcvtest::readAll(longH264);
        const QList<kcvtest::AviChunkAt> video = videoChunks(bytes);
        ASSERT_GT(video.size(), 60);
        QByteArray zeroedFrames = zeroed(bytes, video[40].pos, video[56].pos - video[40].pos);
        stretchRows.append({"h264 one group, 16 frames zeroed", longH264, zeroedFrames, true});
        QByteArray noIndex = zeroedFrames;
        noIndex.replace(noIndex.lastIndexOf("idx1"), 4, "xxxx");
        stretchRows.append({"h264 one group, 16 frames zeroed, idx1 tag garbled", longH264, noIndex, true});
    }
    {
        // The second part of an OpenDML file begins with a sound chunk and frames that are no key
        // frames.
        const QByteArray bytes = kcvtest::readAll(smallH264);
        const QList<kcvtest::AviChunkAt> elements = kcvtest::listMoviElements(bytes);
        const QList<kcvtest::AviChunkAt> video = videoChunks(bytes);
        qsizetype a = 0;
        while (a < elements.size() && !(elements[a].id == "01wb" && elements[a].pos > video[60].pos))
            ++a;
        ASSERT_LT(a, elements.size());
        const QByteArray twoParts = splitIntoParts(bytes, elements[a].pos);
        const qint64 idx1 = twoParts.indexOf("idx1");
        QByteArray garbled = twoParts;
        garbled.replace(idx1, 4, "xxxx");
        stretchRows.append(
            {"h264 OpenDML, the second part begins with sound, idx1 tag garbled", smallH264, garbled, true});
        writeLe32(garbled, 4, 0);
        stretchRows.append({"h264 OpenDML, the second part begins with sound, idx1 tag garbled, RIFF size 0",
                            smallH264, garbled, true});
        stretchRows.append({"h264 OpenDML, the second part begins with sound, idx1 zeroed", smallH264,
                            zeroed(twoParts, idx1, 8 + readLe32(twoParts, idx1 + 4)), true});
    }
    {
        const QByteArray bytes = kcvtest::readAll(small);
        const QList<kcvtest::AviChunkAt> elements = kcvtest::listMoviElements(bytes);
        const QList<kcvtest::AviChunkAt> video = videoChunks(bytes);
        // A header's first byte cut behind a chunk whose last byte is a digit: "7" and the rest of
        // "00dc" read as a chunk of stream 70, which the header does not declare.
        qsizetype a = elements.size() / 2;
        while (a + 1 < elements.size() && !(elements[a].id == "01wb" && elements[a + 1].id == "00dc"))
            ++a;
        ASSERT_LT(a + 1, elements.size());
        QByteArray digit = bytes;
        digit[elements[a].pos + 8 + elements[a].size - 1] = '7';
        digit.remove(elements[a + 1].pos, 1);
        stretchRows.append({"mjpeg, a header's first byte cut behind a digit", small, digit});
        // In lost data, a key frame's header with nothing behind it where its size ends.
        QByteArray fakeKey = zeroed(bytes, video[40].pos, 8192);
        fakeKey.replace(video[40].pos + 100, 12, "00dc" + AviBuilder::le32(3000) + "\xff\xd8\xff\xe0");
        fakeKey.replace(fakeKey.lastIndexOf("idx1"), 4, "xxxx");
        stretchRows.append(
            {"mjpeg, a false key frame header in lost data, idx1 tag garbled", small, fakeKey});
        // In 4 KiB of zeros, a header whose size reaches a header behind them: the old index lists the
        // zeroed chunks there.
        QByteArray fakeBig = zeroed(bytes, video[40].pos, 4096);
        qsizetype behind = 0;
        while (elements[behind].pos < video[40].pos + 4096)
            ++behind;
        const qint64 fakeAt = video[40].pos + 200;
        fakeBig.replace(
            fakeAt, 12,
            "00dc" + AviBuilder::le32(quint32(elements[behind].pos - fakeAt - 8)) + "\xff\xd8\xff\xe0");
        stretchRows.append({"mjpeg, a false large header in zeros, idx1 intact", small, fakeBig});
        // A frame's size bent, smaller than the repair's buffer: the old index lists the true size.
        for (const quint32 bent : {51u, 500003u}) {
            QByteArray sized = bytes;
            writeLe32(sized, video[40].pos + 4, bent);
            stretchRows.append(
                {QString("mjpeg, a frame's size bent to %1, idx1 intact").arg(bent), small, sized});
        }
    }
    {
        const QByteArray bytes = kcvtest::readAll(smallH264);
        const QList<kcvtest::AviChunkAt> video = videoChunks(bytes);
        QByteArray sized = bytes;
        writeLe32(sized, video[40].pos + 4, 200003);
        stretchRows.append({"h264 with sound, a frame's size bent to 200003, idx1 intact", smallH264, sized});
        for (const bool index : {true, false}) {
            QByteArray cut = bytes;
            cut.remove(video[49].pos + 8 + video[49].size / 2, 12);
            if (!index)
                cut.replace(cut.lastIndexOf("idx1"), 4, "xxxx");
            stretchRows.append({QString("h264 with sound, 12 bytes cut inside frame 49%1")
                                    .arg(index ? "" : ", idx1 tag garbled"),
                                smallH264, cut});
        }
    }

    const qsizetype judgedForJunk = rows.size();
    rows += stretchRows;
    QHash<QString, QStringList> intactFrames;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name.toStdString());
        keepRepairInput("table", "table-" + row.name, row.damaged, row.intact);
        const QString src = dir.write("damaged.avi", row.damaged);
        const QString dst = dir.file("repaired.avi");
        QFile::remove(dst);
        const RepairOutcome r = runRepair(src, dst);
        if (!intactFrames.contains(row.intact))
            intactFrames.insert(row.intact, frameHashes(row.intact));
        const auto [decodable, kept] = framesDecodableAndKept(intactFrames.value(row.intact), src, dst);
        int wrong = 0;
        if (r.result)
            for (const QString& hash : frameHashes(dst))
                wrong += !intactFrames.value(row.intact).contains(hash);
        const qint64 videoKept = r.result ? r.report.count("00dc") + r.report.count("00db") : 0;
        const int junk = r.result ? junkChunks(kcvtest::readAll(row.intact), r) : 0;
        std::cout << "[ table    ] " << row.name.toStdString() << ": " << decodable
                  << " frames decode from the damaged file, " << kept << " kept; " << videoKept
                  << " video chunks, " << junk << " junk, " << wrong << " decode wrong; repair "
                  << (r.result ? "succeeds" : "fails") << "\n";
        EXPECT_GE(kept, decodable);
        EXPECT_EQ(r.result != FALSE, videoKept > 0);
        EXPECT_EQ(r.targetExists, r.result != FALSE);
        if (r.result) {
            EXPECT_EQ(errorsOf(r), std::vector<std::string>());
        }
        if (i >= judgedForJunk) {
            EXPECT_EQ(junk, 0);
            // No chunk of a stream the header does not declare, and nothing that offers the output for
            // repair again.
            for (const auto& e : r.report.index)
                EXPECT_TRUE(e.idBytes().startsWith("00") || e.idBytes().startsWith("01"))
                    << e.idBytes().constData();
            if (r.result) {
                EXPECT_TRUE(IsAviFile(dst));
            }
        }
        if (row.exact) {
            EXPECT_EQ(wrong, 0);
        }
    }
}

// Stretches of 1 to 16 bytes inserted or cut at places picked by a seeded generator (between two
// chunks, inside a header, inside a chunk's data), with the old index intact, garbled or removed: a
// stretch costs only what it covers. Every frame that decodes from the damaged file as from the
// intact one is kept, no chunk is junk or of a stream the header does not declare, and the output is
// not offered for repair again.
TEST(AviRepairOracleSweep, StretchesCostOnlyWhatTheyCover)
{
    const QStringList pcm = {"-c:a", "pcm_s16le"};
    const QStringList sound = {"-f", "lavfi", "-i", "sine=sample_rate=8000:duration=4", "-ac", "1"};
    const QStringList picture = {"-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=4"};
    const QString longH264 = kcvtest::ffmpegFixture(
        "small-h264-one-group-pcm-4s.avi",
        picture + sound + QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-bf", "0", "-g", "250"} +
            pcm);
    const QString mpeg4Mp3 = kcvtest::ffmpegFixture(
        "small-mpeg4-mp3-4s.avi", picture + sound +
                                      QStringList{"-c:v", "mpeg4", "-vtag", "XVID", "-bf", "0", "-g", "25",
                                                  "-c:a", "libmp3lame", "-b:a", "32k"});
    const QString mjpeg = kcvtest::ffmpegFixture(
        "small-mjpeg-4s.avi", picture + sound + QStringList{"-c:v", "mjpeg", "-q:v", "5"} + pcm);
    const QString raw = kcvtest::ffmpegFixture(
        "small-raw-2s.avi", QStringList{"-f", "lavfi", "-i", "testsrc=s=64x48:r=10:d=2", "-c:v", "rawvideo",
                                        "-pix_fmt", "bgr24"});
    for (const QString& f : {longH264, mpeg4Mp3, mjpeg, raw})
        ASSERT_FALSE(f.isEmpty());

    kcvtest::TempDir dir;
    QByteArray rawDb = kcvtest::readAll(raw);
    for (const auto& c : videoChunks(rawDb))
        rawDb.replace(c.pos, 4, "00db");
    {
        const qint64 idx1 = rawDb.lastIndexOf("idx1");
        for (qint64 e = idx1 + 8; e + 16 <= idx1 + 8 + readLe32(rawDb, idx1 + 4); e += 16)
            if (rawDb.mid(e, 4) == "00dc")
                rawDb.replace(e, 4, "00db");
    }
    const struct {
        const char* name;
        QString intact;
    } fixtures[] = {
        {"h264-one-group-pcm", longH264},
        {"mpeg4-mp3", mpeg4Mp3},
        {"mjpeg-pcm", mjpeg},
        {"00db", dir.write("raw-00db.avi", rawDb)},
    };

    struct Case {
        QString name;
        QString intact;
        QByteArray damaged;
        // Bytes inserted into a chunk's data leave its header and size as they were, and where no
        // index tells, nothing shows that they do not lie behind it: that chunk may be kept.
        int junkAllowed = 0;
    };
    QList<Case> cases;
    std::mt19937 random(20261215);
    const auto pick = [&](qint64 from, qint64 to) { return from + qint64(random() % quint64(to - from)); };
    for (const auto& fixture : fixtures) {
        const QByteArray bytes = kcvtest::readAll(fixture.intact);
        const QList<kcvtest::AviChunkAt> elements = kcvtest::listMoviElements(bytes);
        ASSERT_GT(elements.size(), 10);
        for (const char* index : {"idx1 intact", "idx1 garbled", "idx1 removed"}) {
            for (const bool insert : {true, false}) {
                for (int round = 0; round < 3; ++round) {
                    const auto& at = elements[pick(elements.size() / 5, elements.size() * 4 / 5)];
                    const int place = round % 3;
                    const qint64 pos = place == 0   ? at.pos
                                       : place == 1 ? at.pos + pick(1, 8)
                                                    : at.pos + 8 + pick(0, std::max<qint64>(at.size, 1));
                    const int length = int(pick(1, 17));
                    QByteArray damaged = bytes;
                    if (insert) {
                        QByteArray garbage;
                        for (int i = 0; i < length; ++i)
                            garbage += char(pick(0, 256));
                        damaged.insert(pos, garbage);
                    } else {
                        damaged.remove(pos, length);
                    }
                    const qint64 idx1 = damaged.lastIndexOf("idx1");
                    if (QByteArray(index) == "idx1 garbled") {
                        damaged.replace(idx1, 4, "xxxx");
                    } else if (QByteArray(index) == "idx1 removed") {
                        damaged.truncate(idx1);
                        writeLe32(damaged, 4, 0);
                    }
                    cases.append({QString("%1-%2-%3-%4-bytes-at-%5")
                                      .arg(fixture.name, index, insert ? "inserted" : "cut")
                                      .arg(length)
                                      .arg(pos),
                                  fixture.intact, damaged, insert && place == 2 ? 1 : 0});
                }
            }
        }
    }

    struct Outcome {
        BOOL result = FALSE;
        int decodable = 0;
        int kept = 0;
        int junk = 0;
        QStringList undeclared;
        bool offered = false;
    };
    QHash<QString, QStringList> intactFrames;
    QHash<QString, QByteArray> intactBytes;
    for (const auto& fixture : fixtures) {
        intactFrames.insert(fixture.intact, frameHashes(fixture.intact));
        intactBytes.insert(fixture.intact, kcvtest::readAll(fixture.intact));
    }
    QList<Outcome> outcomes(cases.size());
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        for (qsizetype i; (i = next++) < cases.size();) {
            const Case& c = cases[i];
            keepRepairInput("sweep", c.name, c.damaged, c.intact);
            kcvtest::TempDir own;
            const QString src = own.write("damaged.avi", c.damaged);
            const QString dst = own.file("repaired.avi");
            const RepairOutcome r = runRepair(src, dst);
            Outcome& o = outcomes[i];
            o.result = r.result;
            std::tie(o.decodable, o.kept) = framesDecodableAndKept(intactFrames.value(c.intact), src, dst);
            if (r.result) {
                o.junk = junkChunks(intactBytes.value(c.intact), r);
                // The header declares its streams in order, one strh each.
                const QByteArray intact = intactBytes.value(c.intact);
                const qsizetype streams = intact.left(intact.indexOf("movi")).count("strh");
                for (const auto& e : r.report.index)
                    if ((e.id[0] - '0') * 10 + (e.id[1] - '0') >= streams)
                        o.undeclared << QString::fromLatin1(e.idBytes());
                o.offered = !IsAviFile(dst);
            }
        }
    };
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < std::max(2u, std::thread::hardware_concurrency()); ++t)
        workers.emplace_back(work);
    for (std::thread& t : workers)
        t.join();

    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Outcome& o = outcomes[i];
        SCOPED_TRACE(cases[i].name.toStdString());
        std::cout << "[ sweep    ] " << cases[i].name.toStdString() << ": " << o.decodable
                  << " frames decode, " << o.kept << " kept, " << o.junk << " junk\n";
        EXPECT_TRUE(o.result);
        // The frame a stretch lies inside is left out where the file shows its data altered, though a
        // decoder may still make a picture of it.
        EXPECT_GE(o.kept, o.decodable - 1);
        EXPECT_LE(o.junk, cases[i].junkAllowed);
        EXPECT_EQ(o.undeclared, QStringList());
        EXPECT_FALSE(o.offered);
    }
}

TEST(AviRepairOracleMatroska, IsRefused)
{
    kcvtest::TempDir dir;
    const QString mkv = makeFixture(dir.path(), "clip.mkv", kCodecs[0].args);
    const RepairOutcome r = runRepair(mkv, dir.file("clip_fix.avi"));
    EXPECT_FALSE(r.result);
    EXPECT_FALSE(r.targetExists);
}
