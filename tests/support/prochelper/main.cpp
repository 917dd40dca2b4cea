// A stand-in program for the process tests. It works through its arguments as a list of steps:
//   print N      writes N bytes of a repeating pattern to standard output
//   err N        the same on standard error
//   echo A...    writes each remaining argument on a line of its own
//   sleep MS     sleeps
//   marker PATH  creates the file PATH
//   await PATH   waits until the file PATH exists
//   exit C       exits with code C
// When KCV_PROC_HELPER_STEPS is set, its blank-separated steps run instead of the arguments.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

void pattern(std::FILE* out, long bytes)
{
    for (long i = 0; i < bytes; ++i)
        std::fputc('a' + int(i % 26), out);
    std::fflush(out);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> steps(argv + 1, argv + argc);
    if (const char* env = std::getenv("KCV_PROC_HELPER_STEPS")) {
        steps.clear();
        std::istringstream in(env);
        for (std::string word; in >> word;)
            steps.push_back(word);
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::string& step = steps[i];
        const char* next = i + 1 < steps.size() ? steps[i + 1].c_str() : "0";
        if (step == "print") {
            pattern(stdout, std::atol(next));
            ++i;
        } else if (step == "err") {
            pattern(stderr, std::atol(next));
            ++i;
        } else if (step == "echo") {
            for (++i; i < steps.size(); ++i)
                std::printf("%s\n", steps[i].c_str());
            std::fflush(stdout);
        } else if (step == "sleep") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(next)));
            ++i;
        } else if (step == "marker") {
            if (std::FILE* f = std::fopen(next, "w"))
                std::fclose(f);
            ++i;
        } else if (step == "await") {
            while (::access(next, F_OK) != 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ++i;
        } else if (step == "exit") {
            return std::atoi(next);
        }
    }
    return 0;
}
