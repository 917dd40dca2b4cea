#include "common/WholeAviIndex.h"

#include "support/AviBuilder.h"
#include "support/AviCheck.h"
#include "support/TelemetryFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <sys/resource.h>

using kcvtest::AviBuilder;
using kcvtest::TempDir;

namespace {

const QByteArray kAviHead = QByteArray("RIFF\x10\0\0\0AVI LIST", 16);

}  // namespace

TEST(WholeAviIndex, HeaderAndIndex)
{
    TempDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
        BOOL avi;
    };
    const Case cases[] = {
        {"ok.avi", kAviHead + QByteArray(600, '\0'), TRUE},
        {"head-only.avi", kAviHead.left(12), TRUE},
        {"size0.avi", QByteArray("RIFF\0\0\0\0AVI ", 12), FALSE},
        {"short.avi", QByteArray("RIFF"), FALSE},
        {"wave.wav", QByteArray("RIFF\x10\0\0\0WAVE", 12), FALSE},
        {"clip.mp4",
         QByteArray("\0\0\0\x20"
                    "ftypisom",
                    12) +
             QByteArray(300, '\0'),
         FALSE},
        {"empty.avi", QByteArray(), FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAviFile(dir.write(c.name, c.bytes)), c.avi) << c.name;
    EXPECT_FALSE(IsAviFile(dir.file("missing.avi")));

    // A header that is whole over an index that is not: offered for repair as well.
    AviBuilder builder;
    builder.video("MJPG").audio();
    for (int i = 0; i < 4; ++i)
        builder.chunk("00dc", QByteArray(30 + i, 'v')).chunk("01wb", QByteArray(16, 'a'));
    const QByteArray whole = builder.build();
    const qint64 idx1 = whole.lastIndexOf("idx1");
    const qint64 moviEnd = idx1;
    QByteArray zeroed = whole;
    zeroed.replace(idx1, 8, QByteArray(8, '\0'));
    QByteArray garbled = whole;
    garbled.replace(idx1, 4, "xdx1");
    QByteArray entriesZeroed = whole;
    entriesZeroed.replace(idx1 + 8, whole.size() - idx1 - 8, QByteArray(whole.size() - idx1 - 8, '\0'));
    QByteArray removed = whole.left(moviEnd);
    kcvtest::writeLe32(removed, 4, quint32(removed.size() - 8));
    QByteArray padded = whole + AviBuilder::chunkBytes("JUNK", QByteArray(100, '\0'));
    QByteArray junkBeforeIndex = whole;
    junkBeforeIndex.insert(idx1, AviBuilder::chunkBytes("JUNK", QByteArray(10, '\0')));
    kcvtest::writeLe32(junkBeforeIndex, 4, quint32(junkBeforeIndex.size() - 8));
    QByteArray riffShort = whole;
    kcvtest::writeLe32(riffShort, 4, quint32(whole.size() - 8 - 16));
    const Case indexCases[] = {
        {"whole", whole, TRUE},
        {"JUNK behind the RIFF chunk", padded, TRUE},
        {"JUNK between movi and idx1", junkBeforeIndex, TRUE},
        {"sensor trailer behind the RIFF chunk", whole + "SENS" + QByteArray(20, '\1'), TRUE},
        {"idx1 header zeroed", zeroed, FALSE},
        {"idx1 tag garbled", garbled, FALSE},
        {"idx1 entries zeroed", entriesZeroed, FALSE},
        {"idx1 removed", removed, FALSE},
        {"idx1 removed, trailer behind", removed + "SENS" + QByteArray(20, '\1'), FALSE},
        {"cut inside idx1", whole.left(whole.size() - 5), FALSE},
        {"cut inside movi", whole.left(idx1 - 20), FALSE},
        {"RIFF size ends inside idx1", riffShort, FALSE},
    };
    for (const Case& c : indexCases)
        EXPECT_EQ(IsAviFile(dir.write("index.avi", c.bytes)), c.avi) << c.name;
}

// The repair is offered for every index that would mislead the player, judged from the headers and
// the index alone; a file as its writer made it is never offered (its original would be moved away).
TEST(WholeAviIndex, TheRepairIsOfferedForEveryDamagedIndex)
{
    TempDir dir;
    const QStringList input = {"-f",  "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2",
                               "-f",  "lavfi", "-i", "sine=sample_rate=8000:duration=2",
                               "-ac", "1"};
    const QString made =
        kcvtest::ffmpegFixture("offer.avi", input + QStringList{"-c:v", "mjpeg", "-c:a", "pcm_s16le"});
    const QString soundMade = kcvtest::ffmpegFixture(
        "offer-sound.avi",
        QStringList{"-f", "lavfi", "-i", "sine=sample_rate=8000:duration=2", "-c:a", "pcm_s16le"});
    ASSERT_FALSE(made.isEmpty());
    ASSERT_FALSE(soundMade.isEmpty());
    const QByteArray ffmpeg = kcvtest::readAll(made);
    const qint64 idx1 = ffmpeg.lastIndexOf("idx1");
    const qint64 entries = qint64(kcvtest::readLe32(ffmpeg, idx1 + 4)) / 16;
    ASSERT_GT(entries, 40);
    const auto damaged = [&](qint64 at, qint64 length, const QByteArray& with = {}) {
        QByteArray file = ffmpeg;
        file.replace(at, length, with.isNull() ? QByteArray(length, '\0') : with);
        return file;
    };
    const auto entry = [&](qint64 e) { return idx1 + 8 + 16 * e; };
    QByteArray outsideMovi = ffmpeg;
    kcvtest::writeLe32(outsideMovi, entry(entries / 2) + 8, quint32(idx1));

    // Sound without an index, as some writers leave it.
    AviBuilder sound;
    sound.audio().withIndex(false);
    for (int i = 0; i < 8; ++i)
        sound.chunk("00wb", QByteArray(64, char(i)));
    // Offsets counted from the start of the file, as some writers count them.
    AviBuilder counted;
    counted.video("MJPG").audio();
    for (int i = 0; i < 4; ++i)
        counted.chunk("00dc", QByteArray(30 + i, 'v')).chunk("01wb", QByteArray(16, 'a'));
    QByteArray fromFileStart = counted.build();
    const qint64 countedIndex = fromFileStart.lastIndexOf("idx1");
    for (qint64 e = 0; e < 8; ++e) {
        const qint64 field = countedIndex + 8 + 16 * e + 8;
        kcvtest::writeLe32(fromFileStart, field,
                           kcvtest::readLe32(fromFileStart, field) + quint32(counted.moviOffset()));
    }
    // An OpenDML file: a second RIFF part with a movi list of its own behind the first one's index.
    const QByteArray part =
        "AVIX" + AviBuilder::listBytes("movi", AviBuilder::chunkBytes("00dc", QByteArray(4000, 'v')) +
                                                   AviBuilder::chunkBytes("ix00", QByteArray(32, '\0')));
    const QByteArray openDml = ffmpeg + "RIFF" + AviBuilder::le32(quint32(part.size())) + part;
    // Frames stored as "00db", as some writers store them: video by what the header says. Entry 2 of
    // its index is a frame's.
    AviBuilder frames;
    frames.video("DIB ").audio();
    for (int i = 0; i < 4; ++i)
        frames.chunk("00db", QByteArray(40 + i, 'v')).chunk("01wb", QByteArray(16, 'a'));
    const QByteArray db = frames.build();
    const qint64 frame = db.lastIndexOf("idx1") + 8 + 16 * 2;
    ASSERT_EQ(db.mid(frame, 4), "00db");
    const auto dbDamaged = [&](const QByteArray& with) {
        return QByteArray(db).replace(frame, with.size(), with);
    };
    AviBuilder framesAlone;
    framesAlone.video("DIB ").withIndex(false);
    for (int i = 0; i < 4; ++i)
        framesAlone.chunk("00db", QByteArray(40 + i, 'v'));

    struct Case {
        const char* name;
        QByteArray bytes;
        BOOL avi;  // FALSE: the repair is offered
    };
    const Case cases[] = {
        {"ffmpeg", ffmpeg, TRUE},
        {"ffmpeg, sound only", kcvtest::readAll(soundMade), TRUE},
        {"sound only without index", sound.build(), TRUE},
        {"offsets from the start of the file", fromFileStart, TRUE},
        {"OpenDML", openDml, TRUE},
        {"idx1 zeroed at its start", damaged(entry(0), 16), FALSE},
        {"idx1 zeroed in its middle", damaged(entry(1), 16 * (entries / 2)), FALSE},
        {"idx1 zeroed at its end", damaged(entry(entries - 3), 48), FALSE},
        {"an entry's id garbled", damaged(entry(entries / 3), 4, "0Xdc"), FALSE},
        {"an entry of a stream the file lacks", damaged(entry(entries / 3), 4, "07dc"), FALSE},
        {"an entry pointing outside movi", outsideMovi, FALSE},
        {"idx1 cut", ffmpeg.left(entry(entries / 2) + 5), FALSE},
        {"idx1 tag garbled", damaged(idx1, 4, "iDx1"), FALSE},
        {"second OpenDML part cut", openDml.left(openDml.size() - 100), FALSE},
        {"second OpenDML part's header cut", openDml.left(ffmpeg.size() + 14), FALSE},
        {"00db video", db, TRUE},
        {"00db video, a frame's entry lost", dbDamaged(QByteArray(16, '\0')), FALSE},
        {"00db video, a frame's entry named as sound", dbDamaged("00wb"), FALSE},
        {"00db video without index", framesAlone.build(), FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAviFile(dir.write("offer.avi", c.bytes)), c.avi) << c.name;
}

namespace {

struct ReadCost {
    qint64 bytes = 0;    // read by the process, as the kernel counts them
    qint64 reads = 0;    // read calls
    qint64 peakKiB = 0;  // the process's peak resident memory
};

ReadCost readCost()
{
    ReadCost cost;
    QFile io("/proc/self/io");
    if (io.open(QIODevice::ReadOnly))
        for (const QByteArray& line : io.readAll().split('\n')) {
            if (line.startsWith("rchar: "))
                cost.bytes = line.mid(7).toLongLong();
            else if (line.startsWith("syscr: "))
                cost.reads = line.mid(7).toLongLong();
        }
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    cost.peakKiB = usage.ru_maxrss;
    return cost;
}

}  // namespace

// The check before a recording plays reads at most what the file holds, in bounded pieces, whatever
// its headers say: an index declared to take 4 GiB, a million OpenDML parts.
TEST(WholeAviIndex, TheCheckBeforePlayReadsBoundedPieces)
{
    const QString made = kcvtest::ffmpegFixture(
        "offer.avi", {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2", "-f", "lavfi", "-i",
                      "sine=sample_rate=8000:duration=2", "-ac", "1", "-c:v", "mjpeg", "-c:a", "pcm_s16le"});
    ASSERT_FALSE(made.isEmpty());
    const QByteArray ffmpeg = kcvtest::readAll(made);
    const qint64 idx1 = ffmpeg.lastIndexOf("idx1");
    TempDir dir;

    // The index's first entries as written, then a hole up to 4 GiB: the first zero entry ends the check.
    QByteArray hugeIndex = ffmpeg.left(idx1 + 8 + 16 * 8);
    const quint32 declared = quint32(0xFFFFFFF0u - quint32(idx1)) & ~15u;
    kcvtest::writeLe32(hugeIndex, 4, 0xFFFFFFF0u);
    kcvtest::writeLe32(hugeIndex, idx1 + 4, declared);
    const QString huge = dir.write("huge-index.avi", hugeIndex);
    ASSERT_TRUE(QFile::resize(huge, idx1 + 8 + qint64(declared)));

    // A million parts of the smallest size, each whole.
    const QString parts = dir.file("million-parts.avi");
    {
        QFile file(parts);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ffmpeg);
        const QByteArray part =
            "RIFF" + AviBuilder::le32(16) + "AVIX" + "LIST" + AviBuilder::le32(4) + "movi";
        QByteArray block;
        for (int i = 0; i < 10000; ++i)
            block += part;
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(file.write(block), block.size());
    }
    const qint64 partsSize = QFileInfo(parts).size();

    const struct {
        const char* name;
        QString path;
        BOOL avi;
        qint64 maxBytes;  // what the check may read at most
    } cases[] = {
        {"an index declared 4 GiB", huge, FALSE, 2 << 20},
        {"a million OpenDML parts", parts, TRUE, partsSize + (2 << 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadCost before = readCost();
        EXPECT_EQ(IsAviFile(c.path), c.avi);
        const ReadCost after = readCost();
        EXPECT_LE(after.bytes - before.bytes, c.maxBytes);
        // Pieces of tens of KiB, not a read per part.
        EXPECT_LE(after.reads - before.reads, c.maxBytes / (16 << 10) + 64);
        EXPECT_LE(after.peakKiB - before.peakKiB, 64 << 10);
    }
}
