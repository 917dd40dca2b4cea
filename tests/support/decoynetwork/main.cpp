// A stranger's library named like the programs' network module, for the tests that put it where a
// library search would find it (LD_LIBRARY_PATH, the current folder). Loading it runs its constructor,
// which appends a line to the file KCV_DECOY_MARKER names: a test that finds that line knows the
// program ran it. It has no entry point, so a program that loaded it would also call it no module.

#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((constructor)) void markLoaded()
{
    const char* marker = std::getenv("KCV_DECOY_MARKER");
    if (!marker)
        return;
    if (std::FILE* file = std::fopen(marker, "a")) {
        std::fputs("decoy network module loaded\n", file);
        std::fclose(file);
    }
}

}  // namespace
