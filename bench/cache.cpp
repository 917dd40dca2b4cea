// What the benchmark runs need from the page cache, without root.
//   bench_cache sync <file>...    flush each file to the disk (fsync), as a careful writer does
//   bench_cache evict <file>...   flush each file and drop its pages, so the next read comes from the disk

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3 || (std::strcmp(argv[1], "sync") != 0 && std::strcmp(argv[1], "evict") != 0)) {
        std::fprintf(stderr, "usage: bench_cache sync|evict <file>...\n");
        return 2;
    }
    const bool evict = std::strcmp(argv[1], "evict") == 0;
    int rc = 0;
    for (int i = 2; i < argc; ++i) {
        const int fd = ::open(argv[i], O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0 || (evict && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0)) {
            std::perror(argv[i]);
            rc = 1;
        }
        if (fd >= 0)
            ::close(fd);
    }
    return rc;
}
