#include "telemetry/DivFixppCore.h"

#include "common/FileFunctions.h"
#include "common/ProgramState.h"
#include "platform/RandomAccessFile.h"
#include "telemetry/CopyAhead.h"
#include "telemetry/SourceWindow.h"
#include "telemetry/TargetWriter.h"

#include <QtCore/QFile>
#include <QtCore/QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The SVQ3 key-frame test carries its state from one chunk to the next for the whole run.
int s_svq3State = 0;
BYTE s_svq3Accumulated = 0;
StateReset svq3Reset([] {
    s_svq3State = 0;
    s_svq3Accumulated = 0;
});

constexpr std::int64_t kResyncStep = CDivFixppCore::kBufferSize - 16;
constexpr int kMaxListDepth = 32;
constexpr auto kPumpInterval = std::chrono::milliseconds(10);
// A run is copied once it holds this much, so progress is still reported on a long movi list.
constexpr std::int64_t kMaxRun = 8 << 20;
// A chunk header, the first data bytes the key-frame test reads and the next header an old index
// entry would show.
constexpr std::int64_t kHeaderView = 32;
// Behind a chunk smaller than this the next headers are read a page at a time, behind a larger one
// only the header is read: the payload between is copied by the kernel.
constexpr std::int64_t kSmallChunk = 2048;
constexpr std::int64_t kWriteBlock = 512 << 10;

std::int32_t le32(const char* p)
{
    return std::int32_t(qFromLittleEndian<quint32>(p));
}

void putLe32(char* p, DWORD v)
{
    qToLittleEndian<quint32>(v, p);
}

bool tagIs(const char* p, const char* tag)
{
    return std::memcmp(p, tag, 4) == 0;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isChunkId(const char* p)
{
    return isDigit(p[0]) && isDigit(p[1]) &&
           ((p[2] == 'd' && (p[3] == 'c' || p[3] == 'b')) || (p[2] == 'w' && p[3] == 'b'));
}

// Anything a movi list may hold at a chunk boundary.
bool isChunkHeader(const char* p)
{
    return isChunkId(p) || tagIs(p, "LIST") || tagIs(p, "idx1") || tagIs(p, "JUNK") ||
           (p[0] == 'i' && p[1] == 'x');
}

int streamOf(const char* p)
{
    return (p[0] - '0') * 10 + (p[1] - '0');
}

bool isVideoChunk(const char* p)
{
    return p[2] == 'd' && p[3] == 'c';
}

// Probes the window every four bytes; each probe's byte tells where a chunk id holding it would
// start. The first offset accept takes, or -1.
template <typename Accept>
std::int64_t scanChunkIds(const char* window, std::int64_t length, Accept accept)
{
    for (std::int64_t k = 0; k < length - 16; k += 4) {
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

bool codecIs(const char* codec, const char* name)
{
    return std::memcmp(codec, name, 4) == 0;
}

}  // namespace

CDivFixppCore::CDivFixppCore()
    : m_pSource(std::make_unique<RandomAccessFile>()),
      m_pTarget(std::make_unique<RandomAccessFile>()),
      m_pCopySource(std::make_unique<RandomAccessFile>()),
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
        m_pump(m_inPos, m_fileLength);
}

int CDivFixppCore::DetectContainer(const QString& path)
{
    RandomAccessFile file;
    if (!file.open(path, RandomAccessFile::ReadOnly))
        return 0;
    char* head = buffer();
    std::memset(head, 0, 16);
    if (file.readAt(0, head, 16) < 0)
        return 0;
    if (std::memcmp(head + 8, "AVI LIST", 8) == 0)
        return 1;
    if (qFromLittleEndian<quint32>(head) == 0xA3DF451Au)
        return 2;
    return 0;
}

bool CDivFixppCore::IsKeyFrame(const char* chunk)
{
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
        const DWORD n = isDigit(chunk[0]) && isDigit(chunk[1]) ? m_chunkCount[streamOf(chunk)] : 0;
        constexpr quint32 bit27 = 1u << 27, bit28 = 1u << 28;
        if (n == 1) {
            s_svq3Accumulated = 0;
            s_svq3State = 0;
            if (v & bit28)
                s_svq3State = 2;
            if (v & bit27)
                s_svq3State = 1;
            return true;
        }
        if ((d[4] & 0x41) == 0x41 && (d[0] & 0x41) == 0x41) {
            if (d[0] != 0x61)
                return s_svq3State == 2 ? !(v & bit27) : !(v & bit28);
            if (s_svq3State == 0)
                s_svq3State = (v & bit28) ? 2 : (v & bit27) ? 1 : 0;
            return true;
        }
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
    return (d[3] & 0x06) == 0;
}

bool CDivFixppCore::IsChunkIdAt(const char* p, bool keyframeOnly)
{
    if (!isDigit(p[0]) || !isDigit(p[1]))
        return false;
    if (keyframeOnly)
        return (p[2] == 'd' && p[3] == 'c' && IsKeyFrame(p)) || (p[2] == 'd' && p[3] == 'b');
    return isChunkId(p);
}

std::int64_t CDivFixppCore::FindChunk(const char* window, std::int64_t length, bool keyframeOnly)
{
    return scanChunkIds(window, length,
                        [&](std::int64_t at) { return IsChunkIdAt(window + at, keyframeOnly); });
}

BOOL CDivFixppCore::Fix(const QString& sourcePath, const QString& targetPath, BOOL separateTarget,
                        BOOL cutDamaged, BOOL checkOnly, BOOL keyframeResync)
{
    m_inPos = 0;
    m_sourceLength = m_fileLength = 0;
    pump(true);
    if (!separateTarget || !cutDamaged || checkOnly || !keyframeResync)
        return FALSE;

    m_targetPath = targetPath;
    m_separateTarget = separateTarget;
    // Every entry is written whole before it is used, so the index needs no clearing.
    m_indexEntries = 0;
    std::fill(std::begin(m_chunkCount), std::end(m_chunkCount), 0);
    std::fill(std::begin(m_chunkBytes), std::end(m_chunkBytes), 0);
    m_avihPos = m_strhPos[0] = m_strhPos[1] = m_dmlhPos = -1;
    m_strhCount = 0;
    m_dmlhSize = 0;
    m_indexLikeCount = 0;
    m_indexFull = m_ioFailed = m_headerWalkFailed = m_copyEnded = false;
    m_trailerFrom = -1;
    std::fill(std::begin(m_awaitKeyFrame), std::end(m_awaitKeyFrame), false);
    m_oldIndex.clear();
    m_oldIndexAt = -1;
    m_oldIndexRead = false;
    m_kernelCopyWorks = m_inKernelCopy;
    m_runSize = 0;

    if (DetectContainer(sourcePath) != 1)
        return FALSE;
    pump();
    if (!m_pSource->open(sourcePath, RandomAccessFile::ReadOnly))
        return FALSE;
    if (!openTarget(targetPath)) {
        m_pSource->close();
        return FALSE;
    }
    // The copy ahead of the walk reads through a file of its own, so that its read-ahead follows its
    // own front; without one it runs on this thread.
    m_copyAheadThreaded =
        m_pCopySource->open(sourcePath, RandomAccessFile::ReadOnly) && m_pCopySource->isSameFile(*m_pSource);
    if (m_copyAheadThreaded)
        m_pCopySource->adviseSequential();

    if (!m_window)
        m_window = std::make_unique<SourceWindow>(kBufferSize + 64);
    if (!m_writer)
        m_writer = std::make_unique<TargetWriter>(kWriteBlock);
    bool ok = repair();
    m_pCopySource->close();
    m_pSource->close();
    ok = m_pTarget->close() && ok;
    if (!ok)
        QFile::remove(targetPath);
    pump(true);
    return ok ? TRUE : FALSE;
}

int CDivFixppCore::TargetError() const
{
    // A copy inside the kernel reports a full target through the source's file.
    if (m_pTarget->lastError())
        return m_pTarget->lastError();
    return m_pSource->lastError() ? m_pSource->lastError() : m_pCopySource->lastError();
}

bool CDivFixppCore::openTarget(const QString& targetPath)
{
    if (m_pTarget->open(targetPath, RandomAccessFile::CreateNew))
        return true;
    if (m_pTarget->lastError() != EEXIST || !m_pTarget->open(targetPath, RandomAccessFile::ReadWrite))
        return false;
    // Only a plain file other than the recording itself may be replaced by the repair.
    if (!m_pTarget->isRegularFile() || m_pTarget->isSameFile(*m_pSource) || !m_pTarget->truncate(0)) {
        m_pTarget->close();
        return false;
    }
    return true;
}

bool CDivFixppCore::repair()
{
    m_sourceLength = m_fileLength = m_pSource->length();
    if (m_sourceLength < 0)
        return false;
    m_pSource->adviseSequential();
    m_window->attach(m_pSource.get(), m_sourceLength);
    m_writer->attach(m_pTarget.get());

    const char* p = m_window->view(4, 188);
    if (!p)
        return false;
    const std::int64_t riffSize = le32(p);
    for (int i = 0; i < 4; ++i)
        m_codec[i] = (p[184 + i] >= 'a' && p[184 + i] <= 'z') ? char(p[184 + i] - 'a' + 'A') : p[184 + i];

    // Walk the top-level elements from size field to size field until the movi list.
    std::int64_t pos = 16;
    std::int64_t size = 0;
    char tag[4];
    std::memcpy(tag, buffer(), 4);
    while (!tagIs(tag, "movi")) {
        pos += size;
        if (pos >= m_sourceLength)
            return false;
        p = m_window->view(pos, 8);
        if (!p)
            return false;
        size = le32(p);
        std::memcpy(tag, p + 4, 4);
        if (size < 0)
            return false;
        pos += 8;
        pump();
    }

    m_inPos = m_outPos = m_lastKeptEnd = pos;
    m_moviStart = pos - 4;
    // The walk ends where the telemetry blocks begin, so that nothing of them is taken for chunks.
    m_trailerFrom = trailerFromRiffSize(riffSize);
    if (m_trailerFrom >= 0) {
        m_sourceLength = m_trailerFrom;
        m_window->attach(m_pSource.get(), m_sourceLength);
    }
    m_moviEnd = size > 4 && m_moviStart + size <= m_sourceLength ? m_moviStart + size : -1;
    m_oldIndexAt = m_moviEnd >= 0 ? m_moviEnd + (m_moviEnd & 1) : -1;
    if (!copyHeader(pos))
        return false;
    pump();

    while (m_inPos < m_sourceLength) {
        if (m_inPos & 1) {
            ++m_inPos;
            ++m_outPos;
        }
        if (!copyIntactChunks())
            return false;
        if (m_inPos >= m_sourceLength)
            break;
        if (!ReadChunk() && !m_ioFailed && m_indexLikeCount == 0 && !m_indexFull && !m_copyEnded)
            resynchronise();
        if (m_ioFailed)
            return false;
        if (m_indexLikeCount > 0 || m_indexFull || m_copyEnded)
            break;
        pump();
    }
    // A walk that stopped short of the end has not looked at what lies behind it (an old index,
    // say): the telemetry blocks may follow there.
    if (m_trailerFrom < 0 && m_inPos < m_sourceLength) {
        m_trailerFrom = searchTrailer(m_lastKeptEnd);
        if (m_ioFailed)
            return false;
    }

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

    UpdateHeaders();
    if (m_ioFailed)
        return false;

    // What followed the RIFF chunk follows the new one, where the telemetry readers look for it.
    std::int64_t length = m_outPos;
    for (std::int64_t from = m_trailerFrom; from >= 0 && from < m_fileLength;) {
        const std::int64_t n = std::min(kMaxRun, m_fileLength - from);
        if (!copyRange(*m_pSource, from, length, n))
            return false;
        from += n;
        length += n;
        pump();
    }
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
    // Nothing copied ahead of the walk may be left behind the end.
    return m_pTarget->length() <= length || m_pTarget->truncate(length);
}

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

std::int64_t CDivFixppCore::trailerFromRiffSize(std::int64_t riffSize)
{
    // As the telemetry loaders find it: "SENS" right behind the RIFF chunk, inside the file and
    // behind the start of movi.
    const std::int64_t at = riffSize + 8;
    char tag[4];
    if (at < m_inPos || at + 4 > m_fileLength || m_pSource->readAt(at, tag, 4) != 4 || !tagIs(tag, "SENS"))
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
    if (sensors < 0 || sensors > m_fileLength - (pos + 8))
        return false;
    // The sensor records may end the file; otherwise the GPS block follows them.
    const std::int64_t gps = pos + 8 + sensors;
    if (m_fileLength - gps < 8)
        return true;
    if (!header(gps, head) || !tagIs(head, "GPSI"))
        return false;
    // A camera that lost power may have cut the GPS records short: the tags suffice then.
    return le32(head + 4) >= 0;
}

std::int64_t CDivFixppCore::findTelemetry(const char* window, std::int64_t length, std::int64_t searched,
                                          std::int64_t pos)
{
    for (std::int64_t k = 0; k + 4 <= searched;) {
        const void* hit = memmem(window + k, size_t(searched - k), "SENS", 4);
        if (!hit)
            return -1;
        k = static_cast<const char*>(hit) - window;
        if (isTelemetryAt(window, length, pos, pos + k))
            return k;
        ++k;
    }
    return -1;
}

void CDivFixppCore::stopAtTrailer(std::int64_t pos)
{
    m_trailerFrom = m_sourceLength = m_inPos = pos;
    m_copyEnded = true;
}

std::int64_t CDivFixppCore::searchTrailer(std::int64_t from)
{
    while (from < m_fileLength) {
        const std::int64_t n = std::min<std::int64_t>(kBufferSize, m_fileLength - from);
        const char* window = m_window->view(from, n);
        if (!window) {
            m_ioFailed = true;
            return -1;
        }
        const std::int64_t k = findTelemetry(window, n, n, from);
        if (k >= 0)
            return from + k;
        if (from + n >= m_fileLength)
            break;
        // A tag across the end of this window is found whole in the next.
        from += n - 3;
        pump();
    }
    return -1;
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
    if (m_kernelCopyWorks) {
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
        const std::int64_t n = std::min<std::int64_t>(kBufferSize, size - done);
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

void CDivFixppCore::resynchronise()
{
    const std::int64_t lostFrom = m_lastKeptEnd;
    while (m_inPos < m_sourceLength) {
        const std::int64_t n = std::min<std::int64_t>(kBufferSize, m_sourceLength - m_inPos);
        const char* window = m_window->view(m_inPos, n);
        if (!window) {
            m_ioFailed = true;
            return;
        }
        const std::int64_t windowPos = m_inPos;
        // The walk goes on at the next key frame, or before it at a chunk that decodes without what
        // was lost: audio, and video frames whose stream lost nothing since its last key frame.
        const std::int64_t k = scanChunkIds(window, n, [&](std::int64_t at) {
            const char* p = window + at;
            if (IsChunkIdAt(p, true))
                return true;
            if (!isChunkId(p) || (isVideoChunk(p) && (m_awaitKeyFrame[streamOf(p)] ||
                                                      lostVideo(lostFrom, windowPos + at, streamOf(p)))))
                return false;
            return isWholeChunkAt(window, n, windowPos, at);
        });
        // Telemetry blocks before the next key frame end the walk: what lies behind them is no movi.
        if (m_trailerFrom < 0) {
            const std::int64_t t = findTelemetry(window, n, k >= 0 ? k + 3 : n, m_inPos);
            if (t >= 0) {
                stopAtTrailer(m_inPos + t);
                return;
            }
        }
        if (k >= 0) {
            m_inPos += k;
            markLostVideo(lostFrom, m_inPos);
            return;
        }
        m_inPos += kResyncStep;
        pump();
    }
}

bool CDivFixppCore::isWholeChunkAt(const char* window, std::int64_t length, std::int64_t windowPos,
                                   std::int64_t at)
{
    const std::int64_t size = le32(window + at + 4);
    const std::int64_t pos = windowPos + at;
    if (size < 0 || size + 8 > kBufferSize || pos + 8 + size > m_sourceLength)
        return false;
    const std::int64_t next = pos + 8 + size + (size & 1);
    if (next >= m_sourceLength)
        return true;
    char head[4];
    if (next + 4 <= windowPos + length)
        std::memcpy(head, window + (next - windowPos), 4);
    else if (next + 4 > m_sourceLength || m_pSource->readAt(next, head, 4) != 4)
        return false;
    return isChunkHeader(head);
}

void CDivFixppCore::readOldIndex()
{
    m_oldIndexRead = true;
    char head[8];
    if (m_oldIndexAt < 0 || m_pSource->readAt(m_oldIndexAt, head, 8) != 8 || !tagIs(head, "idx1"))
        return;
    const std::int64_t bytes = le32(head + 4);
    if (bytes <= 0 || bytes % 16 != 0 || bytes > kIndexSize || m_oldIndexAt + 8 + bytes > m_fileLength)
        return;
    std::vector<char> raw(size_t(bytes), 0);
    if (m_pSource->readAt(m_oldIndexAt + 8, raw.data(), bytes) != bytes)
        return;
    const std::int64_t entries = bytes / 16;
    const auto offsetOf = [&](std::int64_t e) {
        return std::int64_t(quint32(le32(raw.data() + e * 16 + 8)));
    };
    // Offsets count from the movi FourCC or from the start of the file: the first entries whose
    // chunk is still in place say which.
    std::int64_t base = -1;
    for (std::int64_t e = 0; e < std::min<std::int64_t>(entries, 64) && base < 0; ++e) {
        for (const std::int64_t from : {m_moviStart, std::int64_t(0)}) {
            char id[4];
            const std::int64_t at = from + offsetOf(e);
            if (isChunkId(raw.data() + e * 16) && at + 4 <= m_fileLength &&
                m_pSource->readAt(at, id, 4) == 4 && std::memcmp(id, raw.data() + e * 16, 4) == 0) {
                base = from;
                break;
            }
        }
    }
    if (base < 0)
        return;
    m_oldIndex.reserve(size_t(entries));
    for (std::int64_t e = 0; e < entries; ++e) {
        const char* entry = raw.data() + e * 16;
        if (isChunkId(entry) && isVideoChunk(entry))
            m_oldIndex.push_back({base + offsetOf(e), streamOf(entry)});
    }
    std::sort(m_oldIndex.begin(), m_oldIndex.end(),
              [](const OldVideoChunk& a, const OldVideoChunk& b) { return a.pos < b.pos; });
}

bool CDivFixppCore::lostVideo(std::int64_t from, std::int64_t to, int stream)
{
    if (!m_oldIndexRead)
        readOldIndex();
    // Without an index that tells what the stretch held, every video stream may have lost a frame.
    if (m_oldIndex.empty())
        return true;
    auto it = std::lower_bound(m_oldIndex.begin(), m_oldIndex.end(), from,
                               [](const OldVideoChunk& c, std::int64_t pos) { return c.pos < pos; });
    for (; it != m_oldIndex.end() && it->pos < to; ++it)
        if (stream < 0 || it->stream == stream)
            return true;
    return false;
}

void CDivFixppCore::markLostVideo(std::int64_t from, std::int64_t to)
{
    if (!lostVideo(from, to, -1))
        return;
    if (m_oldIndex.empty()) {
        std::fill(std::begin(m_awaitKeyFrame), std::end(m_awaitKeyFrame), true);
        return;
    }
    for (int stream = 0; stream < 100; ++stream)
        if (!m_awaitKeyFrame[stream] && lostVideo(from, to, stream))
            m_awaitKeyFrame[stream] = true;
}

bool CDivFixppCore::undecodable(const char* p)
{
    if (!isChunkId(p) || !isVideoChunk(p) || !m_awaitKeyFrame[streamOf(p)])
        return false;
    if (!IsKeyFrame(p))
        return true;
    m_awaitKeyFrame[streamOf(p)] = false;
    return false;
}

CDivFixppCore::ChunkKind CDivFixppCore::classifyChunk(const char* p, std::int64_t start)
{
    const std::int64_t size = le32(p + 4);
    if (size < 0)
        return ChunkKind::Damaged;
    // An entry of an old index reads as a chunk whose size is the entry's flags (keyframe 0x10,
    // two-character code 0x02, or none); a real chunk of that size is followed directly by the next
    // chunk's header.
    if ((size == 0 || size == 2 || size == 16 || size == 18) && isChunkId(p + 16) &&
        !isChunkHeader(p + 8 + size))
        return ChunkKind::OldIndex;
    if (size + 8 > kBufferSize)
        return ChunkKind::Damaged;
    // A chunk cut short by the end of the source is left out, and nothing behind it is a chunk.
    if (start + 8 + size > m_sourceLength)
        return ChunkKind::PastEnd;
    if (m_indexEntries >= kIndexEntryLimit)
        return ChunkKind::IndexFull;
    return ChunkKind::Plain;
}

bool CDivFixppCore::indexChunk(const char* p, std::int64_t size)
{
    if ((m_indexEntries + 1) * 16 > m_indexCapacity) {
        const std::int64_t capacity =
            std::min<std::int64_t>(std::max<std::int64_t>(m_indexCapacity * 2, 64 << 10), kIndexSize);
        char* grown = static_cast<char*>(std::realloc(m_pIndex.get(), size_t(capacity)));
        if (!grown)
            return false;
        (void)m_pIndex.release();
        m_pIndex.reset(grown);
        m_indexCapacity = capacity;
    }
    const int stream = streamOf(p);
    ++m_chunkCount[stream];
    m_chunkBytes[stream] += std::uint64_t(size);
    DWORD flags = 0;
    if (p[3] == 'b') {
        flags = kKeyFrame;
    } else if (IsKeyFrame(p)) {
        flags = kKeyFrame;
    } else if (codecIs(m_codec, "H264") || codecIs(m_codec, "AVC1")) {
        const auto* d = reinterpret_cast<const BYTE*>(p + 8);
        if (m_chunkCount[stream] == 1)
            flags = kKeyFrame;
        else if (((d[3] & 1) && d[4] < 16) || ((d[2] & 1) && d[3] < 16))
            flags = kH264NonRef;
    }
    char* entry = m_pIndex.get() + m_indexEntries * 16;
    std::memcpy(entry, p, 4);
    putLe32(entry + 4, flags);
    putLe32(entry + 8, DWORD(m_outPos - m_moviStart));
    putLe32(entry + 12, DWORD(size));
    ++m_indexEntries;
    return true;
}

bool CDivFixppCore::copyIntactChunks()
{
    // A shift by one byte between source and target is left to ReadChunk, which aligns the target.
    if ((m_inPos | m_outPos) & 1)
        return true;
    // The first header is read before anything is copied: an element the walk stops at at once
    // costs no copy.
    const char* p = m_window->view(m_inPos, kHeaderView);
    if (!p) {
        m_ioFailed = true;
        return false;
    }
    if (!isChunkId(p) || classifyChunk(p, m_inPos) != ChunkKind::Plain || undecodable(p))
        return true;
    // Everything before m_outPos is in the target before the copy lands behind it.
    bool ok = flushRun() && m_writer->flush();
    const std::int64_t shift = m_inPos - m_outPos;
    RandomAccessFile& source = m_copyAheadThreaded ? *m_pCopySource : *m_pSource;
    // Not past the end the movi list gives itself, where it gives a plausible one: the indexes behind
    // it would be copied for nothing. The first stretch is copied from the start of the file (the
    // header is in the target as it stands), so that the copy lies on the same boundaries as the file.
    CopyAhead ahead(
        [this, &source, shift](std::int64_t from, std::int64_t size) {
            return copyRange(source, from, from - shift, size);
        },
        m_inPos == m_moviStart + 4 && shift == 0 ? 0 : m_inPos,
        m_moviEnd > m_inPos ? m_moviEnd : m_sourceLength, shift, m_copyAheadThreaded);
    // Pad bytes that the copy brought along but the target must hold as zero, set once it is done.
    std::vector<std::int64_t> padsToClear;
    while (ok) {
        const std::int64_t size = le32(p + 4);
        const std::int64_t end = m_inPos + 8 + size;
        // The chunk, its pad byte and all the window reads for the next header are copied before
        // that header is read, so the header comes from pages the copy has just brought in and the
        // walk never reads from the disk itself.
        const std::int64_t need = std::min(
            end + 1 + std::max(kHeaderView, SourceWindow::kPage) + SourceWindow::kAlign, m_sourceLength);
        CopyAhead::State state;
        while ((state = ahead.request(need, kPumpInterval)) == CopyAhead::State::Pending)
            pump();
        if (state == CopyAhead::State::Failed || !indexChunk(p, size)) {
            ok = false;
            break;
        }
        m_inPos = m_lastKeptEnd = end;
        m_outPos = end - shift;
        m_window->setReadAhead(size < kSmallChunk ? SourceWindow::kPage : 2 * kHeaderView);
        if (m_inPos & 1) {
            const char* pad = m_window->view(m_inPos, 1);
            if (!pad) {
                ok = false;
                break;
            }
            if (*pad != 0)
                padsToClear.push_back(m_outPos);
            ++m_inPos;
            ++m_outPos;
        }
        pump();
        if (m_inPos >= m_sourceLength)
            break;
        p = m_window->view(m_inPos, kHeaderView);
        if (!p) {
            ok = false;
            break;
        }
        if (!isChunkId(p) || classifyChunk(p, m_inPos) != ChunkKind::Plain || undecodable(p))
            break;
    }
    // What was copied past the last chunk taken is cut off again; the walk goes on from there.
    const std::int64_t copied = ahead.stop();
    ok = ok && copied >= 0;
    if (ok && copied - shift > m_outPos)
        ok = m_pTarget->truncate(m_outPos);
    const char zero = 0;
    for (const std::int64_t at : padsToClear)
        ok = ok && m_pTarget->writeAt(at, &zero, 1);
    ok = ok && m_writer->skipTo(m_outPos);
    if (!ok)
        m_ioFailed = true;
    return ok;
}

bool CDivFixppCore::ReadChunk()
{
    std::int64_t available = 0;
    const char* p = m_window->view(m_inPos, kHeaderView, &available);
    if (!p) {
        m_ioFailed = true;
        return false;
    }
    if (available <= 0)
        return false;
    const std::int64_t start = m_inPos;

    if (isChunkId(p)) {
        const std::int64_t size = le32(p + 4);
        m_inPos += 8;
        switch (classifyChunk(p, start)) {
            case ChunkKind::Damaged:
                return false;
            case ChunkKind::OldIndex:
                ++m_indexLikeCount;
                return false;
            case ChunkKind::PastEnd:
                m_copyEnded = true;
                return false;
            case ChunkKind::IndexFull:
                m_indexFull = true;
                m_inPos = start;
                return false;
            case ChunkKind::Plain:
                break;
        }
        // A frame behind lost video decodes wrongly until the next key frame: it is stepped over
        // with its pad byte.
        if (undecodable(p)) {
            m_inPos = start + 8 + size + (size & 1);
            return true;
        }
        // The header and the payload's first bytes (the key-frame test) are all that is looked at.
        m_inPos = m_lastKeptEnd = start + 8 + size;
        if (m_outPos & 1)
            ++m_outPos;
        if (!indexChunk(p, size) || !addRun(start, m_outPos, 8 + size)) {
            m_ioFailed = true;
            return false;
        }
        m_outPos += size + 8;
        m_window->setReadAhead(size < kSmallChunk ? SourceWindow::kPage : 2 * kHeaderView);
        return true;
    }

    if (tagIs(p, "LIST")) {
        const std::int64_t size = le32(p + 4);
        m_inPos += 8;
        if (size < 0 || size > kBufferSize)
            return false;
        const char* list = m_window->view(m_inPos, size);
        if (!list) {
            m_ioFailed = true;
            return false;
        }
        const std::int64_t k = FindChunk(list, size, false);
        if (k < 0)
            return false;
        m_inPos += k;
        return true;
    }

    if (tagIs(p, "rec ")) {
        m_inPos += 4;
        return true;
    }

    if (tagIs(p, "idx1")) {
        const std::int64_t size = le32(p + 4);
        if (size < 0)
            return false;
        // An index cut off by the end of the source ends the copy: its entries are no chunks.
        if (start + 8 + size > m_sourceLength) {
            m_copyEnded = true;
            return false;
        }
        m_inPos = start + 8 + size;
        const char* next;
        for (;;) {
            next = m_window->view(m_inPos, 24);
            if (!next) {
                m_ioFailed = true;
                return false;
            }
            // Padding behind the index still belongs to the RIFF chunk.
            const std::int64_t junk = le32(next + 4);
            if (!tagIs(next, "JUNK") || junk < 0 || m_inPos + 8 + junk + (junk & 1) > m_sourceLength)
                break;
            m_inPos += 8 + junk + (junk & 1);
        }
        // An OpenDML file goes on with a RIFF AVIX whose movi is appended to the one being built.
        if (tagIs(next, "RIFF") && tagIs(next + 8, "AVIX") && tagIs(next + 12, "LIST") &&
            tagIs(next + 20, "movi")) {
            const std::int64_t moviSize = le32(next + 16);
            m_inPos += 24;
            m_moviEnd =
                moviSize > 4 && m_inPos - 4 + moviSize <= m_sourceLength ? m_inPos - 4 + moviSize : -1;
            return true;
        }
        // Otherwise the index closes the RIFF chunk, and what follows it is kept as it stands.
        m_copyEnded = true;
        if (m_inPos < m_fileLength)
            m_trailerFrom = m_inPos;
        return true;
    }

    if (p[0] == 'i' && p[1] == 'x') {
        const std::int64_t size = le32(p + 4);
        if (size < 0 || start + 8 + size > m_sourceLength)
            return false;
        m_inPos = start + 8 + size;
        return true;
    }

    return false;
}

BOOL CDivFixppCore::UpdateHeaders()
{
    char* buf = buffer();
    std::memset(buf, 0, 12);
    if (m_pTarget->readAt(16, buf, 4) < 0)
        return FALSE;
    const std::int64_t listSize = le32(buf);
    if (listSize < 0 || listSize > kBufferSize)
        return FALSE;
    std::memset(buf, 0, size_t(listSize));
    if (m_pTarget->readAt(20, buf, listSize) < 0)
        return FALSE;
    ParseHeaderList(buf, listSize, 20);
    if (m_headerWalkFailed)
        return FALSE;

    // Only a header followed by the movi list (JUNK between) is trusted enough to be corrected.
    for (std::int64_t pos = 20 + listSize;;) {
        std::memset(buf, 0, 12);
        if (m_pTarget->readAt(pos, buf, 12) < 0)
            return FALSE;
        if (tagIs(buf, "LIST"))
            break;
        const std::int64_t junk = le32(buf + 4);
        if (!tagIs(buf, "JUNK") || junk < 0)
            return FALSE;
        pos += 8 + junk;
    }

    const auto streamLength = [this](int slot) -> DWORD {
        const BYTE* strh = m_strh[slot];
        const DWORD sampleSize = qFromLittleEndian<quint32>(strh + 44);
        if (std::memcmp(strh, "auds", 4) == 0 && sampleSize != 0)
            return DWORD(m_chunkBytes[slot] / sampleSize);
        return m_chunkCount[slot];
    };
    if (m_avihPos >= 0 && !writePatch(m_avihPos + 16, m_chunkCount[0]))
        return FALSE;
    for (int slot = 0; slot < m_strhCount; ++slot)
        if (!writePatch(m_strhPos[slot] + 32, streamLength(slot)))
            return FALSE;
    if (m_dmlhPos >= 0 && m_dmlhSize >= 4 && !writePatch(m_dmlhPos, m_chunkCount[0]))
        return FALSE;
    return TRUE;
}

void CDivFixppCore::ParseHeaderList(const char* list, std::int64_t length, std::int64_t position, int depth)
{
    if (depth > kMaxListDepth || m_headerWalkFailed)
        return;
    const auto at = [&](std::int64_t off, const char* tag) {
        return off >= 0 && off + 4 <= length && tagIs(list + off, tag);
    };
    // A size that would take the walk backwards or out of the list ends the whole header fix.
    const auto sizeAt = [&](std::int64_t off) -> std::int64_t {
        const std::int64_t size = off + 4 <= length ? le32(list + off) : -1;
        if (size < 0)
            m_headerWalkFailed = true;
        return size;
    };
    const auto even = [](std::int64_t v) { return (v + 1) & ~std::int64_t(1); };

    std::int64_t b = 0;
    if (at(0, "hdrl")) {
        if (!at(4, "avih") || length < 68 || BYTE(list[8]) != 56)
            return;
        std::memcpy(m_avih, list + 12, 56);
        m_avihPos = position + 12;
        b = 68;
    }
    while (length - b > 1 && !m_headerWalkFailed) {
        const std::int64_t from = b;
        if (at(b, "LIST")) {
            const std::int64_t size = sizeAt(b + 4);
            if (size < 0 || b + 8 + size > length) {
                m_headerWalkFailed = true;
                return;
            }
            ParseHeaderList(list + b + 8, size, position + b + 8, depth + 1);
            b = even(b + 8 + size);
        }
        if (at(b, "strl")) {
            if (!at(b + 4, "strh") || b + 68 > length || BYTE(list[b + 8]) != 56 || m_strhCount >= 2)
                return;
            std::memcpy(m_strh[m_strhCount], list + b + 12, 56);
            m_strhPos[m_strhCount] = position + b + 12;
            ++m_strhCount;
            b += 68;
            for (const char* tag : {"strf", "JUNK"}) {
                if (at(b, tag)) {
                    const std::int64_t size = sizeAt(b + 4);
                    if (size < 0)
                        return;
                    b = even(b + 8 + size);
                }
            }
            if (length - b > 1)
                return;
        }
        if (at(b, "odml")) {
            if (at(b + 4, "dmlh")) {
                const std::int64_t size = sizeAt(b + 8);
                if (size < 0 || b + 12 + size > length) {
                    m_headerWalkFailed = true;
                    return;
                }
                m_dmlhSize = size;
                m_dmlhPos = position + b + 12;
                b += 12 + size;
            } else {
                b += 4;
            }
        }
        for (const char* tag : {"vedt", "segm"}) {
            if (at(b, tag)) {
                const std::int64_t size = sizeAt(b + 4);
                if (size < 0)
                    return;
                b = even(b + 8 + size);
            }
        }
        if (at(b, "rec "))
            b += 4;
        if (at(b, "INFO")) {
            const std::int64_t size = sizeAt(b + 8);
            if (size < 0)
                return;
            b = even(b + 12 + size);
        }
        for (const char* tag : {"INFO", "JUNK"}) {
            if (at(b, tag)) {
                const std::int64_t size = sizeAt(b + 4);
                if (size < 0)
                    return;
                b = even(b + 8 + size);
            }
        }
        // An element the walk does not know stops it rather than keeping it in place.
        if (b == from)
            return;
    }
}
