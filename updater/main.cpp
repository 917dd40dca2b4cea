#include "updater/ui/KCVUpdaterApp.h"

#include <csignal>

int main(int argc, char** argv)
{
    // A write past the file-size limit fails with EFBIG, which every writer reports and cleans up
    // after, rather than ending the program by SIGXFSZ half-way through a file.
    std::signal(SIGXFSZ, SIG_IGN);
    CKCVUpdaterApp theApp;
    return theApp.InitInstance(argc, argv);
}
