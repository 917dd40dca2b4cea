#include "platform/LargePages.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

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

namespace {

std::size_t wholeLargePages(std::size_t bytes)
{
    return (bytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
}

}  // namespace

void* mapLargePages(std::size_t bytes)
{
    // One large page more than needed is mapped, then cut to a range that starts on a large page.
    const std::size_t whole = wholeLargePages(bytes);
    void* const mapped =
        ::mmap(nullptr, whole + kLargePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(mapped);
    const std::size_t head = (kLargePageBytes - at % kLargePageBytes) % kLargePageBytes;
    if (head != 0)
        ::munmap(mapped, head);
    char* const data = static_cast<char*>(mapped) + head;
    ::munmap(data + whole, kLargePageBytes - head);
    ::madvise(data, whole, MADV_HUGEPAGE);
    return data;
}

void unmapLargePages(void* data, std::size_t bytes)
{
    if (data != nullptr)
        ::munmap(data, wholeLargePages(bytes));
}
