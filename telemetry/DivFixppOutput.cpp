#include "telemetry/DivFixppCore.h"

#include "platform/RandomAccessFile.h"
#include "telemetry/DivFixppRiff.h"
#include "telemetry/PipeCopy.h"
#include "telemetry/SourceWindow.h"
#include "telemetry/TargetWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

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

bool CDivFixppCore::addRun(std::int64_t from, std::int64_t to, std::int64_t size)
{
    if (m_runSize > 0 && m_runSize < kMaxRun) {
        const std::int64_t gap = from - (m_runFrom + m_runSize);
        // A pad byte between chunks is kept in the run only when it already reads as the zero the
        // target holds there.
        if (gap == to - (m_runTo + m_runSize) && (gap == 0 || gap == 1)) {
            const char* pad = gap == 1 ? m_window->view(from - 1, 1) : nullptr;
            if (gap == 0 || (pad && *pad == 0)) {
                m_runSize += gap + size;
                return true;
            }
        }
    }
    if (!flushRun())
        return false;
    m_runFrom = from;
    m_runTo = to;
    m_runSize = size;
    return true;
}

bool CDivFixppCore::flushRun()
{
    if (m_runSize == 0)
        return true;
    // What the writer holds back lies before the run and goes out first.
    const bool ok = m_writer->flush() && copyRange(*m_pSource, m_runFrom, m_runTo, m_runSize);
    m_runSize = 0;
    return ok;
}

bool CDivFixppCore::copyRange(RandomAccessFile& source, std::int64_t from, std::int64_t to, std::int64_t size)
{
    // A run whose bytes keep their place within the page goes through the kernel's copy, as a copy of
    // a whole file does. One that lands at another place (a header left out before it) goes through a
    // pipe (PipeCopy): there the kernel's copy writes each source page into two pages of the target,
    // in pieces that miss the target's large boundaries, and the target then also took a fifth longer
    // to flush. Where neither works it is read and written in pieces small enough to stay in the
    // processor's cache between the read and the write, which end on the target's boundaries of their
    // size, so that the target is filled in large blocks as a whole-file copy fills it.
    const bool samePlaceInPage = (from - to) % SourceWindow::kPage == 0;
    if (m_kernelCopyWorks && !samePlaceInPage) {
        switch (m_pipeCopy->copy(source, *m_pTarget, from, to, size)) {
            case PipeCopy::Result::Copied:
                return true;
            case PipeCopy::Result::Failed:
                return false;
            case PipeCopy::Result::Unsupported:
                break;
        }
    }
    if (m_kernelCopyWorks && samePlaceInPage) {
        const std::int64_t n = source.copyTo(*m_pTarget, from, to, size);
        if (n == size)
            return true;
        const int e = source.lastError();
        if (n != -1 || (e != ENOSYS && e != EXDEV && e != EOPNOTSUPP && e != EINVAL))
            return false;
        m_kernelCopyWorks = false;
    }
    char* buf = buffer();
    for (std::int64_t done = 0; done < size;) {
        const std::int64_t n = std::min(kMemoryPiece - (to + done) % kMemoryPiece, size - done);
        if (source.readAt(from + done, buf, n) != n || !m_pTarget->writeAt(to + done, buf, n))
            return false;
        done += n;
    }
    return true;
}

bool CDivFixppCore::writePatch(std::int64_t pos, DWORD value)
{
    char bytes[4];
    putLe32(bytes, value);
    if (!m_pTarget->writeAt(pos, bytes, 4)) {
        m_ioFailed = true;
        return false;
    }
    return true;
}

bool CDivFixppCore::writeIndex()
{
    if (!flushRun() || !m_writer->skipTo(m_outPos))
        return false;
    if (m_outPos & 1)
        ++m_outPos;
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
