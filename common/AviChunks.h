#pragma once
// What a chunk of an AVI file's movi list is, in one place for every reader of it: the AVI repair
// (telemetry/DivFixpp*.cpp) and the check that offers it (common/WholeAviIndex.h). A chunk id is two
// ASCII digits, its stream's number, and "dc", "db" (video) or "wb" (sound); which streams are video is
// what the header list says (strh "vids"), whatever the two letters of their chunks. The byte tests
// are inline: the repair calls them for every probe of a search.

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

// Anything a movi list may hold at a chunk boundary: a chunk, a list ("rec "), the old index that
// closes it, JUNK, or an OpenDML standard index ("ix##", told by its first two letters).
inline bool isChunkHeader(const char* p)
{
    return isChunkId(p) || tagIs(p, "LIST") || tagIs(p, "idx1") || tagIs(p, "JUNK") ||
           (p[0] == 'i' && p[1] == 'x');
}

// The type of each stream the header list declares, in stream order: the strh fccType ("vids",
// "auds", "txts"...) of the n-th strl list, empty where that list has none. header holds the header
// list's content, or the file's elements from the first behind "AVI " on, where the walk finds the
// header list; elements cut by its end are read as far as they go.
QList<QByteArray> streamTypes(const char* header, qint64 length);

// Whether the header list declares stream as video (strh "vids").
inline bool isVideoStream(const QList<QByteArray>& types, int stream)
{
    return stream >= 0 && stream < types.size() && types[stream] == "vids";
}

}  // namespace avi
