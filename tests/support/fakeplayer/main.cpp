// A stand-in for the player, for tests only. A real executable, so that /proc/<pid>/exe names this
// file (a script would show its interpreter). On start it writes "<pid>.start" holding "<pid> <size>",
// the size of its own executable, into the folder KCV_FAKE_PLAYER_MARKERS names; on SIGTERM it
// writes "<pid>.term" and ends. With the argument --ignore-term it ignores SIGTERM. It ends on its
// own after a while when a test forgot it.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr unsigned kLifetimeSeconds = 60;

// Written under a temporary name first, so that a reader never sees half a marker.
void writeMarker(const char* folder, const std::string& name, const std::string& text)
{
    if (!folder)
        return;
    const std::string path = std::string(folder) + "/" + name;
    const std::string temporary = path + ".part";
    if (FILE* file = std::fopen(temporary.c_str(), "w")) {
        std::fputs(text.c_str(), file);
        std::fclose(file);
        std::rename(temporary.c_str(), path.c_str());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const bool ignoreTerm = argc > 1 && std::strcmp(argv[1], "--ignore-term") == 0;
    const char* folder = std::getenv("KCV_FAKE_PLAYER_MARKERS");
    const std::string pid = std::to_string(::getpid());

    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    if (ignoreTerm)
        std::signal(SIGTERM, SIG_IGN);
    else
        sigprocmask(SIG_BLOCK, &term, nullptr);
    alarm(kLifetimeSeconds);

    struct stat own {};
    ::stat("/proc/self/exe", &own);
    writeMarker(folder, pid + ".start", pid + " " + std::to_string(own.st_size) + "\n");

    if (ignoreTerm) {
        for (;;)
            pause();
    }
    int signal = 0;
    sigwait(&term, &signal);
    writeMarker(folder, pid + ".term", pid + "\n");
    return 0;
}
