#include "telemetry/DivFixppCore.h"

#include "platform/RandomAccessFile.h"
#include "telemetry/BlockCopy.h"
#include "telemetry/DivFixppRiff.h"
#include "telemetry/SourceWindow.h"
#include "telemetry/TelemetryRecords.h"

#include <algorithm>
#include <cstring>

using namespace divfixpp;

std::int64_t CDivFixppCore::trailerFromRiffSize(std::int64_t riffSize)
{
    // As the telemetry loaders find it: "SENS" right behind the RIFF chunk, inside the file and
    // behind the start of movi.
    const std::int64_t at = riffSize + 8;
    char tag[4];
    if (at < m_inPos || at + 4 > m_at.fileLength || m_pSource->readAt(at, tag, 4) != 4 || !tagIs(tag, "SENS"))
        return -1;
    return at;
}

bool CDivFixppCore::isTelemetryAt(const char* window, std::int64_t length, std::int64_t windowPos,
                                  std::int64_t pos)
{
    // Block headers inside the window are read from it, others from the file.
    const auto header = [&](std::int64_t at, char* out) {
        if (at >= windowPos && at + 8 <= windowPos + length) {
            std::memcpy(out, window + (at - windowPos), 8);
            return true;
        }
        return m_pSource->readAt(at, out, 8) == 8;
    };
    char head[8];
    if (!header(pos, head) || !tagIs(head, "SENS"))
        return false;
    const std::int64_t sensors = le32(head + 4);
    if (sensors < 0)
        return false;
    // A camera that lost power may have cut the sensor records short: the loader reads the whole
    // records that are left, and such a block holds whole records by its size.
    if (sensors > m_at.fileLength - (pos + 8))
        return sensors % kSensorSampleBytes == 0 && m_at.fileLength - (pos + 8) >= kSensorSampleBytes;
    // The sensor records may end the file; otherwise the GPS block follows them.
    const std::int64_t gps = pos + 8 + sensors;
    if (m_at.fileLength - gps < 8)
        return true;
    if (!header(gps, head) || !tagIs(head, "GPSI"))
        return false;
    // A camera that lost power may have cut the GPS records short: the tags suffice then.
    return le32(head + 4) >= 0;
}

std::int64_t CDivFixppCore::findTelemetry(const char* window, std::int64_t length, std::int64_t searched,
                                          std::int64_t pos)
{
    // Every fourth byte is probed, as the chunk scan probes: the letter there tells where a tag
    // holding it would begin. The resynchronisation searches all it scans, and a search byte by byte
    // cost it as much as its candidates.
    const auto blocksAt = [&](std::int64_t at) {
        return at >= 0 && at + 4 <= searched && tagIs(window + at, "SENS") &&
               isTelemetryAt(window, length, pos, pos + at);
    };
    for (std::int64_t k = 0; k < searched; k += 4) {
        switch (window[k]) {
            case 'S':
                if (blocksAt(k - 3))
                    return k - 3;
                if (blocksAt(k))
                    return k;
                break;
            case 'E':
                if (blocksAt(k - 1))
                    return k - 1;
                break;
            case 'N':
                if (blocksAt(k - 2))
                    return k - 2;
                break;
            default:
                break;
        }
    }
    return -1;
}

void CDivFixppCore::stopAtTrailer(std::int64_t pos)
{
    m_at.trailerFrom = m_at.sourceLength = m_inPos = pos;
    m_end.copyEnded = true;
}

std::int64_t CDivFixppCore::searchTrailer(std::int64_t from)
{
    while (from < m_at.fileLength) {
        const std::int64_t n = std::min<std::int64_t>(kBufferSize, m_at.fileLength - from);
        const char* window = m_window->view(from, n);
        if (!window) {
            m_end.ioFailed = true;
            return -1;
        }
        const std::int64_t k = findTelemetry(window, n, n, from);
        if (k >= 0)
            return from + k;
        if (from + n >= m_at.fileLength)
            break;
        // A tag across the end of this window is found whole in the next.
        from += n - 3;
        pump();
    }
    return -1;
}

bool CDivFixppCore::copyTrailer(std::int64_t& length)
{
    // What followed the RIFF chunk follows the new one, where the telemetry readers look for it.
    const std::int64_t from = m_at.trailerFrom;
    if (from < 0 || from >= m_at.fileLength)
        return true;
    m_blockCopy->start(m_pSource.get(), m_pTarget.get(), m_at.fileLength, from, from - length);
    for (std::int64_t at = from; at < m_at.fileLength;) {
        at = std::min(at + kCopyStep, m_at.fileLength);
        if (!m_blockCopy->keep(at))
            return false;
        pump();
    }
    if (!m_blockCopy->flush())
        return false;
    length += m_at.fileLength - from;
    return true;
}
