#include "telemetry/DivFixppCore.h"
#include "RefusalProbe.h"
#include "RepairHarness.h"
#include "support/AviBuilder.h"
#include "support/AviCheck.h"
#include "support/SeriesCompare.h"
#include "support/TelemetryFixtures.h"
#include "support/TempDir.h"
#include "telemetry/TelemetryModel.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <random>
#include <tuple>

using kcvtest::AviBuilder;
using kcvtest::readLe32;
using kcvtest::writeLe32;

namespace {

// Opens the internal steps to the tests.
class Probe : public CDivFixppCore {
public:
    using CDivFixppCore::FindChunk;
    void setCodec(const char* fourcc) { std::memcpy(m_codec, fourcc, 4); }
    void setChunkCount(int stream, DWORD n) { m_chunkCount[stream] = n; }
};

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b += char(v);
    return b;
}

// A video chunk in memory: header, then the data bytes given, then filler.
QByteArray chunkOf(const QByteArray& id, const QByteArray& data)
{
    QByteArray c = id + AviBuilder::le32(quint32(data.size() + 8)) + data;
    return c + QByteArray(8, '\x55');
}

QByteArray frame(int n, int size = 100)
{
    QByteArray d(size, char('A' + n % 26));
    d[0] = char(0xFF);
    d[1] = char(0xD8);
    return d;
}

// MJPG video with PCM audio, one audio chunk after every frame.
AviBuilder mjpgWithAudio(int frames)
{
    AviBuilder b;
    b.video("MJPG").audio();
    for (int i = 0; i < frames; ++i)
        b.chunk("00dc", frame(i, 100 + i)).chunk("01wb", QByteArray(64, char(i)));
    return b;
}

QString sha(const QByteArray& b)
{
    return QString::number(qHash(b));
}

}  // namespace

TEST(DivFixppCore, DetectContainerTellsAviMatroskaAndOthers)
{
    kcvtest::TempDir dir;
    struct Case {
        const char* name;
        QByteArray content;
        int expected;
    };
    const Case cases[] = {
        {"avi", mjpgWithAudio(1).build(), 1},
        {"mkv", bytes({0x1A, 0x45, 0xDF, 0xA3, 0x9F, 0x42, 0x86, 0x81, 1, 0x42, 0xF7, 0x81, 1, 0, 0, 0}), 2},
        {"wav", "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0" + QByteArray(32, '\0'), 0},
        {"short", "RIFF", 0},
        {"empty", "", 0},
    };
    CDivFixppCore core;
    for (const Case& c : cases)
        EXPECT_EQ(core.DetectContainer(dir.write(c.name, c.content)), c.expected) << c.name;
    EXPECT_EQ(core.DetectContainer(dir.file("missing")), 0);
}

TEST(DivFixppCore, IsKeyFrameFollowsTheCodecTable)
{
    struct Case {
        const char* codec;
        QByteArray data;
        bool key;
    };
    const Case cases[] = {
        {"MJPG", bytes({0xFF, 0xD8, 0xFF, 0xE0, 0x00}), true},
        {"DIV3", bytes({0x01, 0x70, 0, 0, 0}), true},
        {"MP43", bytes({0x41, 0x70, 0, 0, 0}), false},
        {"MP42", bytes({0x01, 0x60, 0, 0, 0}), false},
        {"XVID", bytes({0, 0, 1, 0xB0, 0}), true},
        {"XVID", bytes({0, 0, 1, 0xB6, 0x50}), false},
        {"DX50", bytes({0, 0, 1, 0xB2, 0}), false},
        {"SVQ1", bytes({0, 0, 0, 0x02, 0}), true},
        {"SVQ1", bytes({0, 0, 0, 0x01, 0}), false},
        {"VP62", bytes({0x7F, 0, 0, 0, 0}), true},
        {"VP30", bytes({0x80, 0, 0, 0, 0}), false},
        {"H264", bytes({0, 0, 0, 1, 0x67}), true},
        {"AVC1", bytes({0, 0, 1, 0x67, 0}), false},    // bit 0 of the fourth byte set: 0x00 is the header
        {"H264", bytes({0, 0, 1, 0x67, 0x27}), true},  // 0x67 has bit 0 set: the fifth byte decides
        {"H264", bytes({0, 0, 0, 1, 0x41}), false},
        {"H264", bytes({0, 0, 0, 0, 0x67}), false},  // no start code
        {"WMV1", bytes({0xBF, 0, 0, 0, 0}), true},
        {"WMV1", bytes({0x40, 0, 0, 0, 0}), false},
        {"WMV2", bytes({0x80, 0, 0, 0, 0}), false},
        {"WMV3", bytes({0xDF, 0, 0, 0, 0}), true},
        {"WMV3", bytes({0x20, 0, 0, 0, 0}), false},
        {"ABCD", bytes({0, 0, 0, 0xF9, 0}), true},
        {"ABCD", bytes({0, 0, 0, 0x02, 0}), false},
    };
    Probe core;
    for (const Case& c : cases) {
        core.setCodec(c.codec);
        EXPECT_EQ(core.IsKeyFrame(chunkOf("00dc", c.data).constData()), c.key)
            << c.codec << " " << c.data.toHex().constData();
    }
}

TEST(DivFixppCore, Svq3KeyFrameStateRunsAcrossChunks)
{
    // Bits 27 and 28 of the first four data bytes (little-endian) are bits 3 and 4 of the fourth.
    struct Step {
        DWORD chunkNumber;
        QByteArray data;
        bool key;
    };
    const Step steps[] = {
        {1, bytes({0, 0, 0, 0x10, 0}), true},        // first chunk: state 2
        {2, bytes({0x41, 0, 0, 0x00, 0x41}), true},  // state 2: key while bit 27 is clear
        {3, bytes({0x41, 0, 0, 0x08, 0x41}), false},
        {4, bytes({0x00, 0, 0, 0x00, 0x08}), false},  // not a picture header: accumulates 0x08
        {1, bytes({0, 0, 0, 0x00, 0}), true},         // restart: state 0
        {2, bytes({0x61, 0, 0, 0x08, 0x41}), true},   // 0x61 in state 0: state 1
        {3, bytes({0x41, 0, 0, 0x10, 0x41}), false},  // state 1: key while bit 28 is clear
        {4, bytes({0x43, 0, 0, 0x08, 0x41}), true},
        {16, bytes({0x00, 0, 0, 0x00, 0x00}), false},  // sixteenth chunk, nothing above 7 seen: state 2
        {17, bytes({0x41, 0, 0, 0x10, 0x41}), true},
        {18, bytes({0x41, 0, 0, 0x08, 0x41}), false},
    };
    Probe core;
    core.setCodec("SVQ3");
    for (const Step& s : steps) {
        core.setChunkCount(0, s.chunkNumber);
        EXPECT_EQ(core.IsKeyFrame(chunkOf("00dc", s.data).constData()), s.key)
            << "chunk " << s.chunkNumber << " " << s.data.toHex().constData();
    }
    // The state outlives the object that set it.
    Probe other;
    other.setCodec("SVQ3");
    other.setChunkCount(0, 19);
    EXPECT_TRUE(other.IsKeyFrame(chunkOf("00dc", bytes({0x41, 0, 0, 0x10, 0x41})).constData()));
}

TEST(DivFixppCore, FindChunkFindsIdsAtEveryAlignment)
{
    struct Case {
        const char* codec;
        QByteArray id;
        QByteArray data;
        bool keyOnly;
        bool found;
    };
    const QByteArray idr = bytes({0, 0, 0, 1, 0x67, 0, 0, 0});
    const QByteArray slice = bytes({0, 0, 0, 1, 0x41, 0, 0, 0});
    const Case cases[] = {
        {"MJPG", "00dc", frame(0, 8), true, true},
        {"MJPG", "01db", frame(0, 8), true, true},
        {"MJPG", "01wb", frame(0, 8), false, true},
        {"MJPG", "01wb", frame(0, 8), true, false},  // never resynchronise at audio
        {"H264", "00dc", idr, true, true},
        {"H264", "00dc", slice, true, false},
        {"H264", "00dc", slice, false, true},
        {"MJPG", "00xx", frame(0, 8), false, false},
    };
    Probe core;
    for (const Case& c : cases) {
        core.setCodec(c.codec);
        for (int offset = 1; offset < 12; ++offset) {
            QByteArray window(64, 'x');
            window.replace(offset, 16, chunkOf(c.id, c.data).left(16));
            EXPECT_EQ(core.FindChunk(window.constData(), window.size(), c.keyOnly), c.found ? offset : -1)
                << c.codec << " " << c.id.constData() << " at " << offset << " key-only " << c.keyOnly;
        }
    }
    // Probes stop 16 bytes before the end of the window.
    QByteArray window(64, 'x');
    window.replace(48, 8, chunkOf("00dc", frame(0, 8)).left(8));
    core.setCodec("MJPG");
    EXPECT_EQ(core.FindChunk(window.constData(), window.size(), false), -1);
}

namespace {

struct Piece {
    QByteArray id;
    QByteArray data;
};

QList<Piece> mjpgPieces(int frames)
{
    QList<Piece> pieces;
    for (int i = 0; i < frames; ++i) {
        pieces.append({"00dc", frame(i, 100 + i)});
        pieces.append({"01wb", QByteArray(64, char(i))});
    }
    return pieces;
}

AviBuilder builderOf(const QList<Piece>& pieces, const char* codec = "MJPG")
{
    AviBuilder b;
    b.video(codec).audio();
    for (const Piece& p : pieces)
        b.chunk(p.id, p.data);
    return b;
}

// The chunks of a repaired file, read through its new index.
QList<Piece> copiedPieces(const RepairOutcome& r, qint64 moviOffset)
{
    QList<Piece> out;
    for (const auto& e : r.report.index)
        out.append({e.idBytes(), r.output.mid(moviOffset + e.offset + 8, e.size)});
    return out;
}

std::vector<std::string> describe(const QList<Piece>& pieces)
{
    std::vector<std::string> s;
    for (const Piece& p : pieces)
        s.push_back(QString("%1:%2:%3").arg(QString(p.id)).arg(p.data.size()).arg(sha(p.data)).toStdString());
    return s;
}

}  // namespace

TEST(DivFixppCore, RepairsDamagedMovi)
{
    const QList<Piece> pieces = mjpgPieces(12);
    const AviBuilder builder = builderOf(pieces);
    const QByteArray good = builder.build();
    const QList<qint64> at = builder.chunkOffsets();
    const qint64 movi = builder.moviOffset();

    struct Case {
        const char* name;
        QByteArray source;
        QList<int> kept;  // pieces expected in the target
    };
    QList<int> all, firstSeven;
    for (int i = 0; i < pieces.size(); ++i)
        all << i;
    for (int i = 0; i < 14; ++i)
        firstSeven << i;

    QByteArray stripped = AviBuilder(builder).withIndex(false).build();
    QByteArray cut = good.left(at[14] + 40);  // inside video chunk 7
    writeLe32(cut, 4, 0);
    QByteArray zeros = good;
    zeros.replace(at[5], 250, QByteArray(250, '\0'));  // from audio chunk 2 into audio chunk 3
    QByteArray oversized = good;
    writeLe32(oversized, at[8] + 4, 2000000);
    QByteArray negative = good;
    writeLe32(negative, at[8] + 4, quint32(-40));
    QByteArray junkInMovi = good;
    junkInMovi.replace(at[6], 4, "JUNK");
    // The data of a chunk cut short may hold what reads as a chunk: nothing of it is copied.
    QByteArray cutOverChunkLike = good;
    cutOverChunkLike.replace(at[14] + 8 + 20, 16, AviBuilder::chunkBytes("00dc", frame(1, 8)));
    cutOverChunkLike = cutOverChunkLike.left(at[14] + 8 + 60);
    writeLe32(cutOverChunkLike, 4, 0);

    const auto except = [&](std::initializer_list<int> dropped) {
        QList<int> kept = all;
        for (int d : dropped)
            kept.removeAll(d);
        return kept;
    };
    const Case cases[] = {
        {"index stripped", stripped, all},
        {"cut inside a chunk, RIFF size zeroed", cut, firstSeven},
        {"zeros from a chunk header", zeros, except({5, 6, 7})},
        // The audio behind a lost frame decodes: it is kept.
        {"chunk size 2000000", oversized, except({8})},
        {"negative chunk size", negative, except({8})},
        {"JUNK in place of a chunk id", junkInMovi, except({6})},
        {"cut inside a chunk whose data reads as a chunk", cutOverChunkLike, firstSeven},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RepairOutcome r = runRepair(c.source);
        ASSERT_TRUE(r.result);
        EXPECT_EQ(errorsOf(r), std::vector<std::string>());
        QList<Piece> expected;
        for (int i : c.kept)
            expected.append(pieces[i]);
        EXPECT_EQ(describe(copiedPieces(r, movi)), describe(expected));
        for (quint32 f : r.report.flags("00dc"))
            EXPECT_EQ(f, 0x10u);
    }
}

TEST(DivFixppCore, H264FlagsFollowTheNalHeaders)
{
    const QByteArray tail(32, '\x11');
    struct Case {
        QByteArray data;
        quint32 flags;
    };
    const Case cases[] = {
        {bytes({0, 0, 0, 1, 0x41}) + tail, 0x10},  // the stream's first chunk, whatever it holds
        {bytes({0, 0, 0, 1, 0x67}) + tail, 0x10},      {bytes({0, 0, 0, 1, 0x01}) + tail, 0x4000},
        {bytes({0, 0, 0, 1, 0x41}) + tail, 0},         {bytes({0, 0, 1, 0x65, 0x22}) + tail, 0},
        {bytes({0, 0, 1, 0x09, 0x22}) + tail, 0x4000},
    };
    AviBuilder b;
    b.video("h264").audio().withIndex(false);
    QList<quint32> expected;
    for (const Case& c : cases) {
        b.chunk("00dc", c.data).chunk("01wb", QByteArray(32, '\0'));
        expected << c.flags;
    }
    const RepairOutcome r = runRepair(b.build());
    ASSERT_TRUE(r.result);
    EXPECT_EQ(errorsOf(r), std::vector<std::string>());
    EXPECT_EQ(r.report.flags("00dc"), expected);
    EXPECT_EQ(r.report.flags("01wb"), QList<quint32>(std::size(cases), 0x10));
}

TEST(DivFixppCore, OldIndexEndsTheCopyButEmptyChunksDoNot)
{
    // Writers store dropped frames as empty chunks, also several in a row.
    QList<Piece> pieces = mjpgPieces(3);
    pieces.insert(2, {"00dc", {}});
    pieces.insert(3, {"00dc", {}});
    pieces.insert(4, {"01wb", QByteArray(16, 'a')});
    pieces.insert(5, {"00dc", {}});
    const AviBuilder builder = builderOf(pieces);
    QByteArray withEmpty = builder.build();
    writeLe32(withEmpty, 4, 0);
    const QByteArray indexless = AviBuilder(builder).withIndex(false).build();

    QByteArray damagedTag = builder.build();
    const qint64 idx1 = damagedTag.lastIndexOf("idx1");
    damagedTag.replace(idx1, 4, "ix\x01\x02");  // neither idx1 nor a valid ix## size
    writeLe32(damagedTag, idx1 + 4, 0x7FFFFFF0);

    for (const auto& [name, source] : {std::pair{"with index", withEmpty}, std::pair{"no index", indexless},
                                       std::pair{"damaged idx1 tag", damagedTag}}) {
        SCOPED_TRACE(name);
        const RepairOutcome r = runRepair(source);
        ASSERT_TRUE(r.result);
        EXPECT_EQ(errorsOf(r), std::vector<std::string>());
        EXPECT_EQ(describe(copiedPieces(r, builder.moviOffset())), describe(pieces));
    }
}

TEST(DivFixppCore, NoOldIndexEntryBecomesAChunk)
{
    // Muxers flag their index entries 0 or 0x10 (key frame), some also 0x02 (two-character code).
    // A cut inside the index, or a damaged idx1 tag that sends the walk into the entries, must
    // end the copy after the last real chunk whatever the flags.
    for (const quint32 extra : {0u, 0x02u}) {
        for (const bool keyFrames : {false, true}) {
            QList<Piece> pieces = mjpgPieces(6);
            for (Piece& p : pieces)
                if (p.id == "00dc")
                    p.data[4] = char(keyFrames ? 0x67 : 0x41);
            AviBuilder builder = builderOf(pieces);
            builder.indexFlags(extra);
            const QByteArray good = builder.build();
            const qint64 idx1 = good.lastIndexOf("idx1");
            QByteArray cut = good.left(idx1 + 8 + 16 * 5 + 6);
            writeLe32(cut, 4, 0);
            QByteArray badTag = good;
            badTag.replace(idx1, 4, "xxxx");
            for (const auto& [name, source] :
                 {std::pair{"cut inside the index", cut}, std::pair{"idx1 tag damaged", badTag}}) {
                SCOPED_TRACE(testing::Message()
                             << name << ", flags 0x" << std::hex << (extra | (keyFrames ? 0x10 : 0)));
                const RepairOutcome r = runRepair(source);
                ASSERT_TRUE(r.result);
                EXPECT_EQ(errorsOf(r), std::vector<std::string>());
                EXPECT_EQ(describe(copiedPieces(r, builder.moviOffset())), describe(pieces));
            }
        }
    }
}

TEST(DivFixppCore, ChunksLargerThanTheBufferAreKeptWhenWhole)
{
    // Frames of a high-rate camera outgrow the buffer: they are copied past it, but only when the
    // chunk lies whole in the file and the movi list, with the next header or the end behind it.
    constexpr int kLarge = CDivFixppCore::kBufferSize + (CDivFixppCore::kBufferSize >> 1) + 1;
    QList<Piece> pieces = mjpgPieces(4);
    pieces[4].data = frame(2, kLarge);
    pieces.append({"00dc", frame(9, kLarge + 100)});
    const AviBuilder builder = builderOf(pieces);
    const QByteArray good = builder.build();
    const QList<qint64> at = builder.chunkOffsets();
    const qint64 movi = builder.moviOffset();
    const qint64 idx1 = good.lastIndexOf("idx1");

    QByteArray riffZeroed = good;
    writeLe32(riffZeroed, 4, 0);
    const QByteArray stripped = AviBuilder(builder).withIndex(false).build();
    QByteArray followedByGarbage = good;
    writeLe32(followedByGarbage, at[4] + 4, quint32(kLarge + 2));
    // Its end lands on an entry of the index behind movi, which reads like a chunk header.
    QByteArray pastMovi = good;
    writeLe32(pastMovi, at[8] + 4, quint32(idx1 + 8 + 2 * 16 - at[8] - 8));
    QByteArray pastTheEnd = stripped;
    writeLe32(pastTheEnd, at[8] + 4, quint32(kLarge + 100 + 4096));
    QByteArray keyFrameAfterZeros = good;
    keyFrameAfterZeros.replace(at[3], 40, QByteArray(40, '\0'));

    const auto except = [&](std::initializer_list<int> dropped) {
        QList<Piece> kept;
        for (int i = 0; i < pieces.size(); ++i)
            if (std::find(dropped.begin(), dropped.end(), i) == dropped.end())
                kept.append(pieces[i]);
        return kept;
    };
    struct Case {
        const char* name;
        QByteArray source;
        QList<Piece> kept;
    };
    const Case cases[] = {
        {"intact", good, pieces},
        {"RIFF size zeroed", riffZeroed, pieces},
        {"no index, the last one ends the file", stripped, pieces},
        // The walk resumes at the large key frame behind the zeros.
        {"zeros before a large key frame", keyFrameAfterZeros, except({3})},
        {"followed by no header", followedByGarbage, except({4})},
        {"reaching past the movi list", pastMovi, except({8})},
        {"reaching past the end of the file", pastTheEnd, except({8})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RepairOutcome r = runRepair(c.source);
        ASSERT_TRUE(r.result);
        EXPECT_EQ(errorsOf(r), std::vector<std::string>());
        EXPECT_EQ(describe(copiedPieces(r, movi)), describe(c.kept));
    }
}

TEST(DivFixppCore, ARepairThatKeepsNoVideoFrameFails)
{
    // XviD: a key frame has bits 1 and 2 of its fourth byte clear.
    const auto xvid = [](int n, bool key) {
        QByteArray d = frame(n, 120);
        d[3] = key ? '\0' : '\x02';
        return d;
    };
    const auto build = [&](bool laterKeyFrame, bool garbleVideoSizes) {
        AviBuilder b;
        b.video("XVID").audio().withIndex(false);
        for (int i = 0; i < 6; ++i) {
            const bool key = i == 0 || (laterKeyFrame && i == 4);
            if (garbleVideoSizes)
                b.chunkWithSize("00dc", xvid(i, key), 0x7FFFFFF0);
            else
                b.chunk("00dc", xvid(i, key));
            b.chunk("01wb", QByteArray(64, char(i)));
        }
        QByteArray file = b.build();
        // The first key frame's header is lost: every frame behind it waits for the next key frame.
        file.replace(b.chunkOffsets()[0], 4, "\0\0\0\0");
        return file;
    };
    AviBuilder audioOnly;
    audioOnly.audio().withIndex(false);
    for (int i = 0; i < 4; ++i)
        audioOnly.chunk("00wb", QByteArray(64, char(i)));
    QByteArray audioOnlyDamaged = audioOnly.build();
    audioOnlyDamaged.replace(audioOnly.chunkOffsets()[0], 4, "\0\0\0\0");

    struct Case {
        const char* name;
        QByteArray source;
        bool repaired;
        int videoKept;
    };
    const Case cases[] = {
        {"whole frames, none of them decodes", build(false, false), false, 0},
        {"a later key frame", build(true, false), true, 2},
        // The output is what counts: a recording with video whose output keeps none is not repaired.
        {"no whole frame left", build(false, true), false, 0},
        {"sound only", audioOnlyDamaged, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RepairOutcome r = runRepair(c.source);
        EXPECT_EQ(bool(r.result), c.repaired);
        EXPECT_EQ(r.targetExists, c.repaired);
        if (c.repaired) {
            EXPECT_EQ(errorsOf(r), std::vector<std::string>());
            EXPECT_EQ(r.report.count("00dc"), c.videoKept);
            EXPECT_GT(r.report.index.size(), 0);
        }
    }
}

TEST(DivFixppCore, TelemetryBehindTheRiffChunkIsKept)
{
    // A card recording with its sensor and GPS blocks behind the RIFF chunk, whose RIFF size the
    // camera never wrote: the repaired file gives the player the same telemetry.
    const QByteArray trailer =
        kcvtest::sensGpsBlocks(kcvtest::records(kcvtest::sensorSeries(40), kcvtest::sensorRecord),
                               kcvtest::records(kcvtest::gpsSeries(7), kcvtest::gpsRecord)) +
        "x";
    const QByteArray plain = mjpgWithAudio(9).build();
    // Some writers pad the RIFF chunk behind the index.
    QByteArray padded = plain + AviBuilder::chunkBytes("JUNK", QByteArray(300, '\0'));
    writeLe32(padded, 4, quint32(padded.size() - 8));

    kcvtest::TempDir dir;
    const QString base = QStringLiteral("20150101_120000");
    for (const auto& [name, avi] :
         {std::pair{"index last", plain}, std::pair{"JUNK behind the index", padded}}) {
        SCOPED_TRACE(name);
        const QByteArray original = kcvtest::injectAviTrailer(avi, trailer);
        QByteArray damaged = original;
        writeLe32(damaged, 4, 0);
        const QString originalPath = dir.write("orig/rec_" + base + ".avi", original);
        const QString target = dir.file("rec_" + base + "_fix.avi");
        QFile::remove(target);
        const RepairOutcome r = runRepair(dir.write("rec_" + base + ".avi", damaged), target);
        ASSERT_TRUE(r.result);
        EXPECT_EQ(kcvtest::checkAvi(r.output, trailer.size()).errors, QStringList());
        EXPECT_EQ(r.report.count("00dc"), 9);
        const qint64 riffEnd = qint64(readLe32(r.output, 4)) + 8;
        // Nothing follows the trailer: readers of the file's last bytes find what the camera wrote.
        EXPECT_TRUE(r.output.endsWith(trailer));
        EXPECT_EQ(r.output.size(), riffEnd + trailer.size());

        CTelemetryModel before, after;
        ASSERT_EQ(before.LoadTelemetry(originalPath, 201, 0, base), TRUE);
        ASSERT_EQ(after.LoadTelemetry(target, 201, 0, base), TRUE);
        EXPECT_EQ(after.m_gpsCount, 7);
        EXPECT_EQ(after.m_sensorSamples, before.m_sensorSamples);
        EXPECT_EQ(after.m_gpsSamples, before.m_gpsSamples);
    }
}

TEST(DivFixppCore, TelemetryIsFoundByItsTagsWhereTheRiffSizeIsLost)
{
    // No index and no RIFF size: the blocks are known by their tags and lengths only. A damaged
    // stretch holding a "SENS" whose lengths do not fit is no trailer and ends nothing.
    const QList<Piece> pieces = mjpgPieces(6);
    AviBuilder builder;
    builder.video("MJPG").audio().withIndex(false);
    for (int i = 0; i < pieces.size(); ++i) {
        if (i == 6)
            builder.raw("SENS" + AviBuilder::le32(0x100000) + QByteArray(30, '\0'));
        if (i == 8)
            builder.raw(kcvtest::lengthBlock("SENS", QByteArray(20, 's')) + "GPSX" + AviBuilder::le32(0));
        builder.chunk(pieces[i].id, pieces[i].data);
    }
    QByteArray movi = builder.build();
    writeLe32(movi, 4, 0);

    const QByteArray sensors = kcvtest::records(kcvtest::sensorSeries(12), kcvtest::sensorRecord);
    const QByteArray blocks =
        kcvtest::sensGpsBlocks(sensors, kcvtest::records(kcvtest::gpsSeries(3), kcvtest::gpsRecord));
    const QByteArray trailers[] = {
        blocks, kcvtest::lengthBlock("SENS", sensors),            // the sensor records end the file
        blocks + "setup" + QByteArray(8, '\0') + char(1),         // what a camera keeps behind them
        kcvtest::lengthBlock("SENS", sensors) + "GPSI" + "\x01",  // a GPS header cut short
    };
    const RepairOutcome plain = runRepair(movi);
    ASSERT_TRUE(plain.result);
    EXPECT_EQ(describe(copiedPieces(plain, builder.moviOffset())), describe(pieces));
    for (const QByteArray& trailer : trailers) {
        SCOPED_TRACE(trailer.size());
        const RepairOutcome r = runRepair(movi + trailer);
        ASSERT_TRUE(r.result);
        EXPECT_EQ(kcvtest::checkAvi(r.output, trailer.size()).errors, QStringList());
        const qint64 riffEnd = qint64(readLe32(r.output, 4)) + 8;
        EXPECT_TRUE(r.output.left(riffEnd) == plain.output.left(riffEnd));
        EXPECT_TRUE(r.output.mid(riffEnd, trailer.size()) == trailer);
    }
}

TEST(DivFixppCore, BehindAStretchOfAnyLengthTheNextChunkAndTheTelemetryAreFound)
{
    // Behind a damaged header the resynchronisation scans views that grow as the scan goes on, in
    // windows of 1 MiB that overlap by 16 bytes. A chunk behind the stretch, or the telemetry blocks
    // that end the file, are found at every alignment around where a view or a window ends.
    const QList<Piece> pieces = mjpgPieces(4);
    const QByteArray blocks =
        kcvtest::sensGpsBlocks(kcvtest::records(kcvtest::sensorSeries(12), kcvtest::sensorRecord),
                               kcvtest::records(kcvtest::gpsSeries(3), kcvtest::gpsRecord));
    for (const qint64 around :
         {qint64(4), qint64(4096), qint64(8192), qint64(32768), qint64((1 << 20) - 16)}) {
        for (qint64 length = around - 4; length < around + 4; ++length) {
            SCOPED_TRACE(length);
            AviBuilder builder;
            builder.video("MJPG").audio().withIndex(false);
            for (int i = 0; i < 4; ++i)
                builder.chunk(pieces[i].id, pieces[i].data);
            builder.chunkWithSize("00dc", QByteArray(), 0x7FFFFF00).raw(QByteArray(int(length), 'x'));
            AviBuilder withChunks = builder;
            for (int i = 4; i < pieces.size(); ++i)
                withChunks.chunk(pieces[i].id, pieces[i].data);
            QByteArray chunks = withChunks.build();
            writeLe32(chunks, 4, 0);
            const RepairOutcome behind = runRepair(chunks);
            ASSERT_TRUE(behind.result);
            EXPECT_EQ(describe(copiedPieces(behind, builder.moviOffset())), describe(pieces));

            QByteArray telemetry = builder.build() + blocks;
            writeLe32(telemetry, 4, 0);
            const RepairOutcome ended = runRepair(telemetry);
            ASSERT_TRUE(ended.result);
            EXPECT_EQ(describe(copiedPieces(ended, builder.moviOffset())), describe(pieces.mid(0, 4)));
            EXPECT_TRUE(ended.output.endsWith(blocks));
        }
    }
}

TEST(DivFixppCore, ASensorBlockCutShortKeepsItsWholeRecords)
{
    // A camera that lost power inside its sensor records, then a card whose RIFF size was never
    // written and whose index tag is garbled: the blocks are found by their tags alone, and the
    // repaired file gives the loader every whole record the camera wrote.
    const QByteArray intact = mjpgWithAudio(9).build();
    QByteArray damaged = intact;
    damaged.replace(damaged.lastIndexOf("idx1"), 4, "xdx1");
    writeLe32(damaged, 4, 0);
    const QByteArray records = kcvtest::records(kcvtest::sensorSeries(60), kcvtest::sensorRecord);
    kcvtest::TempDir dir;
    const QString name = QStringLiteral("rec_20150101_120000.avi");
    for (const int whole : {29, 59}) {
        SCOPED_TRACE(whole);
        const QByteArray cut = kcvtest::lengthBlock("SENS", records).left(8 + whole * 20 + 11);
        const QString folder = QString("cut%1/").arg(whole);
        const QString written = dir.write(folder + "intact/" + name, intact + cut);
        const QString target = dir.file(folder + "rec_20150101_120000_fix.avi");
        const RepairOutcome r = runRepair(dir.write(folder + name, damaged + cut), target);
        ASSERT_TRUE(r.result);
        EXPECT_EQ(kcvtest::checkAvi(r.output, cut.size()).errors, QStringList());
        EXPECT_EQ(r.report.count("00dc"), 9);
        EXPECT_TRUE(r.output.endsWith(cut));

        CTelemetryModel before, after;
        ASSERT_EQ(before.LoadTelemetry(written, 201, 0, "20150101_120000"), TRUE);
        ASSERT_EQ(after.LoadTelemetry(target, 201, 0, "20150101_120000"), TRUE);
        // The model keeps a spare sample behind the records it read.
        EXPECT_EQ(before.m_sensorSamples.size(), size_t(whole + 1));
        EXPECT_EQ(after.m_sensorSamples, before.m_sensorSamples);
    }
}

TEST(DivFixppCore, OpenDmlPartAndRecListsJoinOneMovi)
{
    QList<Piece> first = mjpgPieces(4);
    AviBuilder b = builderOf(first);
    // A rec list groups one frame with its audio; its header is not copied.
    const QByteArray recFrame = frame(50, 90);
    b.raw(AviBuilder::listBytes("rec ", AviBuilder::chunkBytes("00dc", recFrame) +
                                            AviBuilder::chunkBytes("01wb", QByteArray(20, 'r'))));
    b.raw(AviBuilder::chunkBytes("ix00", QByteArray(40, '\0')));
    QByteArray file = b.build();

    QList<Piece> second;
    QByteArray movi2 = "movi";
    for (int i = 0; i < 3; ++i) {
        second.append({"00dc", frame(60 + i, 120)});
        second.append({"01wb", QByteArray(30, 'x')});
        movi2 += AviBuilder::chunkBytes(second[second.size() - 2].id, second[second.size() - 2].data);
        movi2 += AviBuilder::chunkBytes("01wb", QByteArray(30, 'x'));
    }
    movi2 += AviBuilder::chunkBytes("ix00", QByteArray(24, '\0'));
    const QByteArray avix = "AVIX" + AviBuilder::listBytes("movi", movi2.mid(4));
    QByteArray padded = file + AviBuilder::chunkBytes("JUNK", QByteArray(500, '\0'));
    writeLe32(padded, 4, quint32(padded.size() - 8));
    file += "RIFF" + AviBuilder::le32(quint32(avix.size())) + avix;
    padded += "RIFF" + AviBuilder::le32(quint32(avix.size())) + avix;

    QList<Piece> expected = first;
    expected.append({"00dc", recFrame});
    expected.append({"01wb", QByteArray(20, 'r')});
    expected += second;
    for (const auto& [name, source] :
         {std::pair{"index last", file}, std::pair{"JUNK behind the index", padded}}) {
        SCOPED_TRACE(name);
        const RepairOutcome r = runRepair(source);
        ASSERT_TRUE(r.result);
        EXPECT_EQ(errorsOf(r), std::vector<std::string>());
        EXPECT_EQ(describe(copiedPieces(r, b.moviOffset())), describe(expected));
    }
}

TEST(DivFixppCore, SizesFromTheFileNeverMisleadTheWalks)
{
    const QList<Piece> pieces = mjpgPieces(6);
    const AviBuilder builder = builderOf(pieces);
    const QByteArray good = builder.build();
    const QList<qint64> at = builder.chunkOffsets();
    const qint64 movi = builder.moviOffset();

    // Elements inside movi with negative sizes: the copy resynchronises after them.
    struct Inside {
        const char* name;
        QByteArray element;
    };
    const Inside inside[] = {
        {"LIST", "LIST" + AviBuilder::le32(quint32(-12)) + "rec "},
        {"huge LIST", "LIST" + AviBuilder::le32(0x7FFFFFFF) + "rec "},
        {"idx1", "idx1" + AviBuilder::le32(quint32(-16))},
        {"ix00", "ix00" + AviBuilder::le32(quint32(-8))},
        {"huge ix00", "ix00" + AviBuilder::le32(0x7FFFFFF0)},
    };
    for (const Inside& c : inside) {
        SCOPED_TRACE(c.name);
        QByteArray file = good;
        file.insert(at[5], c.element);
        const RepairOutcome r = runRepair(file);
        ASSERT_TRUE(r.result);
        EXPECT_EQ(errorsOf(r), std::vector<std::string>());
        // The walk goes on at the audio chunk behind the element.
        EXPECT_EQ(describe(copiedPieces(r, movi)), describe(pieces));
    }

    // Header sizes: a negative one before movi refuses the file; one inside the stream list only
    // leaves the header counts as they were.
    QByteArray badHdrl = good;
    writeLe32(badHdrl, 16, quint32(-100));
    const RepairOutcome refused = runRepair(badHdrl);
    EXPECT_FALSE(refused.result);
    EXPECT_FALSE(refused.targetExists);

    QByteArray badStrf = good.left(at[6]);
    const qint64 strf = badStrf.indexOf("strf");
    writeLe32(badStrf, strf + 4, quint32(-2));
    const RepairOutcome unfixed = runRepair(badStrf);
    ASSERT_TRUE(unfixed.result);
    EXPECT_EQ(unfixed.report.avihFrames, 6u);  // left as the source had it
    EXPECT_EQ(unfixed.report.count("00dc"), 3);

    // Streams above 01 are copied and indexed where the header declares them; chunks of a stream it
    // does not declare are damage, wherever they lie.
    AviBuilder many = builderOf(pieces);
    many.audio().chunk("02wb", QByteArray(10, 'c')).chunk("37dc", frame(7)).chunk("99db", QByteArray(8, 'd'));
    many.chunk("00dc", frame(8)).chunk("02wb", QByteArray(10, 'e'));
    const RepairOutcome r = runRepair(AviBuilder(many).withIndex(false).build());
    ASSERT_TRUE(r.result);
    EXPECT_EQ(r.report.count("02wb"), 2);
    EXPECT_EQ(r.report.count("37dc") + r.report.count("99db"), 0);
    EXPECT_EQ(r.report.count("00dc"), 7);
}

TEST(DivFixppCore, EndOfTheSourceAndPadding)
{
    const QList<Piece> pieces = mjpgPieces(3);
    AviBuilder odd = builderOf(pieces).withIndex(false);
    odd.chunk("00dc", frame(9, 77));  // odd size: its pad byte ends the file
    const QByteArray oddFile = odd.build();
    ASSERT_EQ(oddFile.size() % 2, 0);

    const QByteArray cutShort = odd.build().chopped(10);

    // Without padding the target would end 2044 bytes past a multiple of 2048.
    AviBuilder tight = builderOf({}).withIndex(false);
    const qint64 fixedPart = tight.moviOffset() + 4 + 8 + 8 + 16;
    tight.chunk("00dc", frame(1, int((2044 - fixedPart % 2048 + 2048) % 2048)));

    struct Case {
        const char* name;
        QByteArray source;
        int copied;
    };
    const Case cases[] = {
        {"odd last chunk and its pad byte", oddFile, 7},
        {"last chunk cut short", cutShort, 6},
        {"length 2044 past a multiple of 2048", tight.build(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RepairOutcome r = runRepair(c.source);
        ASSERT_TRUE(r.result);
        EXPECT_EQ(errorsOf(r), std::vector<std::string>());
        EXPECT_EQ(r.report.index.size(), c.copied);
        EXPECT_LE(r.output.size(), c.source.size() + 8 + 16 * c.copied + 4096);
    }
}

TEST(DivFixppCore, RefusesWhatItMustNotTouch)
{
    kcvtest::TempDir dir;
    const QByteArray avi = mjpgWithAudio(3).build();
    const QString src = dir.write("rec.avi", avi);
    QFile::link(src, dir.file("link.avi"));
    ASSERT_EQ(::link(QFile::encodeName(src).constData(), QFile::encodeName(dir.file("hard.avi")).constData()),
              0);
    QDir(dir.path()).mkdir("folder");

    struct Case {
        const char* name;
        QString source;
        QString target;
        bool targetStays;  // the target path existed before and must still be there
    };
    const Case cases[] = {
        {"not an AVI", dir.write("a.wav", "RIFF\x24\0\0\0WAVEfmt " + QByteArray(40, '\0')), dir.file("t1"),
         false},
        {"Matroska", dir.write("a.mkv", bytes({0x1A, 0x45, 0xDF, 0xA3}) + QByteArray(60, '\0')),
         dir.file("t2"), false},
        {"no movi list", dir.write("nomovi.avi", avi.left(AviBuilder().video("MJPG").moviOffset() - 8)),
         dir.file("t3"), false},
        {"missing source", dir.file("gone.avi"), dir.file("t4"), false},
        {"target is the source", src, src, true},
        {"target links to the source", src, dir.file("link.avi"), true},
        {"target is a hard link of the source", src, dir.file("hard.avi"), true},
        {"target is a folder", src, dir.file("folder"), true},
        {"target folder missing", src, dir.file("none/out.avi"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RepairOutcome r = runRepair(c.source, c.target);
        EXPECT_FALSE(r.result);
        EXPECT_EQ(r.targetExists, c.targetStays);
    }
    EXPECT_EQ(kcvtest::readAll(src), avi);

    // Option sets the player never passes are refused before anything is opened.
    CDivFixppCore core;
    core.setPumpHook([](std::int64_t, std::int64_t) {});
    const BOOL options[][4] = {{0, 1, 0, 1}, {1, 0, 0, 1}, {1, 1, 1, 1}, {1, 1, 0, 0}};
    for (const auto& o : options)
        EXPECT_FALSE(core.Fix(src, dir.file("opt.avi"), o[0], o[1], o[2], o[3]));
    EXPECT_FALSE(QFileInfo::exists(dir.file("opt.avi")));
}

TEST(DivFixppCore, FailedWriteReturnsFalseAndRemovesTheTarget)
{
    kcvtest::TempDir dir;
    AviBuilder b = mjpgWithAudio(200);
    const QString src = dir.write("big.avi", b.build());
    const QString existing = dir.write("old_fix.avi", QByteArray(10, 'o'));
    // Chunks enough that the copy of intact chunks fails after some blocks were written.
    AviBuilder large;
    large.video("MJPG").withIndex(false);
    for (int i = 0; i < 60; ++i)
        large.chunk("00dc", frame(i, 150001));
    const QString largeSrc = dir.write("large.avi", large.build());

    // A file-size limit makes writes fail the way a full card does.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit low = saved;
    low.rlim_cur = 16384;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
    const RepairOutcome fresh = runRepair(src, dir.file("new_fix.avi"));
    const RepairOutcome replaced = runRepair(src, existing);
    low.rlim_cur = 4 << 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
    const RepairOutcome ahead = runRepair(largeSrc, dir.file("large_fix.avi"));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    for (const RepairOutcome* r : {&fresh, &replaced, &ahead}) {
        EXPECT_FALSE(r->result);
        EXPECT_FALSE(r->targetExists);
    }
}

TEST(DivFixppCore, FullIndexEndsTheCopyCleanly)
{
    // Empty chunks are the smallest a writer emits; one more than the index can hold.
    const int limit = CDivFixppCore::kIndexEntryLimit;
    QByteArray many;
    many.reserve(qsizetype(limit + 1) * 8);
    const QByteArray empty = "00dc" + AviBuilder::le32(0);
    for (int i = 0; i <= limit; ++i)
        many += empty;
    AviBuilder b;
    b.video("MJPG").withIndex(false).raw(many);
    const RepairOutcome r = runRepair(b.build());
    ASSERT_TRUE(r.result);
    EXPECT_EQ(errorsOf(r), std::vector<std::string>());
    EXPECT_EQ(r.report.index.size(), limit);
    EXPECT_LT(r.pumpCalls, 1000);  // paced by time, not once per chunk
}

TEST(DivFixppCore, SurvivesMutatedFiles)
{
    AviBuilder b = mjpgWithAudio(10);
    b.raw(AviBuilder::listBytes("rec ", AviBuilder::chunkBytes("00dc", frame(3)))).chunk("02wb", "xy");
    const QByteArray base = b.build();
    const QList<qint64> at = b.chunkOffsets();
    const qint64 idx1 = base.lastIndexOf("idx1");
    // Places where a damaged byte changes the walks most: size fields and tags.
    QList<qint64> hot = {4, 16, 28, 92, 104, 168, idx1, idx1 + 4, b.moviOffset() - 4};
    for (qint64 a : at)
        hot << a << a + 4;

    kcvtest::TempDir dir;
    const QString src = dir.file("m.avi");
    const QString dst = dir.file("m_fix.avi");
    CDivFixppCore core;
    core.setPumpHook([](std::int64_t, std::int64_t) {});
    std::mt19937 random(20241212);
    const auto pick = [&](qint64 n) { return qint64(random() % quint64(std::max<qint64>(n, 1))); };
    for (int round = 0; round < 300; ++round) {
        QByteArray file = base;
        const int kind = round % 4;
        if (kind == 0) {
            for (int i = 1 + pick(8); i > 0; --i)
                file[pick(file.size())] = char(random());
        } else if (kind == 1) {
            const qint64 pos = hot[pick(hot.size())];
            const quint32 sizes[] = {0,          1,          16,      0x7FFFFFFF,       0x80000000,
                                     0xFFFFFFFF, 0xFFFFFFF8, 2000000, quint32(random())};
            writeLe32(file, std::min<qint64>(pos, file.size() - 4), sizes[pick(std::size(sizes))]);
        } else if (kind == 2) {
            file.truncate(pick(file.size()));
        } else {
            const qint64 from = pick(file.size());
            file.replace(from, pick(4000), QByteArray(int(pick(4000)), char(pick(2) ? 0 : 0x30)));
        }
        SCOPED_TRACE(round);
        QFile::remove(dst);
        QFile f(src);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(file);
        f.close();

        const BOOL ok = core.Fix(src, dst, TRUE, TRUE, FALSE, TRUE);
        ASSERT_EQ(kcvtest::readAll(src), file);
        const QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        ASSERT_EQ(names, ok ? QStringList({"m.avi", "m_fix.avi"}) : QStringList({"m.avi"}));
        if (ok) {
            // Padded to a multiple of 2048, unless bytes kept from behind the old RIFF chunk end it.
            const QByteArray out = kcvtest::readAll(dst);
            const qint64 riffEnd = qint64(readLe32(out, 4)) + 8;
            const bool padded = riffEnd + 8 <= out.size() && out.mid(riffEnd, 4) == "JUNK" &&
                                riffEnd + 8 + qint64(readLe32(out, riffEnd + 4)) == out.size();
            if (padded || riffEnd == out.size()) {
                EXPECT_EQ(out.size() % 2048, 0);
            }
        }
    }
}

TEST(DivFixppCore, RunsKeepEveryChunkAndZeroPadsAtAnyShift)
{
    // Many small chunks of odd and even sizes, pad bytes of junk that must not be copied, chunks
    // large enough that only their headers are read, and more than one block's worth of payload.
    QList<Piece> small;
    for (int i = 0; i < 1500; ++i)
        small.append({i % 3 == 2 ? "01wb" : "00dc", frame(i, 2 + i % 7)});
    const AviBuilder smallBuilder = builderOf(small);
    const QByteArray smallFile = AviBuilder(smallBuilder).withIndex(false).build();
    QByteArray dirtyPads = smallFile;
    for (int i = 0; i + 1 < small.size(); ++i)
        if (small[i].data.size() % 2 == 1)
            dirtyPads[smallBuilder.chunkOffsets()[i] + 8 + small[i].data.size()] = 'p';

    QList<Piece> large;
    for (int i = 0; i < 60; ++i)
        large.append({i % 2 ? "01wb" : "00dc", frame(i, i % 2 ? 301 : 150001 + i)});
    const AviBuilder largeBuilder = builderOf(large);
    QByteArray largeDamaged = AviBuilder(largeBuilder).withIndex(false).build();
    largeDamaged.replace(largeBuilder.chunkOffsets()[41], 8, "zzzzzzzz");

    struct Case {
        const char* name;
        QByteArray source;
        qint64 movi;
        QList<Piece> expected;
    };
    QList<Piece> largeKept = large;
    largeKept.remove(41);
    QList<Case> cases = {
        {"many small chunks", smallFile, smallBuilder.moviOffset(), small},
        {"pad bytes not zero", dirtyPads, smallBuilder.moviOffset(), small},
        {"large chunks, one damaged", largeDamaged, largeBuilder.moviOffset(), largeKept},
    };
    // Garbage of any length between two chunks, and a chunk's header cut by a few bytes: every chunk
    // behind it is kept, whatever the parity of the stretch, also behind a chunk of an odd size.
    const QList<qint64> smallAt = smallBuilder.chunkOffsets();
    for (const int at : {700, 701}) {
        for (int n = 1; n <= 7; ++n) {
            QByteArray inserted = smallFile;
            inserted.insert(smallAt[at], QByteArray(n, 'g'));
            cases.append({"garbage inserted", inserted, smallBuilder.moviOffset(), small});
        }
    }
    for (int n = 1; n <= 3; ++n) {
        QByteArray cut = smallFile;
        cut.remove(smallAt[900] + 4, n);
        QList<Piece> kept = small;
        kept.remove(900);
        cases.append({"a header cut", cut, smallBuilder.moviOffset(), kept});
    }
    QList<QByteArray> outputs;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ", " << c.source.size() - smallFile.size() << " bytes");
        const RepairOutcome r = runRepair(c.source);
        outputs.append(r.output);
        ASSERT_TRUE(r.result);
        EXPECT_EQ(errorsOf(r), std::vector<std::string>());
        EXPECT_EQ(describe(copiedPieces(r, c.movi)), describe(c.expected));
    }
    // The target holds zeros between chunks whatever the source had there.
    EXPECT_TRUE(outputs[0] == outputs[1]);
    // A stretch left out leaves no trace: the output is the one of the intact file.
    for (qsizetype i = 3; i < outputs.size(); ++i) {
        if (cases[i].expected.size() == small.size()) {
            EXPECT_TRUE(outputs[i] == outputs[0]) << cases[i].name << " " << i;
        }
    }
}

TEST(DivFixppCore, AWalkThatWouldStandStillEnds)
{
    // A short chunk whose size reaches 8 bytes into the next one, whose own size is damaged: the
    // next header lies just where a resynchronisation looks back to, and is refused there each time.
    AviBuilder b;
    b.video("MJPG").audio();
    b.chunkWithSize("00dc", frame(0, 56), 64).chunkWithSize("00dc", frame(1, 40), 0x7FFFFF00);
    for (int i = 2; i < 8; ++i)
        b.chunk("01wb", QByteArray(64, char(i))).chunk("00dc", frame(i));
    for (const quint32 damaged : {0x7FFFFF00u, 0xFFFFFFF0u, 3000u}) {
        SCOPED_TRACE(damaged);
        QByteArray file = AviBuilder(b).withIndex(false).build();
        writeLe32(file, b.chunkOffsets()[1] + 4, damaged);
        const RepairOutcome r = runRepair(file);
        ASSERT_TRUE(r.result);
        EXPECT_EQ(errorsOf(r), std::vector<std::string>());
        // Every frame behind the damaged one.
        EXPECT_GE(r.report.count("00dc"), 6);
        EXPECT_EQ(r.report.count("01wb"), 6);
    }
}

TEST(DivFixppCore, WorkGrowsWithTheSourceNotWithWhatItHolds)
{
    // H.264 frames, then a chunk whose size is damaged and a stretch that reads as a "00dc" header
    // every four bytes: each is a candidate whose tests (key frame, frame number, what the old index
    // lists) must cost a bounded amount, also where an index lists video all through the stretch.
    const QByteArray sps = bytes({0, 0, 0, 1, 0x67, 0x42, 0xC0, 0x1E, 0xDA, 0x02, 0x80, 0xBF, 0xE5});
    const QByteArray slice = bytes({0, 0, 0, 1, 0x41, 0x9A, 0x20, 0x40});
    AviBuilder b;
    b.video("H264").audio();
    b.chunk("00dc", sps + bytes({0, 0, 0, 1, 0x65, 0x88, 0x80, 0x40}) + QByteArray(200, '\x21'));
    for (int i = 0; i < 4; ++i)
        b.chunk("01wb", QByteArray(64, char(i))).chunk("00dc", slice + QByteArray(40 + i, '\x22'));
    QByteArray stretch;
    for (int i = 0; i < (1 << 18); ++i)
        stretch += "00dc";
    b.chunkWithSize("00dc", slice, 0x7FFFFF00).raw(stretch);
    for (int i = 0; i < 4; ++i)
        b.chunk("01wb", QByteArray(64, char(i))).chunk("00dc", slice + QByteArray(40 + i, '\x23'));
    const QByteArray plain = AviBuilder(b).withIndex(false).build();
    const qint64 stretchAt = plain.indexOf(stretch.left(64));
    QByteArray entries;
    for (qint64 at = stretchAt; at + 16 <= stretchAt + stretch.size(); at += 16)
        entries += "00dc" + AviBuilder::le32(0) + AviBuilder::le32(quint32(at - b.moviOffset())) +
                   AviBuilder::le32(100);
    QByteArray indexed = plain + AviBuilder::chunkBytes("idx1", entries);
    writeLe32(indexed, 4, quint32(indexed.size() - 8));

    kcvtest::TempDir dir;
    for (const QByteArray& file : {plain, indexed}) {
        SCOPED_TRACE(file.size());
        CDivFixppCore core;
        int pumps = 0;
        core.setPumpHook([&](std::int64_t, std::int64_t) { ++pumps; });
        ASSERT_TRUE(core.Fix(dir.write("in.avi", file), dir.file("out.avi"), TRUE, TRUE, FALSE, TRUE));
        QFile::remove(dir.file("out.avi"));
        EXPECT_GT(core.ExaminedBytes(), stretch.size());
        EXPECT_LT(core.ExaminedBytes(), 200 * file.size());
        EXPECT_GT(pumps, 0);
    }
}

TEST(DivFixppCore, H264ParameterSetsReadFromDamagedBytesStayInRange)
{
    // A scaling list whose first delta is 2^31 - 1, then one of -(2^31 - 1): a decoder takes the
    // scale modulo 256.
    for (const int sign : {0, 1}) {
        QByteArray sps = bytes({0, 0, 0, 1, 0x67, 100, 0, 30, 0xAD, 0x80, 0, 0, 0, 0xFF, 0xFF, 0xFF});
        sps += char(sign ? 0xFF : 0xFE);
        sps += bytes({0xC0, 0x80, 0x80});
        const auto* data = reinterpret_cast<const unsigned char*>(sps.constData());
        (void)h264::frameNumBits(data, sps.size());
        (void)h264::firstSliceNumber(data, sps.size(), 4);
    }
}

TEST(DivFixppCore, AnIndexListedInAnyOrderIsReadAsTheSameMap)
{
    // Frames of 1,500 bytes, so that the index's offsets run past 64 KiB; one frame's header zeroed
    // and another's size bent, so that the repair asks the index what lies where. The same entries
    // listed shuffled, each twice, give the same repair, refused header by refused header.
    QList<Piece> pieces;
    for (int i = 0; i < 60; ++i) {
        pieces.append({"00dc", frame(i, 1500 + i)});
        pieces.append({"01wb", QByteArray(64, char(i))});
    }
    const AviBuilder builder = builderOf(pieces);
    const QList<qint64> at = builder.chunkOffsets();
    QByteArray inOrder = builder.build();
    inOrder.replace(at[40], 8, QByteArray(8, '\0'));
    writeLe32(inOrder, at[90] + 4, 51);
    const qint64 idx1 = inOrder.lastIndexOf("idx1");
    const qint64 count = readLe32(inOrder, idx1 + 4) / 16;
    QList<QByteArray> entries;
    for (qint64 e = 0; e < count; ++e)
        entries << inOrder.mid(idx1 + 8 + 16 * e, 16) << inOrder.mid(idx1 + 8 + 16 * e, 16);
    std::shuffle(entries.begin(), entries.end(), std::mt19937(7));
    QByteArray shuffled = inOrder.left(idx1 + 4) + AviBuilder::le32(quint32(32 * count)) + entries.join();
    writeLe32(shuffled, 4, quint32(shuffled.size() - 8));

    kcvtest::TempDir dir;
    const auto repair = [&](const QByteArray& file, const QString& name) {
        RefusalProbe probe;
        EXPECT_TRUE(
            probe.Fix(dir.write(name + ".avi", file), dir.file(name + "-out.avi"), TRUE, TRUE, FALSE, TRUE));
        QList<std::tuple<qint64, int, int>> seen;
        for (const RefusalProbe::Seen& s : probe.seen)
            seen.append({s.pos, int(s.met), int(s.refusal)});
        return std::pair{seen, kcvtest::readAll(dir.file(name + "-out.avi"))};
    };
    const auto [refusedInOrder, outInOrder] = repair(inOrder, "in-order");
    const auto [refusedShuffled, outShuffled] = repair(shuffled, "shuffled");
    EXPECT_FALSE(refusedInOrder.isEmpty());
    EXPECT_EQ(refusedShuffled, refusedInOrder);
    EXPECT_TRUE(outShuffled == outInOrder);
}

TEST(DivFixppCore, TheWalkAndTheResynchronisationNameTheSameRules)
{
    // A header damaged where the walk meets it, and the same header in a stretch the
    // resynchronisation searches (behind the zeroed header of frame 4): one rule refuses both.
    using Met = RefusalProbe::Met;
    using Refusal = RefusalProbe::Refusal;
    const QList<Piece> pieces = mjpgPieces(8);
    const AviBuilder builder = builderOf(pieces);
    const QByteArray indexed = builder.build();
    const QByteArray plain = AviBuilder(builder).withIndex(false).build();
    const QList<qint64> at = builder.chunkOffsets();
    const qint64 frame4 = at[8];
    const qint64 inStretch = frame4 + 8 + 18;

    const auto walkMeets = [&](QByteArray file, const QByteArray& header) {
        file.replace(frame4, header.size(), header);
        return file;
    };
    const auto behindDamage = [&](QByteArray file, const QByteArray& header) {
        file.replace(frame4, 8, QByteArray(8, '\0'));
        file.replace(inStretch, header.size(), header);
        return file;
    };
    QByteArray cut = plain;
    cut.remove(frame4 + 8 + pieces[8].data.size() - 6, 6);

    // XviD frames that are no key frames behind a stretch that took a frame and a sound chunk.
    AviBuilder xvid;
    xvid.video("XVID").audio().withIndex(false);
    for (int i = 0; i < 8; ++i) {
        QByteArray d = frame(i, 120);
        d[3] = i == 0 ? '\0' : '\x02';
        xvid.chunk("00dc", d).chunk("01wb", QByteArray(64, char(i)));
    }
    QByteArray lostFrame = xvid.build();
    lostFrame.replace(xvid.chunkOffsets()[4], 8, QByteArray(8, '\0'));
    lostFrame.replace(xvid.chunkOffsets()[5], 8, QByteArray(8, '\0'));
    // 40 bytes cut from the end of frame 2 on: the index finds the frames behind it 40 bytes early.
    QByteArray cutListed = AviBuilder(xvid).withIndex(true).build();
    cutListed.remove(xvid.chunkOffsets()[5] - 20, 40);
    // 40 bytes cut from inside sound chunk 2 on: frame 3's whole header lies inside its data, and the
    // index finds it there, with the index's header in place and zeroed alike.
    QByteArray cutSoundUnlisted = xvid.build();
    cutSoundUnlisted.remove(xvid.chunkOffsets()[5] + 8 + 10, 40);
    QByteArray cutSound = AviBuilder(xvid).withIndex(true).build();
    cutSound.remove(xvid.chunkOffsets()[5] + 8 + 10, 40);
    QByteArray cutSoundIndexZeroed = cutSound;
    cutSoundIndexZeroed.replace(cutSoundIndexZeroed.lastIndexOf("idx1"), 8, QByteArray(8, '\0'));
    // 40 bytes cut from 2 bytes behind frame 2 on: the first bytes of the sound chunk's header left at
    // its end tell that the frame is whole, though the headers behind it moved.
    QByteArray cutBehindFrame = AviBuilder(xvid).withIndex(true).build();
    cutBehindFrame.remove(xvid.chunkOffsets()[5] + 2, 40);

    struct Case {
        const char* name;
        QByteArray file;
        qint64 header;
        Met met;
        Refusal refusal;
    };
    const QByteArray negative = "00dc" + AviBuilder::le32(quint32(-40));
    const QByteArray undeclared = "07dc" + AviBuilder::le32(20);
    const QByteArray huge = "00dc" + AviBuilder::le32(0x7FFFFF00);
    const Case cases[] = {
        {"negative size", walkMeets(plain, negative), frame4, Met::InWalk, Refusal::NegativeSize},
        {"negative size", behindDamage(plain, negative), inStretch, Met::BehindDamage, Refusal::NegativeSize},
        {"undeclared stream", walkMeets(plain, undeclared), frame4, Met::InWalk, Refusal::Undeclared},
        {"undeclared stream", behindDamage(plain, undeclared), inStretch, Met::BehindDamage,
         Refusal::Undeclared},
        {"past the source", walkMeets(plain, huge), frame4, Met::InWalk, Refusal::PastSource},
        {"past the source", behindDamage(plain, huge), inStretch, Met::BehindDamage, Refusal::PastSource},
        {"size 0", behindDamage(plain, "00dc" + AviBuilder::le32(0)), inStretch, Met::BehindDamage,
         Refusal::EmptyBehindDamage},
        {"no header behind", behindDamage(plain, "00dc" + AviBuilder::le32(20)), inStretch, Met::BehindDamage,
         Refusal::NoHeaderBehind},
        {"inside a chunk the index lists", behindDamage(indexed, "00dc" + AviBuilder::le32(20)), inStretch,
         Met::BehindDamage, Refusal::RefutedByIndex},
        {"bytes cut from its end", cut, frame4, Met::InWalk, Refusal::CutInside},
        {"a frame behind a lost one", lostFrame, xvid.chunkOffsets()[6], Met::BehindDamage,
         Refusal::AwaitsKeyFrame},
        {"bytes cut from the end of a frame the index lists", cutListed, xvid.chunkOffsets()[4], Met::InWalk,
         Refusal::CutInside},
        {"bytes cut from a sound chunk no index lists", cutSoundUnlisted, xvid.chunkOffsets()[5], Met::InWalk,
         Refusal::CutInside},
        {"bytes cut from a sound chunk the index lists", cutSound, xvid.chunkOffsets()[5], Met::InWalk,
         Refusal::CutInside},
        {"bytes cut from a sound chunk the index with a zeroed header lists", cutSoundIndexZeroed,
         xvid.chunkOffsets()[5], Met::InWalk, Refusal::CutInside},
        {"a cut that began behind a frame the index lists", cutBehindFrame, xvid.chunkOffsets()[4],
         Met::InWalk, Refusal::None},
    };
    kcvtest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.name << (c.met == Met::InWalk ? ", met by the walk" : ", behind damage"));
        RefusalProbe probe;
        const QString target = dir.file("out.avi");
        QFile::remove(target);
        probe.Fix(dir.write("in.avi", c.file), target, TRUE, TRUE, FALSE, TRUE);
        const auto [met, refusal] = probe.at(c.header);
        EXPECT_EQ(int(refusal), int(c.refusal));
        EXPECT_EQ(int(met), int(c.met));
    }
}
