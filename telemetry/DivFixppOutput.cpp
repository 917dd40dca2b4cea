#include "telemetry/DivFixppCore.h"

#include "platform/RandomAccessFile.h"
#include "telemetry/DivFixppRiff.h"
#include "telemetry/SourceWindow.h"
#include "telemetry/TargetWriter.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace divfixpp;

bool CDivFixppCore::copyHeader(std::int64_t length)
{
    for (std::int64_t at = 0; at < length;) {
        const std::int64_t n = std::min<std::int64_t>(kBufferSize, length - at);
        const char* p = m_window->view(at, n);
        if (!p || !m_writer->write(at, p, n))
            return false;
        at += n;
    }
    return true;
}

bool CDivFixppCore::writePatch(std::int64_t pos, DWORD value)
{
    char bytes[4];
    putLe32(bytes, value);
    if (!m_pTarget->writeAt(pos, bytes, 4)) {
        m_end.ioFailed = true;
        return false;
    }
    return true;
}

bool CDivFixppCore::writeIndex()
{
    // The walk left m_outPos behind the last chunk's pad byte: the index starts on an even offset.
    if (!m_writer->skipTo(m_outPos))
        return false;
    const std::int64_t moviSize = m_outPos - m_moviStart;
    const std::int64_t indexBytes = m_indexEntries * 16;
    char head[8];
    std::memcpy(head, "idx1", 4);
    putLe32(head + 4, DWORD(indexBytes));
    if (!m_writer->write(m_outPos, head, 8) ||
        (indexBytes > 0 && !m_writer->write(m_outPos + 8, m_pIndex.get(), indexBytes)) || !m_writer->flush())
        return false;
    m_outPos += 8 + indexBytes;
    if (!writePatch(m_moviStart - 4, DWORD(moviSize)) || !writePatch(4, DWORD(m_outPos - 8)))
        return false;
    pump();
    return true;
}

bool CDivFixppCore::endFile(std::int64_t length)
{
    // The file ends as the camera wrote it wherever a trailer was kept: readers take the parking
    // trigger and the trailer from the last bytes, so the alignment pad is only added without one.
    const bool trailerKept = length > m_outPos;
    const int rest = int(length % 2048);
    if (rest != 0 && !trailerKept) {
        int pad = 2040 - rest;
        if (pad < 0)
            pad += 2048;
        std::vector<char> junk(size_t(8 + pad), 0);
        std::memcpy(junk.data(), "JUNK", 4);
        putLe32(junk.data() + 4, DWORD(pad));
        if (!m_pTarget->writeAt(length, junk.data(), std::int64_t(junk.size())))
            return false;
        length += std::int64_t(junk.size());
    }
    // Nothing written earlier may be left behind the end.
    return m_pTarget->length() <= length || m_pTarget->truncate(length);
}
