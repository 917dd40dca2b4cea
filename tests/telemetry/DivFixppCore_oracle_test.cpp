// Repaired recordings checked by ffprobe and ffmpeg, on fixtures that ffmpeg writes.

#include "RepairHarness.h"
#include "support/AviBuilder.h"
#include "support/AviCheck.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>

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

QString makeFixture(const QString& dir, const QString& name, const QStringList& videoArgs)
{
    const QString path = dir + "/" + name;
    QStringList args = {"-nostdin", "-v",    "error", "-y",
                        "-f",       "lavfi", "-i",    "testsrc=size=160x120:rate=25:duration=4",
                        "-f",       "lavfi", "-i",    "sine=frequency=440:sample_rate=8000:duration=4"};
    args << videoArgs << QStringList{"-c:a", "pcm_s16le", "-ac", "1", path};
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
        if (c.id == "00dc")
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

TEST(AviRepairOracleMatroska, IsRefused)
{
    kcvtest::TempDir dir;
    const QString mkv = makeFixture(dir.path(), "clip.mkv", kCodecs[0].args);
    const RepairOutcome r = runRepair(mkv, dir.file("clip_fix.avi"));
    EXPECT_FALSE(r.result);
    EXPECT_FALSE(r.targetExists);
}
