#include "telemetry/DivFixppCore.h"

#include "common/FileFunctions.h"
#include "platform/RandomAccessFile.h"
#include "telemetry/BlockCopy.h"
#include "telemetry/DivFixppRiff.h"
#include "telemetry/FrameProbe.h"
#include "telemetry/SourceWindow.h"
#include "telemetry/TargetWriter.h"

#include <QtCore/QFile>
#include <QtCore/QtEndian>

#include <fcntl.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace divfixpp;

namespace {

constexpr std::int64_t kWriteBlock = 512 << 10;

// 1 for a RIFF AVI, 2 for Matroska, 0 for anything else or a file that cannot be read.
int containerOf(RandomAccessFile& file)
{
    char head[16] = {};
    if (file.readAt(0, head, sizeof head) < 0)
        return 0;
    if (std::memcmp(head + 8, "AVI LIST", 8) == 0)
        return 1;
    if (qFromLittleEndian<quint32>(head) == 0xA3DF451Au)
        return 2;
    return 0;
}

}  // namespace

CDivFixppCore::CDivFixppCore()
    : m_pSource(std::make_unique<RandomAccessFile>()),
      m_pTarget(std::make_unique<RandomAccessFile>()),
      m_pump([](std::int64_t, std::int64_t) { PumpMessages(); })
{
}

CDivFixppCore::~CDivFixppCore() = default;

void CDivFixppCore::FreeDeleter::operator()(char* p) const
{
    std::free(p);
}

char* CDivFixppCore::buffer()
{
    if (!m_pBuffer)
        m_pBuffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
    return m_pBuffer.get();
}

void CDivFixppCore::pump(bool now)
{
    const auto t = std::chrono::steady_clock::now();
    if (!now && t - m_lastPump < kPumpInterval)
        return;
    m_lastPump = t;
    if (m_pump)
        m_pump(m_inPos, m_at.fileLength);
}

int CDivFixppCore::DetectContainer(const QString& path)
{
    RandomAccessFile file;
    return file.open(path, RandomAccessFile::ReadOnly) ? containerOf(file) : 0;
}

BOOL CDivFixppCore::Fix(const QString& sourcePath, const QString& targetPath, BOOL separateTarget,
                        BOOL cutDamaged, BOOL checkOnly, BOOL keyframeResync)
{
    if (!startRepair(separateTarget, cutDamaged, checkOnly, keyframeResync))
        return FALSE;
    m_targetPath = targetPath;
    if (!m_pSource->open(sourcePath, RandomAccessFile::ReadOnly) || !sourceIsAvi())
        return FALSE;
    pump();
    if (!openTarget(targetPath)) {
        m_pSource->close();
        return FALSE;
    }
    bool ok = run();
    // What a failed repair wrote goes, but only while its name still names the file written.
    const bool named = m_pTarget->isNamedIn(AT_FDCWD, targetPath);
    ok = m_pTarget->close() && ok;
    if (!ok && named)
        QFile::remove(targetPath);
    pump(true);
    return ok ? TRUE : FALSE;
}

BOOL CDivFixppCore::Fix(int source, int target, BOOL separateTarget, BOOL cutDamaged, BOOL checkOnly,
                        BOOL keyframeResync)
{
    if (!startRepair(separateTarget, cutDamaged, checkOnly, keyframeResync))
        return FALSE;
    m_targetPath.clear();
    if (!m_pSource->openDescriptor(source) || !sourceIsAvi())
        return FALSE;
    pump();
    // The caller's own new file, written through its descriptor only; never the recording itself.
    if (!m_pTarget->openDescriptor(target) || m_pTarget->isSameFile(*m_pSource) || !m_pTarget->truncate(0)) {
        m_pTarget->close();
        m_pSource->close();
        return FALSE;
    }
    bool ok = run();
    ok = m_pTarget->close() && ok;
    pump(true);
    return ok ? TRUE : FALSE;
}

bool CDivFixppCore::startRepair(BOOL separateTarget, BOOL cutDamaged, BOOL checkOnly, BOOL keyframeResync)
{
    m_inPos = 0;
    m_at = Positions();
    pump(true);
    if (!separateTarget || !cutDamaged || checkOnly || !keyframeResync)
        return false;
    m_separateTarget = separateTarget;
    reset();
    // A repair that fails before its target is opened reports no error of an earlier one's target.
    m_pTarget->clearError();
    return true;
}

bool CDivFixppCore::sourceIsAvi()
{
    // The container is told from the file the repair then reads, not from another opening of its name.
    if (containerOf(*m_pSource) == 1)
        return true;
    m_pSource->close();
    return false;
}

bool CDivFixppCore::run()
{
    if (!m_window)
        m_window = std::make_unique<SourceWindow>(kBufferSize + 64);
    if (!m_blockCopy)
        m_blockCopy = std::make_unique<BlockCopy>(kHeaderView);
    if (!m_writer)
        m_writer = std::make_unique<TargetWriter>(kWriteBlock);
    const bool ok = repair();
    m_pSource->close();
    return ok;
}

void CDivFixppCore::reset()
{
    // Every entry is written whole before it is used, so the index needs no clearing.
    m_indexEntries = 0;
    std::fill(std::begin(m_chunkCount), std::end(m_chunkCount), 0);
    std::fill(std::begin(m_chunkBytes), std::end(m_chunkBytes), 0);
    m_avihPos = m_strhPos[0] = m_strhPos[1] = m_dmlhPos = -1;
    m_strhCount = 0;
    m_dmlhSize = 0;
    m_indexLikeCount = 0;
    m_at = Positions();
    m_end = WalkEnd();
    m_streams = StreamEvidence();
    m_memo = ResyncMemo();
    for (std::unique_ptr<FrameProbe>& probe : m_probes)
        probe.reset();
}

int CDivFixppCore::TargetError() const
{
    return m_pTarget->lastError();
}

bool CDivFixppCore::openTarget(const QString& targetPath)
{
    if (m_pTarget->open(targetPath, RandomAccessFile::CreateNew))
        return true;
    if (m_pTarget->lastError() != EEXIST || !m_pTarget->open(targetPath, RandomAccessFile::ReadWrite))
        return false;
    // Only a plain file other than the recording itself may be replaced by the repair.
    if (m_pTarget->isSameFile(*m_pSource) || !m_pTarget->truncate(0)) {
        m_pTarget->close();
        return false;
    }
    return true;
}

bool CDivFixppCore::repair()
{
    m_at.sourceLength = m_at.fileLength = m_pSource->length();
    if (m_at.sourceLength < 0)
        return false;
    m_pSource->adviseSequential();
    m_window->attach(m_pSource.get(), m_at.sourceLength);
    m_writer->attach(m_pTarget.get());

    if (!startMovi() || !walkMovi() || keptNothing() || !writeIndex())
        return false;
    UpdateHeaders();
    if (m_end.ioFailed)
        return false;
    std::int64_t length = m_outPos;
    if (!copyTrailer(length))
        return false;
    return endFile(length);
}

bool CDivFixppCore::startMovi()
{
    const char* p = m_window->view(4, 188);
    if (!p)
        return false;
    const std::int64_t riffSize = le32(p);
    avi::upperFourCc(p + 184, m_codec);

    std::int64_t pos = 16;
    std::int64_t size = 0;
    if (!findMovi(pos, size))
        return false;

    m_inPos = m_outPos = m_at.lastKeptEnd = m_at.passedEnd = m_at.passedDataFrom = pos;
    m_moviStart = pos - 4;
    const std::int64_t headerLength = std::min<std::int64_t>(m_moviStart - 8, kBufferSize);
    const char* header = m_window->view(0, headerLength);
    if (!header)
        return false;
    readStreamHeaders(header, headerLength);
    // The walk ends where the telemetry blocks begin, so that nothing of them is taken for chunks.
    m_at.trailerFrom = trailerFromRiffSize(riffSize);
    if (m_at.trailerFrom >= 0) {
        m_at.sourceLength = m_at.trailerFrom;
        m_window->attach(m_pSource.get(), m_at.sourceLength);
    }
    m_at.moviEnd = size > 4 && m_moviStart + size <= m_at.sourceLength ? m_moviStart + size : -1;
    m_streams.oldIndexAt = m_at.moviEnd >= 0 ? paddedEnd(m_moviStart - 8, size) : -1;
    if (!copyHeader(pos))
        return false;
    pump();
    return true;
}

bool CDivFixppCore::findMovi(std::int64_t& pos, std::int64_t& size)
{
    // Walk the top-level elements from size field to size field until the movi list.
    // The walk starts at the first element's size field; what the buffer holds from an earlier
    // repair is no tag of this file.
    char tag[4] = {};
    while (!tagIs(tag, "movi")) {
        pos += size;
        if (pos >= m_at.sourceLength)
            return false;
        const char* p = m_window->view(pos, 8);
        if (!p)
            return false;
        size = le32(p);
        std::memcpy(tag, p + 4, 4);
        if (size < 0)
            return false;
        pos += 8;
        pump();
    }
    return true;
}

bool CDivFixppCore::walkMovi()
{
    m_window->setReadAhead(kHeaderRead);
    // Where the last resynchronisation landed, and how far the walk had passed then.
    std::int64_t landed = -1;
    std::int64_t passedThen = -1;
    while (m_inPos < m_at.sourceLength) {
        if (!ReadChunk() && !m_end.ioFailed && !stopped()) {
            resynchronise();
            // Landing where the last one landed with nothing passed between would stand still for
            // ever: the walk ends with what it kept.
            if (m_inPos <= landed && m_at.passedEnd == passedThen)
                m_end.copyEnded = true;
            landed = m_inPos;
            passedThen = m_at.passedEnd;
        }
        if (m_end.ioFailed)
            return false;
        if (stopped())
            break;
        pump();
    }
    // A walk that stopped short of the end has not looked at what lies behind it (an old index,
    // say): the telemetry blocks may follow there.
    if (m_at.trailerFrom < 0 && m_inPos < m_at.sourceLength) {
        m_at.trailerFrom = searchTrailer(m_at.lastKeptEnd);
        if (m_end.ioFailed)
            return false;
    }
    return true;
}

bool CDivFixppCore::keptNothing()
{
    // Judged by what the output holds: the walk's own view of what was whole can be wrong both ways,
    // and an output without a frame would take the recording's place for nothing.
    for (std::int64_t e = 0; e < m_indexEntries; ++e)
        if (isVideo(m_pIndex.get() + e * 16))
            return false;
    return m_streams.table.declaresVideo() || m_indexEntries == 0;
}
