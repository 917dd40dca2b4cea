#include "platform/LargePages.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {
// Older C headers lack the name; older kernels refuse the advice, which then leaves the pages to come
// in at their first touch as before.
#ifdef MADV_POPULATE_WRITE
constexpr int kMadvisePopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kMadvisePopulateWrite = 23;
#endif
}  // namespace

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KCV_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KCV_ASAN 1
#endif
#ifdef KCV_ASAN
#include <sanitizer/asan_interface.h>
#endif

void adviseLargePages(const void* data, std::size_t bytes)
{
    if (data == nullptr || bytes < kLargePageBytes)
        return;
    // From the start of the buffer's first small page: a large buffer from malloc is mapped on its
    // own and starts a few bytes into its mapping, and a large page at the mapping's start counts only
    // when the advice covers it whole.
    const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(data) + bytes;
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void populatePages(const void* data, std::size_t bytes)
{
    if (data == nullptr || bytes < kPopulateBytes)
        return;
    const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, kMadvisePopulateWrite);
}

void reserveHeap(std::size_t bytes)
{
    // Pieces under malloc's threshold for mapping a block on its own come from the top of the heap,
    // one after the other. The last one is kept: freed, the others then stay one free block before it
    // that later allocations are cut from, instead of joining the top, which malloc gives back.
    constexpr std::size_t kPiece = std::size_t(64) << 10;
    std::vector<void*> pieces;
    pieces.reserve(bytes / kPiece + 1);
    for (std::size_t taken = 0; taken < bytes; taken += kPiece) {
        void* const piece = std::malloc(kPiece);
        if (!piece)
            break;
        pieces.push_back(piece);
    }
    if (pieces.size() >= 2) {
        const auto [first, last] = std::minmax_element(pieces.begin(), pieces.end());
        const char* const begin = static_cast<const char*>(*first);
        const std::size_t span = std::size_t(static_cast<const char*>(*last) + kPiece - begin);
        populatePages(begin, span);
        std::iter_swap(last, pieces.end() - 1);
        pieces.pop_back();
    }
    for (void* const piece : pieces)
        std::free(piece);
}

namespace {

std::size_t wholeLargePages(std::size_t bytes)
{
    return (bytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
}

// whole bytes (a multiple of the large page) mapped on a boundary of alignment (a multiple of the large
// page too) and advised: one alignment more than needed is mapped, then cut to the range that starts
// on the boundary.
void* mapAligned(std::size_t whole, std::size_t alignment)
{
    void* const mapped =
        ::mmap(nullptr, whole + alignment, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(mapped);
    const std::size_t head = (alignment - at % alignment) % alignment;
    if (head != 0)
        ::munmap(mapped, head);
    char* const data = static_cast<char*>(mapped) + head;
    ::munmap(data + whole, alignment - head);
    ::madvise(data, whole, MADV_HUGEPAGE);
    return data;
}

// A block of pieces: two large pages on a boundary of its own size, so that a piece finds its block
// by its address. The count holds one for each piece not given back, and one for the thread that cuts
// from it until that thread moves on; whoever brings it to zero unmaps the block.
constexpr std::size_t kBlockBytes = 2 * kLargePageBytes;
constexpr std::size_t kHeaderBytes = 64;

struct Block {
    std::atomic<std::size_t> count;
};

std::atomic<std::size_t> g_blocks{0};

void release(Block* block)
{
    if (block->count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
#ifdef KCV_ASAN
        // Whatever is mapped here next starts unpoisoned.
        ASAN_UNPOISON_MEMORY_REGION(block, kBlockBytes);
#endif
        ::munmap(block, kBlockBytes);
        g_blocks.fetch_sub(1, std::memory_order_relaxed);
    }
}

std::size_t pieceBytes(std::size_t bytes)
{
    // Never empty, so that a piece lies inside its block; under ASan with room after it that stays
    // poisoned, so that a write past a table's end is caught.
#ifdef KCV_ASAN
    bytes += kLargePagePieceAlignment;
#endif
    return (std::max<std::size_t>(bytes, 1) + kLargePagePieceAlignment - 1) & ~(kLargePagePieceAlignment - 1);
}

// The block the thread cuts from and how much of it is cut.
struct ThreadBlock {
    Block* block = nullptr;
    std::size_t used = 0;
    ~ThreadBlock()
    {
        if (block)
            release(block);
        block = nullptr;
    }
};

thread_local ThreadBlock t_block;

}  // namespace

void* mapLargePages(std::size_t bytes)
{
    return mapAligned(wholeLargePages(bytes), kLargePageBytes);
}

void unmapLargePages(void* data, std::size_t bytes)
{
    if (data != nullptr)
        ::munmap(data, wholeLargePages(bytes));
}

void* allocateLargePagePiece(std::size_t bytes)
{
    const std::size_t size = pieceBytes(bytes);
    ThreadBlock& own = t_block;
    if (!own.block || own.used + size > kBlockBytes) {
        void* const memory = mapAligned(kBlockBytes, kBlockBytes);
        if (!memory)
            return nullptr;
        g_blocks.fetch_add(1, std::memory_order_relaxed);
#ifdef KCV_ASAN
        ASAN_POISON_MEMORY_REGION(static_cast<char*>(memory) + kHeaderBytes, kBlockBytes - kHeaderBytes);
#endif
        Block* const fresh = new (memory) Block{1};
        if (own.block)
            release(own.block);
        own.block = fresh;
        own.used = kHeaderBytes;
    }
    char* const piece = reinterpret_cast<char*>(own.block) + own.used;
    own.used += size;
    own.block->count.fetch_add(1, std::memory_order_relaxed);
#ifdef KCV_ASAN
    ASAN_UNPOISON_MEMORY_REGION(piece, bytes);
#endif
    return piece;
}

void freeLargePagePiece(void* data, std::size_t bytes)
{
    if (data == nullptr)
        return;
#ifdef KCV_ASAN
    ASAN_POISON_MEMORY_REGION(data, bytes);
#else
    (void)bytes;
#endif
    release(reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(data) & ~(kBlockBytes - 1)));
}

std::size_t largePageBlocks()
{
    return g_blocks.load(std::memory_order_relaxed);
}
