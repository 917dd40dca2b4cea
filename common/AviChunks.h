#pragma once
// What a chunk of an AVI file's movi list is and what its header list says of the streams, in one place
// for every reader of them: the AVI repair (telemetry/DivFixpp*.cpp) and the check that offers it
// (common/WholeAviIndex.h). A chunk id is two ASCII digits, its stream's number, and "dc", "db"
// (video) or "wb" (sound); which streams are video is what the header list says (strh "vids"),
// whatever the two letters of their chunks, and only a stream it does not name is told by them. Both
// read the header list through readStreamTable and step from element to element by paddedEnd, so
// that they cannot disagree about either. The byte tests are inline: the repair calls them for every
// probe of a search.

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <cstring>

namespace avi {

inline bool tagIs(const char* p, const char* tag)
{
    return std::memcmp(p, tag, 4) == 0;
}

// Two ASCII digits: the stream number that starts a chunk id or an index entry.
inline bool hasStreamNumber(const char* p)
{
    return p[0] >= '0' && p[0] <= '9' && p[1] >= '0' && p[1] <= '9';
}

// The stream number of a chunk id (hasStreamNumber holds), 0 to 99.
inline int streamOf(const char* p)
{
    return (p[0] - '0') * 10 + (p[1] - '0');
}

// A chunk of a stream: "##dc", "##db" or "##wb". Other kinds (palette changes, text) are no chunks.
inline bool isChunkId(const char* p)
{
    return hasStreamNumber(p) &&
           ((p[2] == 'd' && (p[3] == 'c' || p[3] == 'b')) || (p[2] == 'w' && p[3] == 'b'));
}

// A four-character code in capitals (stream handlers and compression codes are written in either).
inline void upperFourCc(const char* code, char* upper)
{
    for (int i = 0; i < 4; ++i)
        upper[i] = (code[i] >= 'a' && code[i] <= 'z') ? char(code[i] - 'a' + 'A') : code[i];
}

// Anything a movi list may hold at a chunk boundary: a chunk, a list ("rec "), the old index that
// closes it, JUNK, or an OpenDML standard index ("ix##", told by its first two letters).
inline bool isChunkHeader(const char* p)
{
    return isChunkId(p) || tagIs(p, "LIST") || tagIs(p, "idx1") || tagIs(p, "JUNK") ||
           (p[0] == 'i' && p[1] == 'x');
}

// Where the element behind one of size data bytes at start begins: an element of an odd size is
// followed by one pad byte (in a movi list as in the header list).
inline qint64 paddedEnd(qint64 start, qint64 size)
{
    return start + 8 + size + (size & 1);
}

// What the header list says of one stream: its stream list's (strl) first strh and strf.
struct StreamHeader {
    // The strh fccType ("vids", "auds", "txts"...), empty where the stream list has no strh.
    QByteArray type;
    // The strh's dwSuggestedBufferSize; 0 where the strh is too short to hold it.
    qint64 suggestedBufferSize = 0;
    // The strh's dwScale and dwRate: a frame or block lasts scale / rate seconds; 0 where cut.
    qint64 scale = 0;
    qint64 rate = 0;
    // A video stream's picture (its strf's BITMAPINFOHEADER; the height without its sign), 0 without.
    qint64 width = 0;
    qint64 height = 0;
    // A video stream's strf whole: its BITMAPINFOHEADER and, behind it, the codec's own set-up.
    QByteArray format;
    // A sound stream's nAvgBytesPerSec (its strf's WAVEFORMATEX), 0 without.
    qint64 bytesPerSecond = 0;

    bool isVideo() const { return type == "vids"; }
};

// The streams the header list declares, in stream order (the n-th stream list's chunks are those of
// stream n), with what its avih says of the file.
struct StreamTable {
    qint64 suggestedBufferSize = 0;
    qint64 width = 0;
    qint64 height = 0;
    QList<StreamHeader> streams;

    // Whether the header list names stream (with a stream list of its own, a strh in it or not).
    bool declares(int stream) const { return stream >= 0 && stream < streams.size(); }
    // Whether it declares stream as video (strh "vids").
    bool isVideoStream(int stream) const { return declares(stream) && streams[stream].isVideo(); }
    bool declaresVideo() const;
    // Whether the chunk id (hasStreamNumber holds) is video: what the header list says of its stream,
    // and only for a stream it does not name, the id's "dc" or "db".
    bool isVideoChunk(const char* id) const
    {
        const int stream = streamOf(id);
        return declares(stream) ? streams[stream].isVideo() : id[2] == 'd';
    }
};

// Reads the header list once for every reader of it. header holds the header list's content, or the
// file's elements from the first behind "AVI " on, where the walk finds the header list; elements cut
// by its end are read as far as they go, and a field they cut stays 0. Only the header list and its
// stream lists are entered. One garbled tag loses no stream: a list of the header list is a stream
// list by its type "strl" or by the strh it holds, whatever its type reads, and an element whose LIST
// tag was garbled, its content beginning with a strh, is one where avih counts a stream more.
StreamTable readStreamTable(const char* header, qint64 length);

}  // namespace avi
