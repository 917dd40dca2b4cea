#include "RepairHarness.h"
#include "support/AviBuilder.h"
#include "support/AviCheck.h"
#include "support/TempDir.h"
#include "telemetry/DivFixppCore.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cstring>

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
        {"AVC1", bytes({0, 0, 1, 0x67, 0}), false},  // bit 0 of the fourth byte set: 0x00 is the header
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
        {1, bytes({0, 0, 0, 0x10, 0}), true},           // first chunk: state 2
        {2, bytes({0x41, 0, 0, 0x00, 0x41}), true},     // state 2: key while bit 27 is clear
        {3, bytes({0x41, 0, 0, 0x08, 0x41}), false},
        {4, bytes({0x00, 0, 0, 0x00, 0x08}), false},    // not a picture header: accumulates 0x08
        {1, bytes({0, 0, 0, 0x00, 0}), true},           // restart: state 0
        {2, bytes({0x61, 0, 0, 0x08, 0x41}), true},     // 0x61 in state 0: state 1
        {3, bytes({0x41, 0, 0, 0x10, 0x41}), false},    // state 1: key while bit 28 is clear
        {4, bytes({0x43, 0, 0, 0x08, 0x41}), true},
        {16, bytes({0x00, 0, 0, 0x00, 0x00}), false},   // sixteenth chunk, nothing above 7 seen: state 2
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
        out.append({e.id, r.output.mid(moviOffset + e.offset + 8, e.size)});
    return out;
}

QStringList describe(const QList<Piece>& pieces)
{
    QStringList s;
    for (const Piece& p : pieces)
        s << QString("%1:%2:%3").arg(QString(p.id)).arg(p.data.size()).arg(sha(p.data));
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
        {"chunk size 2000000", oversized, except({8, 9})},
        {"negative chunk size", negative, except({8, 9})},
        {"JUNK in place of a chunk id", junkInMovi, except({6, 7})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RepairOutcome r = runRepair(c.source);
        ASSERT_TRUE(r.result);
        EXPECT_EQ(r.report.errors, QStringList());
        QList<Piece> expected;
        for (int i : c.kept)
            expected.append(pieces[i]);
        EXPECT_EQ(describe(copiedPieces(r, movi)), describe(expected));
        for (quint32 f : r.report.flags("00dc"))
            EXPECT_EQ(f, 0x10u);
    }
}
