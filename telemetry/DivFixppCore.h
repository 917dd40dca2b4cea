#pragma once
// Rebuilds a damaged AVI recording into a new file: the header is copied as it stands, every
// readable stream chunk of the movi list (of a stream the header declares) is copied, unreadable
// stretches are stepped over up to the next whole chunk that still decodes (a key frame, audio, or a
// video frame of a stream that lost nothing since its last key frame, as far as an old index, read
// in the register of its own entries wherever a stretch moved them, or the H.264 frame numbers tell),
// video frames that follow lost video are left out until the next key frame, and a new idx1 index and
// corrected headers are written. The walk always moves forward, and every place it looks at behind
// damage costs a bounded amount of work: a repair takes time linear in the source's length. The
// sensor and GPS trailer of a recording is kept behind the new RIFF chunk whatever state the old index
// is in: it is found from the RIFF size, or by the blocks' own tags behind the last chunk kept, and
// the walk never searches through it. Such a file ends with the trailer as the camera wrote it; only a
// file without one is padded behind its RIFF chunk to a multiple of 2,048 bytes.
//
// The phases live in files of their own, and each kind of byte of the target is written in one place:
// - DivFixppCore.cpp runs the phases in order and judges the result;
// - DivFixppWalk.cpp walks the movi list element by element and writes every chunk it keeps, through
//   BlockCopy, the header and the pad byte of an odd-sized chunk included;
// - DivFixppResync.cpp steps over damage to the next chunk that decodes;
// - DivFixppEvidence.cpp holds what is known about the streams (their kind and largest chunks from the
//   header list, the old index, the chunks met) and the key-frame waits behind lost video;
// - DivFixppKeyFrame.cpp tells key frames per codec;
// - DivFixppOutput.cpp writes the header up to the movi FourCC, the new idx1 with its entries, the
//   corrected sizes, and the JUNK that pads the end;
// - DivFixppTrailer.cpp finds the telemetry trailer and copies it behind the new RIFF chunk;
// - DivFixppHeaders.cpp corrects the frame counts of the header list.
// The byte-level rules they share (chunk ids, the pad byte) are in DivFixppRiff.h.

#include "common/AviChunks.h"
#include "platform/WinTypes.h"
#include "telemetry/H264FrameNumbers.h"

#include <QtCore/QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class BlockCopy;
class FrameProbe;
class RandomAccessFile;
class SourceWindow;
class TargetWriter;

class CDivFixppCore {
public:
    // Called every few milliseconds while a repair runs, with the read position and the source's
    // length; the player serves its windows here.
    using PumpHook = std::function<void(std::int64_t position, std::int64_t length)>;

    static constexpr int kBufferSize = 1048576;
    static constexpr int kIndexSize = 20971520;
    static constexpr int kIndexEntryLimit = 1310719;
    static constexpr DWORD kKeyFrame = 0x10;
    static constexpr DWORD kH264NonRef = 0x4000;
    static constexpr int kStreams = 100;

    // The buffers are allocated on first use and kept for the next repair by the same object.
    CDivFixppCore();
    virtual ~CDivFixppCore();
    CDivFixppCore(const CDivFixppCore&) = delete;
    CDivFixppCore& operator=(const CDivFixppCore&) = delete;

    void setPumpHook(PumpHook hook) { m_pump = std::move(hook); }

    // Only a new target, damaged stretches cut, a real run and key-frame resynchronisation
    // (1, 1, 0, 1) are carried out; other option sets return FALSE. A target that exists is emptied and
    // written, unless it is the source; a failed repair removes it.
    BOOL Fix(const QString& sourcePath, const QString& targetPath, BOOL separateTarget, BOOL cutDamaged,
             BOOL checkOnly, BOOL keyframeResync);
    // The same with files the caller holds open: the source is read through source, and the repair is
    // written through target, a file the caller made for it (open for reading and writing) and emptied
    // here. Neither is opened again by a name: a file put in the place of either name during the repair
    // is never read or written. A failed repair leaves the target to the caller, to remove while its
    // name still names the file made.
    BOOL Fix(int source, int target, BOOL separateTarget, BOOL cutDamaged, BOOL checkOnly,
             BOOL keyframeResync);
    // The error number of the last failed write or open of the repaired file (ENOSPC on a full disk,
    // EROFS on a disk that takes no writes); 0 when the repair failed for another reason.
    int TargetError() const;
    // 1 for a RIFF AVI, 2 for Matroska, 0 for anything else or a file that cannot be read.
    int DetectContainer(const QString& path);
    // The key-frame test of one video chunk in memory (8-byte header, then at least 5 data bytes).
    bool IsKeyFrame(const char* chunk);
    // The bytes the last repair examined besides copying: the stretches searched for the next chunk,
    // the frame headers and index entries read for each chunk found there. Grows with the source's
    // length, whatever the source holds.
    std::int64_t ExaminedBytes() const { return m_examined; }

protected:
    // What a stream chunk header at a position means for the copy.
    enum class ChunkKind {
        Plain,      // a chunk to copy
        Damaged,    // a negative or oversized size: stepped over by the resynchronisation
        OldIndex,   // an entry of an old index: ends the copy
        PastEnd,    // runs past the end of the source: ends the copy
        IndexFull,  // no room left in the new index: ends the copy
    };

    // Why a chunk header was not taken, by the rules judgeChunk applies in this order; None where
    // it was. The walk and the resynchronisation ask the same rules of every header they meet.
    enum class Refusal {
        None,
        NegativeSize,       // its size field reads below 0
        IndexEntries,       // it begins entries of an old index (whose tag may be lost)
        Undeclared,         // a stream the header list does not declare
        PastSource,         // its end lies past the end of the source
        PastMovi,           // its end lies past the movi list, and nothing lists it there
        RefutedByIndex,     // the old index, where it holds, lists another chunk there or around it
        EmptyBehindDamage,  // a chunk of size 0 behind damage: no frame, and nothing vouches for it
        CutInside,          // bytes were cut out of it: the next header lies inside its span
        DecodesBroken,      // no header follows it, and its codec finds its bytes are not its frame's
        NoHeaderBehind,     // behind damage, no header follows it and no old index lists it
        Implausible,        // no header follows it and its size is none its stream holds
        AwaitsKeyFrame,     // a frame of a stream that lost video, before its next key frame
    };
    // How a header was met: the walk passing element by element, or the resynchronisation behind damage.
    enum class Met { InWalk, BehindDamage };

    bool ReadChunk();
    // Offset of the first chunk id in the window, or -1.
    std::int64_t FindChunk(const char* window, std::int64_t length, bool keyframeOnly);
    bool IsChunkIdAt(const char* p, bool keyframeOnly);
    BOOL UpdateHeaders();
    void ParseHeaderList(const char* list, std::int64_t length, std::int64_t position, int depth = 0);

    std::unique_ptr<RandomAccessFile> m_pSource;
    std::unique_ptr<RandomAccessFile> m_pTarget;
    // Told of every header judgeChunk refuses, with where and how it was met: why a chunk was left out.
    std::function<void(std::int64_t pos, Met met, Refusal refusal)> m_refusalHook;

    // The header blocks UpdateHeaders corrects, with their positions in the target.
    BYTE m_avih[56] = {};
    std::int64_t m_avihPos = -1;
    BYTE m_strh[2][56] = {};
    std::int64_t m_strhPos[2] = {-1, -1};
    int m_strhCount = 0;
    std::int64_t m_dmlhPos = -1;
    std::int64_t m_dmlhSize = 0;

    // The container's first bytes and the header list being corrected.
    std::unique_ptr<char[]> m_pBuffer;
    struct FreeDeleter {
        void operator()(char* p) const;
    };
    // The new index, 16 bytes an entry; grows as entries are added, up to kIndexSize.
    std::unique_ptr<char, FreeDeleter> m_pIndex;
    std::int64_t m_indexCapacity = 0;
    std::int64_t m_indexEntries = 0;

    // The read position in the source, the write position in the target, and the movi FourCC's
    // offset (the same in both), from which the index counts.
    std::int64_t m_inPos = 0;
    std::int64_t m_outPos = 0;
    std::int64_t m_moviStart = 0;
    int m_indexLikeCount = 0;
    // Chunks and data bytes copied per stream number 00-99.
    DWORD m_chunkCount[kStreams] = {};
    std::uint64_t m_chunkBytes[kStreams] = {};
    char m_codec[4] = {};

    QString m_targetPath;
    BOOL m_separateTarget = FALSE;

private:
    struct HeaderLevel;

    // Where the walk reads, besides m_inPos: the bounds it keeps to and the ends of what it passed.
    struct Positions {
        // The end of what the walk reads: the start of the telemetry blocks where they are known, else
        // the end of the source.
        std::int64_t sourceLength = 0;
        std::int64_t fileLength = 0;
        // The end of the movi list being walked as its header gives it, or -1.
        std::int64_t moviEnd = -1;
        // Where what follows the RIFF chunk begins in the source, or -1.
        std::int64_t trailerFrom = -1;
        // The end in the source of the last chunk kept (of its data), and of the last element passed
        // whole (a chunk kept or left out, an index chunk, JUNK), its pad byte included.
        std::int64_t lastKeptEnd = 0;
        std::int64_t passedEnd = 0;
        // Where the data of that element began (its end where it had none).
        std::int64_t passedDataFrom = 0;
        // The start of the last chunk header the walk refused: a resynchronisation lands behind it.
        std::int64_t failedHeader = -1;
    };

    // Why the walk stopped, when it did before the end of the source.
    struct WalkEnd {
        bool ioFailed = false;
        bool copyEnded = false;
        bool indexFull = false;
        bool headerWalkFailed = false;
    };

    // A chunk an old index lists, at the position the index gives (from its base, posOf gives it from
    // the file's start). An index may list 1.3 million of them: 12 bytes each, fewer than its own
    // entries take.
    struct OldChunk {
        std::uint32_t offset;
        std::uint32_t bytes;
        char id[4];
        // The size the index lists.
        std::int64_t size() const { return bytes; }
    };
    static_assert(sizeof(OldChunk) == 12);
    using OldIndex = std::vector<OldChunk>;

    // The old index's chunk that a header met behind damage is, and the distance between where the
    // index lists it and where it lies: what a stretch inserted or cut before it moved it by.
    struct OldMatch {
        const OldChunk* chunk = nullptr;
        std::int64_t shift = 0;
    };

    // What is known about each stream besides its chunks' bytes.
    struct StreamEvidence {
        // What the header list says of the streams: which it names, which of them are video; and the
        // same per stream number, as the table gives it, for the walk's tests of every chunk.
        avi::StreamTable table;
        bool declared[kStreams] = {};
        bool video[kStreams] = {};
        // The largest chunk the header list declares, where that is plausible for the stream; 0 else.
        std::int64_t declaredLargest[kStreams] = {};
        // The largest chunk met whose end the next element's header showed.
        std::int64_t largestWhole[kStreams] = {};
        // Video was lost, and the stream's frames are not kept before its next key frame; and the same
        // before the last resynchronisation.
        bool awaitKeyFrame[kStreams] = {};
        bool awaitBeforeResync[kStreams] = {};
        // H.264 only: the next frame of a stream waiting for its key frame is kept when its frame
        // number follows the last one kept (the stretch could not hold a whole cycle of numbers, and
        // no old index tells what it held).
        bool askFrameNumber[kStreams] = {};
        // H.264 only: the bits of a frame number (0 until a sequence parameter set is met), and the
        // number of the last frame kept.
        int frameNumBits[kStreams] = {};
        std::optional<h264::SliceNumber> lastFrame[kStreams];
        // Where the last key frame kept of a video stream lies in the source, and its size; -1 before.
        std::int64_t lastKeyAt[kStreams];
        std::int64_t lastKeySize[kStreams] = {};
        StreamEvidence() { std::fill(std::begin(lastKeyAt), std::end(lastKeyAt), -1); }
        // The smallest chunk of the stream kept, 0 before the first.
        std::int64_t smallestFrame[kStreams] = {};
        // The chunks an old index behind the first movi list lists, by position, where it is readable.
        OldIndex oldIndex;
        // Where the last look into it began its answer (oldChunkFrom), and for which position: the
        // chunks met ask in the order they lie, and the next answer is looked for from there.
        std::size_t oldFrom = 0;
        std::int64_t oldFromPos = INT64_MIN;
        // Where its offsets count from: the movi FourCC or the start of the file.
        std::int64_t oldBase = 0;
        // How many video chunks of each stream it lists before every kVideoCounted-th of its chunks
        // (nothing for a stream it lists none of), so that what a stretch lost is answered by two
        // searches and a few chunks looked at, not by a walk through them.
        static constexpr std::size_t kVideoCounted = 128;
        std::vector<std::uint32_t> oldVideoBefore[kStreams];
        // Where that index would begin (the end movi declares), or -1.
        std::int64_t oldIndexAt = -1;
        bool oldIndexRead = false;
        // How far the chunks behind the last stretch lie from where the index lists them.
        std::int64_t oldIndexShift = 0;
    };

    // What one resynchronisation has learnt of the old index, so that each entry is read once however
    // many candidates ask about it: where the damage began, the entries listed from there on by id
    // and size, and whether an entry's position holds at the current shift.
    struct ResyncMemo {
        std::int64_t lostFrom = 0;
        bool entriesListed = false;
        std::vector<const OldChunk*> entries;
        // The same entries ordered by size and id (in their order where those are equal): the ones a
        // header may be are found without a walk through all of them.
        std::vector<const OldChunk*> bySizeAndId;
        // The entries of the last two sizes and ids the candidates had that each may be (at most four,
        // in their order), each with where it and the entry behind it are listed: a stretch of chunk
        // headers alternates between two.
        struct Try {
            const OldChunk* chunk;
            std::int64_t at;
            const OldChunk* next;
            std::int64_t nextAt;
        };
        struct Tried {
            bool known = false;
            std::uint32_t bytes = 0;
            char id[4] = {};
            int count = 0;
            Try entries[4];
        };
        Tried tried[2];
        int triedLast = 0;
        std::unordered_map<const OldChunk*, bool> held;
        // The entry whose answer was asked last: the headers inside one chunk all ask about it.
        const OldChunk* lastAsked = nullptr;
        bool lastHeld = false;
        // The end of the one chunk of a sound stream the walk refused where the damage began, or -1.
        std::int64_t soundChunkEnd = -1;
        // The streams whose first frame behind the stretch was asked for its number.
        bool numberAsked[kStreams] = {};
        // The first run of whole chunks of size 0 met behind the damage, [emptyFrom, emptyTo): it
        // held no data, and what the stretch lost is asked of the bytes before and behind it.
        std::int64_t emptyFrom = -1;
        std::int64_t emptyTo = -1;
    };

    char* buffer();
    // The options and the state of a new repair: false for an option set that is not carried out.
    bool startRepair(BOOL separateTarget, BOOL cutDamaged, BOOL checkOnly, BOOL keyframeResync);
    // Whether the open source is an AVI; the repair ends here otherwise.
    bool sourceIsAvi();
    bool openTarget(const QString& targetPath);
    // Runs the repair between the open files and closes the source; whether it succeeded.
    bool run();
    void reset();
    // The phases of a repair, in order.
    bool repair();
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

    // The walk (DivFixppWalk.cpp).
    bool stopped() const;
    // header: kHeaderView bytes of the source from start on.
    ChunkKind classifyChunk(const char* header, std::int64_t start);
    // The rules every chunk header met is judged by, in order (telemetry/README.md lists them): p
    // holds available bytes of the source from pos on (at least its header). Behind damage the old
    // index's entry the header aligns with is looked for first and left in match.
    Refusal judgeChunk(const char* p, std::int64_t pos, std::int64_t available, Met met, OldMatch& match);
    // Whether p begins entries of an old index: the entry's flags read as a size, the next entries 16
    // and 32 bytes on, and no header where a chunk of that size would end.
    static bool isIndexRun(const char* p, std::int64_t available);
    // Whether a chunk of size data bytes at start lost bytes to a cut: a whole chunk's header lies in
    // its last bytes (of a chunk the old index does not list, in its last 64 KiB where its end meets
    // other bytes than zeros), or, for a chunk the old index lists, the header of an entry listed behind it
    // lies in front of where the index puts it, moved back by as much as the cut (cutBefore).
    bool cutInside(std::int64_t start, std::int64_t size, bool video, const OldChunk* listed);
    // Whether the headers of the entries the old index lists behind listed lie in front of where it
    // puts them, moved back by more than a header's length: bytes were cut out of the chunk at start
    // (size data bytes) that it lists, up to 64 KiB. Of a sound chunk only a header inside its data
    // counts; and none where the first bytes of the header listed behind it stand at its end, since
    // the cut began behind it then.
    bool cutBefore(const OldChunk* listed, std::int64_t start, std::int64_t size, bool video);
    // The 4 bytes of the source at pos, from memory where the copy or the window holds them.
    bool headAt(std::int64_t pos, char* head);
    // The elements ReadChunk meets, each from its header at p (at start).
    bool readStreamChunk(const char* p, std::int64_t start);
    // Copies the plain chunk at p (its header at m_inPos) and every plain chunk behind it.
    bool copyChunks(const char* p);
    // Whether the chunk at p (the header at m_inPos) is copied as it stands.
    bool takesPlainChunk(const char* p);
    // Takes the chunk at p (the header at m_inPos, in the block copy's view) and its pad byte.
    bool takeCopiedChunk(const char* p, std::int64_t shift);
    // Adds the index entry of the chunk at header, to be written at m_outPos.
    bool indexChunk(const char* header, std::int64_t size);
    bool enterList(const char* p);
    // Steps over an element whose size stands at p + 4 and that is not copied (JUNK, ix##).
    bool passElement(const char* p, std::int64_t start);
    bool passIndex(const char* p, std::int64_t start);
    // From m_inPos behind an index, JUNK is stepped over; whether a RIFF AVIX part follows, whose
    // movi list the walk then enters.
    bool enterNextPart();
    // At start an entry of an index whose tag was unreadable: its entries are stepped over, and the
    // walk goes on when an OpenDML part or more of the movi list follows them.
    bool passIndexRun(std::int64_t start);
    // Whether only an index's header and entries lie between the last element passed whole and
    // start: no chunk was lost there.
    bool onlyIndexBefore(std::int64_t start);

    // The resynchronisation (DivFixppResync.cpp).
    void resynchronise();
    // Whether the candidate at p (pos) is a frame a stream that lost video behind the stretch cannot
    // decode: it waits for its key frame, or the first frame met is asked for its number only.
    Refusal videoAfterLoss(const char* p, std::int64_t pos, std::int64_t available, const OldMatch& match,
                           int& continued);
    // Whether the stretch [from, to) holds no more than one chunk, whose header lost its first bytes.
    bool heldOneChunk(std::int64_t from, std::int64_t to);
    // The offset of the first RIFF AVIX part header (with its movi list) that begins in
    // window[0, searched) and lies whole in its length bytes; -1.
    std::int64_t nextPartIn(const char* window, std::int64_t length, std::int64_t searched);

    // What is known about the streams (DivFixppEvidence.cpp).
    // The streams' kinds and the largest chunk per stream that the header list declares, from the
    // header at the start of the source.
    void readStreamHeaders(const char* header, std::int64_t length);
    // Whether the chunk at p is video: what its stream's header says, else its id's "dc" or "db".
    bool isVideo(const char* p) const;
    // Whether the chunk at p belongs to a stream the header list declares (any, where it declares none).
    bool isDeclared(const char* p) const;
    // The key-frame test of a video chunk: uncompressed frames ("db") always are.
    bool isKeyFrameChunk(const char* p);
    void readOldIndex();
    // Where the old index lists chunk, from the start of the file.
    std::int64_t posOf(const OldChunk& chunk) const { return m_streams.oldBase + chunk.offset; }
    // How many video chunks of stream the old index lists before its chunk i.
    std::int64_t oldVideoBefore(int stream, std::size_t i) const;
    // Where the old index lies, with the bytes of its entries: at the end movi declares (also where
    // its tag or size was garbled, by its entries), else the nearest idx1 around it before any
    // telemetry blocks, or the nearest run of entries there whose first names movi's first chunk (its
    // tag and size garbled or zeroed); -1.
    std::int64_t findOldIndex(std::int64_t& bytes);
    // The first chunk the old index lists at or after the index position pos (the index read first
    // where it was not).
    OldIndex::const_iterator oldChunkFrom(std::int64_t pos);
    // The old index's chunk at the source position pos, where the chunks lie as its shift says; null.
    const OldChunk* oldChunkAt(std::int64_t pos);
    // Whether the old index's positions hold at its chunk (shifted as the index is now read): that
    // chunk, or where it and the ones behind it were zeroed the first readable one behind them, lies
    // there. Zeros tell nothing of a shift; other bytes in its place do.
    bool inRegister(const OldChunk* chunk);
    // The old index's entry that the header at pos (at p) met behind damage is: the one listed there,
    // or one of the entries listed from where the damage began on with its id and size, aligned as a
    // diff aligns two texts: the entries behind it lie where the same shift puts them, by id and
    // size, as far as one of a video stream (a run of sound chunks of one size aligns anywhere).
    OldMatch matchOldChunk(std::int64_t pos, const char* p);
    // Whether the entries behind chunk lie where shift puts them (or were zeroed); none refutes it.
    bool followersHold(const OldChunk* chunk, std::int64_t shift);
    // The 8 bytes of the source at pos, from memory where the window or the copy holds them.
    bool header8At(std::int64_t pos, char* head);
    // Whether the stretch [from, to) is the one chunk of a sound stream the walk refused at from, and
    // to lies in its last bytes: a cut inside it, which took no video.
    bool onlySoundChunk(std::int64_t from, std::int64_t to);
    // Whether the old index, where its positions hold, says that no chunk with the header at p (size
    // data bytes) starts at pos: it lists another one there, or pos lies inside a chunk it lists.
    bool oldIndexRefutes(std::int64_t pos, const char* p, std::int64_t size);
    // Whether something besides the bytes behind it says the chunk at pos (header at p) larger than
    // the buffer is whole: the old index lists it there, or, where that index lists nothing there,
    // its size is no larger than the stream's plausible declared size or half as large again as the
    // largest whole chunk of the stream met so far. Damage right behind a whole frame does not make
    // it damage.
    bool sizeVouched(std::int64_t pos, const char* p, std::int64_t size);
    // Whether the video frame at pos (header at p, size data bytes) that no header follows decodes
    // broken: its codec's decoder, set up by the stream's last key frame kept where the frame is
    // none, meets bytes that are no part of it or runs out of its own. False where it cannot tell.
    bool decodesBroken(std::int64_t pos, const char* p, std::int64_t size);
    // A chunk of the stream whose end the next header showed.
    void metWholeChunk(int stream, std::int64_t size);
    // Whether video chunks of stream began in the source stretch [from, to), where to holds the
    // chunk match gives (when it gives one); true when no old index tells, false when the stretch is
    // too short to have held a chunk with data.
    bool lostVideo(std::int64_t from, std::int64_t to, const OldMatch& match, int stream);
    // The same for the stretch the resynchronisation passed, a run of chunks of size 0 in it left aside.
    bool lostVideoAround(std::int64_t from, std::int64_t to, const OldMatch& match, int stream);
    // Whether the frame numbers of stream can tell that a stretch of length bytes lost no frame it
    // needs: an H.264 stream whose numbers are known, no old index that tells, and too short a
    // stretch to hold a whole cycle of frame numbers.
    bool frameNumbersTell(int stream, std::int64_t length) const;
    // The streams that lost video in [from, to) keep no frame before their next key frame, or, where
    // frameNumbersTell, before a frame whose number follows.
    void markLostVideo(std::int64_t from, std::int64_t to, const OldMatch& match);
    // Whether the chunk at p is a video frame of a stream waiting for its next key frame; a key frame
    // ends the wait, and so does a frame whose number follows where the frame numbers are asked.
    // p holds its header and the first bytes of its data.
    bool undecodable(const char* p);
    // Notes the frame number of a kept H.264 frame; p holds the header and bytes of the chunk's data.
    void noteFrameNumber(const char* p, std::int64_t bytes);
    // Whether the H.264 frame at p (bytes of its data in memory) is numbered as the next frame after
    // the last one its stream kept: no frame it needs was lost between them.
    bool framesFollow(const char* p, std::int64_t bytes);

    // The telemetry trailer (DivFixppTrailer.cpp).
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

    // The header list (DivFixppHeaders.cpp): the steps of ParseHeaderList, each at offset b of one
    // level, which it moves past what it takes; false ends the level.
    std::int64_t headerSizeAt(const HeaderLevel& level, std::int64_t off);
    // The element tag at b with its size sizeOffset bytes in, if it is there.
    bool skipHeaderElement(const HeaderLevel& level, std::int64_t& b, const char* tag,
                           std::int64_t sizeOffset);
    bool parseSubList(const HeaderLevel& level, std::int64_t& b, int depth);
    bool parseStreamList(const HeaderLevel& level, std::int64_t& b);
    bool parseOdml(const HeaderLevel& level, std::int64_t& b);

    // The target (DivFixppOutput.cpp).
    bool copyHeader(std::int64_t length);
    bool writePatch(std::int64_t pos, DWORD value);
    void pump(bool now = false);

    // The source, read through a window by the walk and in blocks by the copy of chunks.
    std::unique_ptr<SourceWindow> m_window;
    std::unique_ptr<BlockCopy> m_blockCopy;
    // The header, the index and the end's padding go through it.
    std::unique_ptr<TargetWriter> m_writer;
    Positions m_at;
    WalkEnd m_end;
    StreamEvidence m_streams;
    PumpHook m_pump;
    std::chrono::steady_clock::time_point m_lastPump;
    std::int64_t m_examined = 0;
    ResyncMemo m_memo;
    // Each video stream's decoder test, made when a frame of it is first asked about.
    std::unique_ptr<FrameProbe> m_probes[kStreams];
};
