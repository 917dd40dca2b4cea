#include "common/AviChunks.h"

#include "support/AviBuilder.h"
#include "support/AviCheck.h"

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

// Stream n is the n-th stream list, whatever its chunks are called, read from the header list's
// content or from the file's elements alike.
TEST(AviChunks, StreamTypesFollowTheStreamLists)
{
    AviBuilder builder;
    builder.video("DIB ").audio().chunk("00db", QByteArray(40, 'v'));
    const QByteArray file = builder.build();
    const qint64 hdrl = file.indexOf("hdrl");
    ASSERT_GT(hdrl, 0);
    const qint64 hdrlSize = kcvtest::readLe32(file, hdrl - 4);
    const QList<QByteArray> both = {"vids", "auds"};
    EXPECT_EQ(avi::streamTypes(file.constData() + 12, file.size() - 12), both);
    EXPECT_EQ(avi::streamTypes(file.constData() + hdrl + 4, hdrlSize - 4), both);
    // Cut inside the second stream list: the first is whole, the second's strh is not there.
    const qint64 secondStrh = file.indexOf("strh", file.indexOf("strh") + 4);
    EXPECT_EQ(avi::streamTypes(file.constData() + 12, secondStrh - 12), (QList<QByteArray>{"vids", ""}));

    // A stream list without strh keeps its place; a strh outside a stream list names no stream.
    const QByteArray lists =
        AviBuilder::chunkBytes("strh", "vids" + QByteArray(52, '\0')) +
        AviBuilder::listBytes("strl", AviBuilder::chunkBytes("strf", QByteArray(40, '\0'))) +
        AviBuilder::listBytes("strl", AviBuilder::chunkBytes("strh", "vids" + QByteArray(52, '\0')));
    const QList<QByteArray> types = avi::streamTypes(lists.constData(), lists.size());
    EXPECT_EQ(types, (QList<QByteArray>{"", "vids"}));
    EXPECT_FALSE(avi::isVideoStream(types, 0));
    EXPECT_TRUE(avi::isVideoStream(types, 1));
    EXPECT_FALSE(avi::isVideoStream(types, 2));
    EXPECT_FALSE(avi::isVideoStream(types, -1));
}
