#pragma once
// The byte-level tests and limits the phases of the AVI repair share (DivFixpp*.cpp): what a chunk id
// looks like, where a stream number sits, how a little-endian field is read and written, and the pace
// of the progress reports. One definition for all phases, so that the walk, the resynchronisation and
// the header fix can never disagree about what counts as a chunk.

#include "common/AviChunks.h"
#include "platform/WinTypes.h"

#include <QtCore/QtEndian>

#include <chrono>
#include <cstdint>
#include <cstring>

namespace divfixpp {

inline constexpr auto kPumpInterval = std::chrono::milliseconds(10);
// The trailer is copied in steps of this many bytes, so that progress is reported meanwhile.
inline constexpr std::int64_t kCopyStep = 8 << 20;
// The chunk-by-chunk walk (behind damage) reads the headers in blocks of this many bytes. A read costs
// the system call more than the copy of a few pages into the window: audio chunks of a few KiB between
// video frames are then passed with one read for a frame and its sound rather than one a chunk.
inline constexpr std::int64_t kHeaderRead = 8 << 10;

// A chunk header, the first data bytes the key-frame test and the frame numbers read, and the next
// header an old index entry would show.
inline constexpr std::int64_t kHeaderView = 64;
// How far before the end of a chunk a cut inside it may have moved the next header, as the walk and
// the resynchronisation both look for it.
inline constexpr std::int64_t kCutReach = 16;

inline std::int32_t le32(const char* p)
{
    return std::int32_t(qFromLittleEndian<quint32>(p));
}

inline void putLe32(char* p, DWORD v)
{
    qToLittleEndian<quint32>(v, p);
}

// What a chunk id is, what may stand at a chunk boundary and a chunk's stream number: the rules the
// check that offers a repair reads the index by (common/AviChunks.h).
using avi::hasStreamNumber;
using avi::isChunkHeader;
using avi::isChunkId;
using avi::streamOf;
using avi::tagIs;

// Where the element after a chunk of size data bytes at start begins: a chunk of an odd size is
// followed by one pad byte, in the source as in the target (the rule the header list is read by too).
inline std::int64_t paddedEnd(std::int64_t start, std::int64_t size)
{
    return avi::paddedEnd(start, size);
}

inline bool codecIs(const char* codec, const char* name)
{
    return std::memcmp(codec, name, 4) == 0;
}

// Probes the window every four bytes, at the offsets [from, to) from from (a multiple of 4) on; each
// probe's byte tells where a chunk id holding it would start. The first offset accept takes, or -1.
// A scan in pieces asks the same offsets in the same order as one over them all.
template <typename Accept>
std::int64_t scanChunkIdsIn(const char* window, std::int64_t from, std::int64_t to, Accept accept)
{
    for (std::int64_t k = from; k < to; k += 4) {
        int back;
        switch (window[k]) {
            case '0':
                if (accept(k))
                    return k;
                back = 1;
                break;
            case '1':
                back = 1;
                break;
            case 'd':
            case 'w':
                back = 2;
                break;
            case 'b':
            case 'c':
                back = 3;
                break;
            default:
                continue;
        }
        if (k > 0 && accept(k - back))
            return k - back;
    }
    return -1;
}

// The same over a whole window of length bytes, its last 16 bytes left to the next window.
template <typename Accept>
std::int64_t scanChunkIds(const char* window, std::int64_t length, Accept accept)
{
    return scanChunkIdsIn(window, 0, length - 16, accept);
}

}  // namespace divfixpp
