// The decoder's verdict on one frame, on frames ffmpeg wrote: whole as written; broken with bytes put
// inside it or with its last bytes gone; nothing told where the codec is not asked or the key frame
// in front does not decode. And the repair's use of it: the frame whose end misses the next header is
// refused where bytes went inside it, kept where they went behind it.

#include "RefusalProbe.h"
#include "support/AviCheck.h"
#include "support/TelemetryFixtures.h"
#include "support/TempDir.h"
#include "telemetry/FrameProbe.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QtEndian>

namespace {

using Verdict = FrameProbe::Verdict;

// Holds one AVI file's bytes, the data of the first "strf" chunk found in it, and the movi chunks
// with id "00dc" in file order, so video[i] is the i-th video frame's chunk.
struct Stream {
    QByteArray file;
    QByteArray format;  // the video strf's data
    QList<kcvtest::AviChunkAt> video;

    // A chunk's payload starts 8 bytes after its position, past the 4-byte id and the 4-byte size,
    // and runs for the size the listing recorded.
    QByteArray frame(qsizetype i) const { return file.mid(video[i].pos + 8, video[i].size); }
};

Stream streamOf(const QString& path)
{
    Stream s;
    s.file = kcvtest::readAll(path);
    const qsizetype strf = s.file.indexOf("strf");
    // The 4 bytes after the "strf" tag are its little-endian size, and the data follows at tag +
    // 8; indexOf takes the first "strf" in the file.
    s.format = s.file.mid(strf + 8, qFromLittleEndian<quint32>(s.file.constData() + strf + 4));
    for (const kcvtest::AviChunkAt& c : kcvtest::listMoviElements(s.file))
        if (c.id == "00dc")
            s.video.append(c);
    return s;
}

// A 160x120 test pattern at 25 frames per second for 2 seconds gives the 50 video chunks the tests
// assert.
const QStringList kPicture = {"-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=2"};

}  // namespace

TEST(FrameProbe, TellsAWholeFrameFromOneWithForeignBytesOrWithoutItsEnd)
{
    const struct {
        const char* codec;
        QString path;
    } codecs[] = {
        {"H264",
         kcvtest::ffmpegFixture("probe-h264-g25.avi", kPicture + QStringList{"-c:v", "libx264", "-preset",
                                                                             "ultrafast", "-g", "25"})},
        {"XVID",
         kcvtest::ffmpegFixture("probe-mpeg4-g25.avi",
                                kPicture + QStringList{"-c:v", "mpeg4", "-vtag", "XVID", "-g", "25"})},
    };
    for (const auto& [codec, path] : codecs) {
        ASSERT_FALSE(path.isEmpty());
        const Stream s = streamOf(path);
        ASSERT_EQ(s.video.size(), 50);
        // The format data is a BITMAPINFOHEADER, whose biCompression four-character code sits at
        // byte 16; that code tells the probe which codec to ask.
        const FrameProbe probe(s.format.constData() + 16, s.format);
        ASSERT_TRUE(probe.available()) << codec;
        // With -g 25 the key frames are 0 and 25, so frame 30 decodes only behind frame 25, and
        // the later-frame cases pass that key frame along.
        const QByteArray key = s.frame(25);
        const QByteArray later = s.frame(30);
        // Puts n bytes of 0x5a a third of the way in, then cuts back to the original size, so the
        // length stays and the last n bytes are lost; for a 3000-byte frame and n = 5, bytes 1000
        // to 1004 are foreign and the old bytes 2995 to 2999 are gone.
        const auto inserted = [](const QByteArray& f, int n) {
            QByteArray g = f;
            g.insert(f.size() / 3, QByteArray(n, '\x5a'));
            return g.left(f.size());
        };
        // An empty keyFrame judges the frame on its own; a key frame in front that does not decode
        // leaves the later frame unjudgeable, so the answer is Unknown rather than Broken.
        const struct {
            const char* name;
            QByteArray keyFrame;
            QByteArray frame;
            Verdict verdict;
        } cases[] = {
            {"a key frame as written", {}, key, Verdict::Whole},
            {"a later frame behind its key frame", key, later, Verdict::Whole},
            {"5 bytes inside a key frame", {}, inserted(key, 5), Verdict::Broken},
            {"16 bytes inside a later frame", key, inserted(later, 16), Verdict::Broken},
            {"a key frame without its last 6 bytes, the next frame's first in their place",
             {},
             key.left(key.size() - 6) + s.frame(26).left(6),
             Verdict::Broken},
            {"a key frame in front that does not decode", inserted(key, 16), later, Verdict::Unknown},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(codec) + ": " + c.name);
            EXPECT_EQ(int(probe.judge(c.keyFrame, c.frame)), int(c.verdict));
        }
    }
    // Only the codecs cameras record are asked.
    const QByteArray format(40, '\0');
    // With MJPG and a 40-byte zero format the probe is not available, and it answers Unknown for
    // any frame it is given.
    EXPECT_FALSE(FrameProbe("MJPG", format).available());
    EXPECT_EQ(int(FrameProbe("MJPG", format).judge({}, "\xff\xd8\xff\xd9")), int(Verdict::Unknown));
}

TEST(FrameProbe, TheRepairLeavesOutTheFrameBytesWentInsideAndKeepsTheOneTheyWentBehind)
{
    const QString path = kcvtest::ffmpegFixture(
        "probe-h264-g25.avi", kPicture + QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-g", "25"});
    ASSERT_FALSE(path.isEmpty());
    const Stream s = streamOf(path);
    ASSERT_EQ(s.video.size(), 50);
    kcvtest::TempDir dir;
    // Frame 25 is a key frame and frame 30 a later one; each gets 16 foreign bytes, either in the
    // middle of its payload or right behind its chunk.
    for (const qsizetype i : {25, 30}) {
        const kcvtest::AviChunkAt& frame = s.video[i];
        for (const bool inside : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << "frame " << i << (inside ? ", bytes inside" : ", bytes behind"));
            QByteArray damaged = s.file;
            // Behind means past the payload and its pad byte, since RIFF chunks of odd size carry
            // one pad byte: a 1001-byte frame at P gets the bytes at P + 8 + 1002. The insert
            // always lies after frame.pos, so that position still names the chunk in the damaged
            // file.
            damaged.insert(
                inside ? frame.pos + 8 + frame.size / 2 : frame.pos + 8 + frame.size + (frame.size & 1),
                QByteArray(16, '\x5a'));
            RefusalProbe repair;
            const QString target = dir.file("out.avi");
            // An earlier iteration's output is removed so each repair writes its target afresh.
            QFile::remove(target);
            ASSERT_TRUE(repair.Fix(dir.write("in.avi", damaged), target, TRUE, TRUE, FALSE, TRUE));
            // The repair must meet the chunk while walking the file and refuse it as broken only
            // where the bytes went inside it.
            const auto [met, refusal] = repair.at(frame.pos);
            EXPECT_EQ(int(met), int(RefusalProbe::Met::InWalk));
            EXPECT_EQ(int(refusal),
                      int(inside ? RefusalProbe::Refusal::DecodesBroken : RefusalProbe::Refusal::None));
        }
    }
}
