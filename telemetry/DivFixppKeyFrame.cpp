/*
 * Decides from a chunk's first data bytes whether it is a key frame, using bit tests chosen by the
 * four-character codec in m_codec, and locates chunk ids in a scan window. For SVQ3 the test
 * carries state in two file-scope variables from call to call, so chunks must be tested in file
 * order, and the stream's first chunk resets that state. IsChunkIdAt adds the video and key-frame
 * tests when only key frames are wanted, and FindChunk scans a window with it.
 */
#include "telemetry/DivFixppCore.h"

#include "platform/StateReset.h"
#include "telemetry/DivFixppRiff.h"

#include <QtCore/QtEndian>

using namespace divfixpp;

namespace {

// The SVQ3 key-frame test carries its state from one chunk to the next for the whole run.
int s_svq3State = 0;
BYTE s_svq3Accumulated = 0;
StateReset svq3Reset([] {
    s_svq3State = 0;
    s_svq3Accumulated = 0;
});

}  // namespace

bool CDivFixppCore::IsKeyFrame(const char* chunk)
{
    // d skips the 8-byte chunk header; v is d's first four bytes read as a little-endian word,
    // which the SVQ3 test uses.
    const auto* d = reinterpret_cast<const BYTE*>(chunk + 8);
    const quint32 v = qFromLittleEndian<quint32>(d);
    const char* c = m_codec;

    if (codecIs(c, "MJPG"))
        return true;
    if (codecIs(c, "DIV3") || codecIs(c, "MP43") || codecIs(c, "MP42"))
        return (d[0] & 0xC1) == 0x01 && (d[1] & 0xF0) == 0x70;
    if (codecIs(c, "DIVX") || codecIs(c, "DX50") || codecIs(c, "XVID"))
        return (d[3] & 0x06) == 0;
    if (codecIs(c, "SVQ1"))
        return (d[3] & 0x01) == 0;
    if (codecIs(c, "SVQ3")) {
        // n is this stream's chunk count. A chunk without a stream number gives 0, so it never
        // takes the reset branch.
        const DWORD n = hasStreamNumber(chunk) ? m_chunkCount[streamOf(chunk)] : 0;
        constexpr quint32 bit27 = 1u << 27, bit28 = 1u << 28;
        // The stream's first chunk resets the state and records which of bits 27 and 28 it
        // carries, with bit 27 winning when both are set. That chunk is always a key frame.
        if (n == 1) {
            s_svq3Accumulated = 0;
            s_svq3State = 0;
            if (v & bit28)
                s_svq3State = 2;
            if (v & bit27)
                s_svq3State = 1;
            return true;
        }
        // In state 2 a frame is key when bit 27 is clear, in other states when bit 28 is clear. A
        // first byte of 0x61 is always key and fixes the state if it is still 0.
        if ((d[4] & 0x41) == 0x41 && (d[0] & 0x41) == 0x41) {
            if (d[0] != 0x61)
                return s_svq3State == 2 ? !(v & bit27) : !(v & bit28);
            if (s_svq3State == 0)
                s_svq3State = (v & bit28) ? 2 : (v & bit27) ? 1 : 0;
            return true;
        }
        // Other chunks add their fifth byte's bits to the accumulator. At the sixteenth chunk, any
        // of the top five bits seen selects state 1, and none selects state 2.
        s_svq3Accumulated |= d[4];
        if (n == 16)
            s_svq3State = (s_svq3Accumulated & 0xF8) ? 1 : 2;
        return false;
    }
    static const char* const vp[] = {"VP30", "VP31", "VP32", "VP40", "VP50", "VP60", "VP61", "VP62"};
    for (const char* name : vp)
        if (codecIs(c, name))
            return (d[0] & 0x80) == 0;
    if (codecIs(c, "H264") || codecIs(c, "AVC1")) {
        // Example: d[3] = 0x01 and d[4] = 0x67 give 0x67 & 0x1F = 7, a key frame. When d[3] lacks
        // bit 0, d[2] is checked instead, one byte earlier.
        if (d[3] & 0x01)
            return (d[4] & 0x1F) == 7;
        if (d[2] & 0x01)
            return (d[3] & 0x1F) == 7;
        return false;
    }
    if (codecIs(c, "WMV1"))
        return (d[0] & 0x40) == 0;
    if (codecIs(c, "WMV2"))
        return (d[0] & 0x80) == 0;
    if (codecIs(c, "WMV3"))
        return (d[0] & 0x20) == 0;
    // A codec not listed above gets the same test as DIVX, DX50 and XVID.
    return (d[3] & 0x06) == 0;
}

bool CDivFixppCore::IsChunkIdAt(const char* p, bool keyframeOnly)
{
    if (!hasStreamNumber(p))
        return false;
    // A key frame of a stream the header list calls video ("db" frames are uncompressed, each a key
    // frame); a stream it does not name goes by the chunk id's "dc" or "db".
    if (keyframeOnly)
        return isChunkId(p) && p[2] == 'd' && isVideo(p) && isKeyFrameChunk(p);
    return isChunkId(p);
}

std::int64_t CDivFixppCore::FindChunk(const char* window, std::int64_t length, bool keyframeOnly)
{
    // Returns the offset in window of the first accepted chunk id, or -1 if there is none.
    return scanChunkIds(window, length,
                        [&](std::int64_t at) { return IsChunkIdAt(window + at, keyframeOnly); });
}
