#include "common/AviChunks.h"

#include "common/WholeAviIndex.h"

#include "support/AviBuilder.h"
#include "support/AviCheck.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using kcvtest::AviBuilder;

// The one definition the repair and the check that offers it read chunks by.
TEST(AviChunks, ChunkIdsAndBoundaries)
{
    const struct {
        const char* id;
        bool chunk;     // a chunk of a stream
        bool boundary;  // may stand at a chunk boundary of a movi list
    } cases[] = {
        {"00dc", true, true},   {"99db", true, true},   {"01wb", true, true},   {"00pc", false, false},
        {"0Xdc", false, false}, {"00wc", false, false}, {"LIST", false, true},  {"idx1", false, true},
        {"JUNK", false, true},  {"ix01", false, true},  {"RIFF", false, false}, {"\0\0\0\0", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(avi::isChunkId(c.id), c.chunk) << c.id;
        EXPECT_EQ(avi::isChunkHeader(c.id), c.boundary) << c.id;
    }
    EXPECT_EQ(avi::streamOf("07wb"), 7);
    EXPECT_EQ(avi::streamOf("42db"), 42);
}

QList<QByteArray> typesOf(const avi::StreamTable& table)
{
    QList<QByteArray> types;
    for (const avi::StreamHeader& s : table.streams)
        types.append(s.type);
    return types;
}

// Stream n is the n-th stream list, whatever its chunks are called, read from the header list's
// content or from the file's elements alike.
TEST(AviChunks, StreamTableFollowsTheStreamLists)
{
    AviBuilder builder;
    builder.video("DIB ").audio(2, 8000).chunk("00db", QByteArray(40, 'v'));
    const QByteArray file = builder.build();
    const qint64 hdrl = file.indexOf("hdrl");
    ASSERT_GT(hdrl, 0);
    const qint64 hdrlSize = kcvtest::readLe32(file, hdrl - 4);
    const QList<QByteArray> both = {"vids", "auds"};
    const avi::StreamTable fromFile = avi::readStreamTable(file.constData() + 12, file.size() - 12);
    EXPECT_EQ(typesOf(fromFile), both);
    EXPECT_EQ(typesOf(avi::readStreamTable(file.constData() + hdrl + 4, hdrlSize - 4)), both);
    EXPECT_EQ(fromFile.suggestedBufferSize, 0);
    EXPECT_EQ(fromFile.width, 160);
    EXPECT_EQ(fromFile.height, 120);
    EXPECT_EQ(fromFile.streams[0].width, 160);
    EXPECT_EQ(fromFile.streams[0].height, 120);
    EXPECT_EQ(fromFile.streams[1].bytesPerSecond, 16000);
    // Cut inside the second stream list: the first is whole, the second's strh is not there.
    const qint64 secondStrh = file.indexOf("strh", file.indexOf("strh") + 4);
    EXPECT_EQ(typesOf(avi::readStreamTable(file.constData() + 12, secondStrh - 12)),
              (QList<QByteArray>{"vids", ""}));

    // A stream list without strh keeps its place; a strh outside a stream list names no stream.
    const QByteArray lists =
        AviBuilder::chunkBytes("strh", "vids" + QByteArray(52, '\0')) +
        AviBuilder::listBytes("strl", AviBuilder::chunkBytes("strf", QByteArray(40, '\0'))) +
        AviBuilder::listBytes("strl", AviBuilder::chunkBytes("strh", "vids" + QByteArray(52, '\0')));
    const avi::StreamTable table = avi::readStreamTable(lists.constData(), lists.size());
    EXPECT_EQ(typesOf(table), (QList<QByteArray>{"", "vids"}));
    EXPECT_FALSE(table.isVideoStream(0));
    EXPECT_TRUE(table.isVideoStream(1));
    EXPECT_FALSE(table.isVideoStream(2));
    EXPECT_FALSE(table.isVideoStream(-1));
}

namespace {

QByteArray strl(const QByteArray& type, const QByteArray& strf = {}, int strhSize = 56)
{
    QByteArray strh = type + QByteArray(strhSize - 4, '\0');
    if (strhSize >= 40)
        strh.replace(36, 4, AviBuilder::le32(4096));
    return AviBuilder::listBytes("strl",
                                 AviBuilder::chunkBytes("strh", strh) +
                                     (strf.isEmpty() ? QByteArray() : AviBuilder::chunkBytes("strf", strf)));
}

QByteArray pictureFormat(quint32 width, qint32 height)
{
    return AviBuilder::le32(40) + AviBuilder::le32(width) + AviBuilder::le32(quint32(height)) +
           QByteArray(28, '\0');
}

QByteArray soundFormat(quint32 bytesPerSecond)
{
    return AviBuilder::le16(1) + AviBuilder::le16(1) + AviBuilder::le32(8000) +
           AviBuilder::le32(bytesPerSecond) + AviBuilder::le16(2) + AviBuilder::le16(16);
}

// A RIFF AVI of the header list's streams, then a movi list of the chunks and an idx1 that lists them.
QByteArray aviOf(const QByteArray& streams, const QList<QByteArray>& ids)
{
    const QByteArray avih = QByteArray(28, '\0') + AviBuilder::le32(8192) + AviBuilder::le32(320) +
                            AviBuilder::le32(240) + QByteArray(16, '\0');
    QByteArray movi = "movi";
    QByteArray index;
    for (const QByteArray& id : ids) {
        index += id + AviBuilder::le32(0x10) + AviBuilder::le32(quint32(movi.size())) + AviBuilder::le32(7);
        movi += AviBuilder::chunkBytes(id, QByteArray(7, 'x'));
    }
    const QByteArray body =
        "AVI " + AviBuilder::listBytes("hdrl", AviBuilder::chunkBytes("avih", avih) + streams) + "LIST" +
        AviBuilder::le32(quint32(movi.size())) + movi + AviBuilder::chunkBytes("idx1", index);
    return "RIFF" + AviBuilder::le32(quint32(body.size())) + body;
}

}  // namespace

// The header lists the repair and the check that offers it read through the one reader: the streams
// it names, what each is, and which chunks are video. The check judges each file's index by the same
// table: an index that names a chunk its stream cannot have offers the repair.
TEST(AviChunks, OneReadingOfTheHeaderListForTheRepairAndTheOffer)
{
    const struct {
        const char* what;
        QByteArray streams;     // the stream lists behind avih
        QList<QByteArray> ids;  // the chunks of movi, each listed by idx1
        QList<QByteArray> types;
        QByteArray videoIds;  // chunk ids read as video, four letters each
        QByteArray otherIds;  // chunk ids read as anything else
        BOOL whole;           // what the check before play says of the file
    } cases[] = {
        {"video and sound",
         strl("vids", pictureFormat(640, -480)) + strl("auds", soundFormat(16000)),
         {"00dc", "01wb", "00dc"},
         {"vids", "auds"},
         "00dc00db",
         "01wb01dc",
         TRUE},
        {"video stored as 00db",
         strl("vids", pictureFormat(640, 480)),
         {"00db", "00db"},
         {"vids"},
         "00db00dc",
         "",
         TRUE},
        {"a stream the header does not name",
         strl("vids", pictureFormat(640, 480)),
         {"00dc", "01dc"},
         {"vids"},
         "00dc01dc01db",
         "01wb",
         FALSE},
        {"a sound stream whose chunks say video",
         strl("auds", soundFormat(16000)),
         {"00dc"},
         {"auds"},
         "01dc",
         "00dc00db00wb",
         FALSE},
        {"a stream list without strh",
         strl("vids").replace("strh", "JUNK"),
         {"00wb"},
         {""},
         "01dc",
         "00dc00wb",
         TRUE},
        {"a strh too short for its sizes", strl("vids", {}, 8), {"00dc"}, {"vids"}, "00dc", "", TRUE},
        {"an element of odd size before the stream lists",
         AviBuilder::chunkBytes("JUNK", "odd") + strl("vids", pictureFormat(640, 480)),
         {"00dc"},
         {"vids"},
         "00dc",
         "",
         TRUE},
    };
    kcvtest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray file = aviOf(c.streams, c.ids);
        const avi::StreamTable table = avi::readStreamTable(file.constData() + 12, file.size() - 12);
        EXPECT_EQ(typesOf(table), c.types);
        EXPECT_EQ(table.declaresVideo(), c.types.contains("vids"));
        EXPECT_EQ(table.suggestedBufferSize, 8192);
        EXPECT_EQ(table.width, 320);
        EXPECT_EQ(table.height, 240);
        for (qsizetype i = 0; i < c.videoIds.size(); i += 4)
            EXPECT_TRUE(table.isVideoChunk(c.videoIds.constData() + i)) << c.videoIds.mid(i, 4).toStdString();
        for (qsizetype i = 0; i < c.otherIds.size(); i += 4)
            EXPECT_FALSE(table.isVideoChunk(c.otherIds.constData() + i))
                << c.otherIds.mid(i, 4).toStdString();
        EXPECT_EQ(IsAviFile(dir.write("offer.avi", file)), c.whole);
    }
    // The sizes the repair weighs a chunk by: the picture (its height without sign) or the byte rate,
    // and the strh's buffer size where the strh holds it.
    const QByteArray both =
        aviOf(strl("vids", pictureFormat(640, -480)) + strl("auds", soundFormat(16000)), {});
    const avi::StreamTable table = avi::readStreamTable(both.constData() + 12, both.size() - 12);
    ASSERT_EQ(table.streams.size(), 2);
    EXPECT_EQ(table.streams[0].width, 640);
    EXPECT_EQ(table.streams[0].height, 480);
    EXPECT_EQ(table.streams[0].suggestedBufferSize, 4096);
    EXPECT_EQ(table.streams[1].bytesPerSecond, 16000);
    const QByteArray shortStrh = aviOf(strl("vids", {}, 8), {});
    EXPECT_EQ(avi::readStreamTable(shortStrh.constData() + 12, shortStrh.size() - 12)
                  .streams[0]
                  .suggestedBufferSize,
              0);
}

// One garbled tag of the header list loses no stream: a list that holds a strh is a stream list
// whatever its type reads, and an element whose LIST tag was garbled is one where avih's stream count
// says a stream is missing. The check before play reads the same table, so an index that lists the
// stream's chunks stays whole.
TEST(AviChunks, AGarbledTagInTheHeaderListLosesNoStream)
{
    AviBuilder builder;
    builder.video("XVID").audio().chunk("00dc", QByteArray(30, 'v')).chunk("01wb", QByteArray(16, 's'));
    builder.chunk("00dc", QByteArray(30, 'w'));
    const QByteArray intact = builder.build();
    const qint64 firstList = intact.indexOf("strl") - 8;
    const qint64 secondList = intact.indexOf("strl", firstList + 12) - 8;
    const qint64 avihStreams = intact.indexOf("avih") + 8 + 24;
    ASSERT_GT(firstList, 0);
    ASSERT_GT(secondList, firstList);
    ASSERT_EQ(kcvtest::readLe32(intact, avihStreams), 2u);
    const auto garbled = [&](std::initializer_list<std::pair<qint64, QByteArray>> at) {
        QByteArray file = intact;
        for (const auto& [offset, bytes] : at)
            file.replace(offset, bytes.size(), bytes);
        return file;
    };
    const QList<QByteArray> both = {"vids", "auds"};
    const struct {
        const char* what;
        QByteArray file;
        QList<QByteArray> types;
        BOOL whole;
    } cases[] = {
        {"intact", intact, both, TRUE},
        {"the sound list's type", garbled({{secondList + 8, "s\x9brl"}}), both, TRUE},
        {"the video list's type", garbled({{firstList + 8, QByteArray("\0\0\0\0", 4)}}), both, TRUE},
        {"the sound list's LIST tag", garbled({{secondList, "LI\xd3T"}}), both, TRUE},
        // Without avih's word an element that is no list names no stream: the index then lists a
        // chunk of a stream the header does not declare.
        {"the sound list's LIST tag, avih counting one stream",
         garbled({{secondList, "LI\xd3T"}, {avihStreams, AviBuilder::le32(1)}}),
         {"vids"},
         FALSE},
    };
    kcvtest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const avi::StreamTable table = avi::readStreamTable(c.file.constData() + 12, c.file.size() - 12);
        EXPECT_EQ(typesOf(table), c.types);
        EXPECT_TRUE(table.isVideoChunk("00dc"));
        EXPECT_EQ(table.declares(1), c.types.size() == 2);
        EXPECT_FALSE(table.isVideoChunk("01wb"));
        EXPECT_EQ(IsAviFile(dir.write("garbled.avi", c.file)), c.whole);
    }
}
