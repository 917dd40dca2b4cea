#pragma once
// Large buffers filled once (a card's listing of hundreds of thousands of names, the tables a scan
// builds from it) are backed by 2 MiB pages where the kernel has them: filled in 4 KiB pages, each
// first touch costs a page fault, and on a virtual machine those faults cost more than the bytes they
// bring in. Where the kernel gives no large pages nothing changes but the page size.

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

inline constexpr std::size_t kLargePageBytes = std::size_t(2) << 20;

// Advises the buffer [data, data + bytes) from its first small page on, when it can hold a 2 MiB page;
// a smaller one is left alone. For a buffer another allocator made (a Qt container's).
void adviseLargePages(const void* data, std::size_t bytes);

// Brings in the whole small pages of a buffer about to be filled, of 64 KiB or more, in one call: each
// page's first touch would otherwise be a page fault of its own. For a buffer of known size another
// allocator made (a Qt container's), too small for, or not placed on, large pages.
inline constexpr std::size_t kPopulateBytes = std::size_t(64) << 10;
void populatePages(const void* data, std::size_t bytes);

// Brings in, in one call, the next bytes of the heap that malloc cuts small blocks from: a program's
// start makes thousands of small objects, and each new page of the heap they fill would otherwise come
// in by a page fault of its own. Call once, early; the bytes stay the program's, as free heap (64 KiB
// of them in use).
void reserveHeap(std::size_t bytes);

// Memory of bytes (at least kLargePageBytes) mapped on its own, on a 2 MiB boundary and advised,
// zero bytes to start with; null when none is left. Given back with unmapLargePages(data, bytes).
void* mapLargePages(std::size_t bytes);
void unmapLargePages(void* data, std::size_t bytes);

// Memory of bytes (less than kLargePageBytes), zero bytes to start with, cut from a block of large pages
// the calling thread shares with its other tables: the many middle-sized tables of one scan then share
// a few large pages instead of each faulting in its own small ones. Handed out in order and never
// reused: a block is given back when every piece of it is and its thread has moved on to the next one
// or ended.
// Given back with freeLargePagePiece(data, bytes), from any thread. Null when no memory is left.
void* allocateLargePagePiece(std::size_t bytes);
void freeLargePagePiece(void* data, std::size_t bytes);
// The blocks mapped now, in all threads (for tests).
std::size_t largePageBlocks();
inline constexpr std::size_t kLargePagePieceAlignment = 16;

// The allocator of vectors that may grow to megabytes: a buffer of 2 MiB or more is mapped as above,
// a smaller one is a piece of the thread's block. Either starts as zero bytes; with kZeroed an element
// made without a value is left so (for tables of slots that zero means free), and such a vector is
// made at its full size at once (a new vector of count elements), never shrunk and grown again.
template <typename T, bool kZeroed = false>
struct LargeAllocator {
    using value_type = T;
    template <typename U>
    struct rebind {
        using other = LargeAllocator<U, kZeroed>;
    };

    LargeAllocator() = default;
    template <typename U>
    LargeAllocator(const LargeAllocator<U, kZeroed>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        static_assert(alignof(T) <= kLargePagePieceAlignment, "pieces are aligned to 16 bytes");
        const std::size_t bytes = count * sizeof(T);
        void* const memory = bytes >= kLargePageBytes ? mapLargePages(bytes) : allocateLargePagePiece(bytes);
        if (!memory)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, std::size_t count) noexcept
    {
        if (count * sizeof(T) >= kLargePageBytes)
            unmapLargePages(memory, count * sizeof(T));
        else
            freeLargePagePiece(memory, count * sizeof(T));
    }

    template <typename U, typename... Args>
    void construct(U* at, Args&&... args)
    {
        if constexpr (kZeroed && sizeof...(Args) == 0) {
            static_assert(std::is_trivially_copyable_v<U>, "only for types that zero bytes make");
        } else {
            ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
        }
    }

    template <typename U>
    bool operator==(const LargeAllocator<U, kZeroed>&) const noexcept
    {
        return true;
    }
};
