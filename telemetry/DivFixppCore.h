#pragma once
// Rebuilds a damaged AVI recording into a new file: the header is copied as it stands, every
// readable stream chunk of the movi list is copied, unreadable stretches are stepped over up to the
// next chunk that still decodes (a key frame, audio, or a video frame of a stream that lost nothing
// since its last key frame, as far as an old index tells), video frames that follow lost video are
// left out until the next key frame, and a new idx1 index and corrected headers are written. The
// sensor and GPS trailer of a recording is kept behind the new RIFF chunk whatever state the old index
// is in: it is found from the RIFF size, or by the blocks' own tags behind the last chunk kept, and
// the walk never searches through it. Such a file ends with the trailer as the camera wrote it; only a
// file without one is padded behind its RIFF chunk to a multiple of 2,048 bytes.
// The phases live in files of their own: DivFixppCore.cpp runs them in order, DivFixppWalk.cpp walks
// the movi list chunk by chunk, DivFixppResync.cpp steps over damage to the next chunk that decodes,
// DivFixppKeyFrame.cpp tells key frames per codec, DivFixppTrailer.cpp finds and keeps the telemetry
// trailer, DivFixppOutput.cpp writes the target, and DivFixppHeaders.cpp corrects the header list.

#include "platform/WinTypes.h"

#include <QtCore/QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class BlockCopy;
class PipeCopy;
class RandomAccessFile;
class SourceWindow;
class TargetWriter;

class CDivFixppCore {
public:
    // Called every few milliseconds while a repair runs, with the read position and the source's
    // length; the player serves its windows here.
    using PumpHook = std::function<void(std::int64_t position, std::int64_t length)>;

    static constexpr int kBufferSize = 1048576;
    // The pieces a run is copied in through memory.
    static constexpr std::int64_t kMemoryPiece = 256 << 10;
    static constexpr int kIndexSize = 20971520;
    static constexpr int kIndexEntryLimit = 1310719;
    static constexpr DWORD kKeyFrame = 0x10;
    static constexpr DWORD kH264NonRef = 0x4000;

    // The buffers are allocated on first use and kept for the next repair by the same object.
    CDivFixppCore();
    virtual ~CDivFixppCore();
    CDivFixppCore(const CDivFixppCore&) = delete;
    CDivFixppCore& operator=(const CDivFixppCore&) = delete;

    void setPumpHook(PumpHook hook) { m_pump = std::move(hook); }
    // Off: the chunks go through this process's memory even where the kernel could copy them.
    void setInKernelCopy(bool on) { m_inKernelCopy = on; }

    // A file of a repair: a name in a folder the caller holds open, so that a folder swapped on its
    // path meanwhile changes nothing, and a link in the file's own place is not followed; or, with
    // folder -1, a path as it stands.
    struct FileIn {
        int folder = -1;
        QString name;
    };

    // Only a new target, damaged stretches cut, a real run and key-frame resynchronisation
    // (1, 1, 0, 1) are carried out; other option sets return FALSE.
    BOOL Fix(const QString& sourcePath, const QString& targetPath, BOOL separateTarget, BOOL cutDamaged,
             BOOL checkOnly, BOOL keyframeResync);
    // The same with the files where the caller holds them. A target that exists (a temporary file the
    // caller made for it) is emptied and written; a failed repair removes it only while its name still
    // names the file written.
    BOOL Fix(const FileIn& source, const FileIn& target, BOOL separateTarget, BOOL cutDamaged, BOOL checkOnly,
             BOOL keyframeResync);
    // The error number of the last failed write or open of the repaired file (ENOSPC on a full disk,
    // EROFS on a disk that takes no writes); 0 when the repair failed for another reason.
    int TargetError() const;
    // 1 for a RIFF AVI, 2 for Matroska, 0 for anything else or a file that cannot be read.
    int DetectContainer(const QString& path);
    // The key-frame test of one video chunk in memory (8-byte header, then at least 5 data bytes).
    bool IsKeyFrame(const char* chunk);

protected:
    // What a stream chunk header at a position means for the copy.
    enum class ChunkKind {
        Plain,      // a chunk to copy
        Damaged,    // a negative or oversized size: stepped over by the resynchronisation
        OldIndex,   // an entry of an old index: ends the copy
        PastEnd,    // runs past the end of the source: ends the copy
        IndexFull,  // no room left in the new index: ends the copy
    };

    bool ReadChunk();
    // Offset of the first chunk id in the window, or -1.
    std::int64_t FindChunk(const char* window, std::int64_t length, bool keyframeOnly);
    bool IsChunkIdAt(const char* p, bool keyframeOnly);
    BOOL UpdateHeaders();
    void ParseHeaderList(const char* list, std::int64_t length, std::int64_t position, int depth = 0);

    std::unique_ptr<RandomAccessFile> m_pSource;
    std::unique_ptr<RandomAccessFile> m_pTarget;

    BYTE m_avih[56] = {};
    std::int64_t m_avihPos = -1;
    BYTE m_strh[2][56] = {};
    std::int64_t m_strhPos[2] = {-1, -1};
    int m_strhCount = 0;
    std::int64_t m_dmlhPos = -1;
    std::int64_t m_dmlhSize = 0;

    // The container's first bytes, a run copied through memory, the header list being corrected.
    std::unique_ptr<char[]> m_pBuffer;
    struct FreeDeleter {
        void operator()(char* p) const;
    };
    // Grows as entries are added, up to kIndexSize.
    std::unique_ptr<char, FreeDeleter> m_pIndex;
    std::int64_t m_indexCapacity = 0;
    std::int64_t m_indexEntries = 0;

    std::int64_t m_inPos = 0;
    std::int64_t m_outPos = 0;
    std::int64_t m_moviStart = 0;
    int m_indexLikeCount = 0;
    // Chunks and data bytes copied per stream number 00-99.
    DWORD m_chunkCount[100] = {};
    std::uint64_t m_chunkBytes[100] = {};
    char m_codec[4] = {};

    QString m_targetPath;
    BOOL m_separateTarget = FALSE;

private:
    struct HeaderLevel;

    char* buffer();
    bool openTarget(const FileIn& target);
    // The phases of a repair, in order.
    bool startMovi();
    // From pos on, the top-level elements until the movi list; pos ends behind its FourCC.
    bool findMovi(std::int64_t& pos, std::int64_t& size);
    bool walkMovi();
    // Whether the output keeps no video frame of a source whose header declares video (no chunk at
    // all, for one without): such a repair is a failure, not a success.
    bool keptNothing();
    bool writeIndex();
    // Appends what followed the RIFF chunk at length, which grows by it.
    bool copyTrailer(std::int64_t& length);
    bool endFile(std::int64_t length);
    // header: at least 32 bytes of the source from start on.
    ChunkKind classifyChunk(const char* header, std::int64_t start);
    // Whether a chunk of stream's of size data bytes at start lies inside the source (and the movi
    // list where its end is known) and is followed by the next element's header or the end, or
    // otherwise vouched for (sizeVouched).
    bool isWholeLargeChunk(std::int64_t start, std::int64_t size, int stream);
    // Whether something besides the bytes behind it says the chunk at pos is whole: the old index
    // lists a chunk of that size there, or, where it lists none there, the header list declares the
    // stream's chunks no smaller. Damage right behind a whole frame does not make it damage.
    bool sizeVouched(std::int64_t pos, int stream, std::int64_t size);
    // The largest chunk per stream that the header list declares (dwSuggestedBufferSize of strh, of
    // avih where a stream gives none), from the header at the start of the source.
    void readDeclaredSizes(const char* header, std::int64_t length);
    // Adds the index entry of the chunk at header, to be written at m_outPos.
    bool indexChunk(const char* header, std::int64_t size);
    bool copyIntactChunks();
    // Whether the chunk at p (the header at m_inPos) is copied as it stands.
    bool takesPlainChunk(const char* p);
    // Takes the chunk at p (the header at m_inPos, in the block copy's view) into the copy.
    bool takeCopiedChunk(const char* p, std::int64_t shift);
    // The elements ReadChunk meets, each from its header at p (at start).
    bool readStreamChunk(const char* p, std::int64_t start);
    bool enterList(const char* p);
    bool passIndex(const char* p, std::int64_t start);
    // From m_inPos behind an index, JUNK is stepped over; whether a RIFF AVIX part follows, whose
    // movi list the walk then enters.
    bool enterNextPart();
    // At start an entry of an index whose tag was unreadable: its entries are stepped over, and the
    // walk goes on when an OpenDML part or more of the movi list follows them.
    bool passIndexRun(std::int64_t start);
    // The steps of ParseHeaderList, each at offset b of one level, which it moves past what it takes;
    // false ends the level.
    std::int64_t headerSizeAt(const HeaderLevel& level, std::int64_t off);
    // The element tag at b with its size sizeOffset bytes in, if it is there.
    bool skipHeaderElement(const HeaderLevel& level, std::int64_t& b, const char* tag,
                           std::int64_t sizeOffset);
    bool parseSubList(const HeaderLevel& level, std::int64_t& b, int depth);
    bool parseStreamList(const HeaderLevel& level, std::int64_t& b);
    bool parseOdml(const HeaderLevel& level, std::int64_t& b);
    bool repair();
    void resynchronise();
    bool copyHeader(std::int64_t length);
    // Where the telemetry blocks start when the RIFF size points at them inside the file, or -1.
    std::int64_t trailerFromRiffSize(std::int64_t riffSize);
    // Whether a "SENS" block, then a "GPSI" block or the end of the file, lie at pos; window holds
    // length bytes of the source from windowPos.
    bool isTelemetryAt(const char* window, std::int64_t length, std::int64_t windowPos, std::int64_t pos);
    // Offset of the first telemetry blocks whose tag lies in window[0, searched); window holds length
    // bytes of the source from pos.
    std::int64_t findTelemetry(const char* window, std::int64_t length, std::int64_t searched,
                               std::int64_t pos);
    // Ends the walk at pos, where telemetry blocks begin.
    void stopAtTrailer(std::int64_t pos);
    // The first telemetry blocks from `from` to the end of the file, or -1.
    std::int64_t searchTrailer(std::int64_t from);
    // Whether the chunk id at window[at] heads a chunk that lies whole in the source with the next
    // element's header (or the end) behind it.
    bool isWholeChunkAt(const char* window, std::int64_t length, std::int64_t windowPos, std::int64_t at);
    // The video chunks an old index behind the first movi list lists, where it is readable.
    void readOldIndex();
    // Whether video chunks of stream (-1: any) began in the source stretch [from, to); true when no
    // old index tells.
    bool lostVideo(std::int64_t from, std::int64_t to, int stream);
    // The streams that lost video in [from, to) keep no frame before their next key frame.
    void markLostVideo(std::int64_t from, std::int64_t to);
    // Whether the chunk at p is a video frame of a stream waiting for its next key frame; a key frame
    // ends the wait.
    bool undecodable(const char* p);
    bool writePatch(std::int64_t pos, DWORD value);
    void pump(bool now = false);
    // Chunks kept verbatim are gathered into runs of adjacent source bytes and copied run by run.
    bool addRun(std::int64_t from, std::int64_t to, std::int64_t size);
    bool flushRun();
    bool copyRange(RandomAccessFile& source, std::int64_t from, std::int64_t to, std::int64_t size);

    std::unique_ptr<SourceWindow> m_window;
    // Runs of intact chunks go through it, their headers read from its blocks.
    std::unique_ptr<BlockCopy> m_blockCopy;
    std::unique_ptr<TargetWriter> m_writer;
    // The end of what the walk reads: the start of the telemetry blocks where they are known, else
    // the end of the source.
    std::int64_t m_sourceLength = 0;
    std::int64_t m_fileLength = 0;
    // The end in the source of the last chunk kept.
    std::int64_t m_lastKeptEnd = 0;
    bool m_indexFull = false;
    bool m_copyEnded = false;
    // The end of the movi list being walked as its header gives it, or -1.
    std::int64_t m_moviEnd = -1;
    // Where what follows the RIFF chunk begins in the source, or -1.
    std::int64_t m_trailerFrom = -1;
    bool m_ioFailed = false;
    bool m_headerWalkFailed = false;
    // Per stream: video was lost, and its frames are not kept before the next key frame.
    bool m_awaitKeyFrame[100] = {};
    struct OldVideoChunk {
        std::int64_t pos;
        std::int64_t size;
        int stream;
    };
    std::vector<OldVideoChunk> m_oldIndex;
    // Where the index behind the first movi list would begin, or -1.
    std::int64_t m_oldIndexAt = -1;
    bool m_oldIndexRead = false;
    // Per stream: the largest chunk the header list declares, 0 where it declares none.
    std::int64_t m_largestFrame[100] = {};
    bool m_declaresVideo = false;
    // The streams waiting for a key frame before the last resynchronisation.
    bool m_awaitBeforeResync[100] = {};
    PumpHook m_pump;
    bool m_inKernelCopy = true;
    bool m_kernelCopyWorks = true;
    std::unique_ptr<PipeCopy> m_pipeCopy;
    std::int64_t m_runFrom = 0;
    std::int64_t m_runTo = 0;
    std::int64_t m_runSize = 0;
    std::chrono::steady_clock::time_point m_lastPump;
};
