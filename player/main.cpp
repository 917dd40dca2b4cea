#include "platform/LargePages.h"
#include "platform/ui/FontConfiguration.h"
#include "player/mainwindow/KestrovaCarvaultPCPlayerApp.h"

#include <QtWidgets/QApplication>

#include <clocale>
#include <csignal>

int main(int argc, char** argv)
{
    // A write past the file-size limit fails with EFBIG, which every writer reports and cleans up
    // after, rather than ending the program by SIGXFSZ half-way through a file.
    std::signal(SIGXFSZ, SIG_IGN);
    // The heap the window's thousands of objects are made in, brought in at once: about what the
    // window takes until its first picture.
    reserveHeap(std::size_t(2) << 20);
    // Country code and UI language come first, as everything after reads them.
    CKestrovaCarvaultPCPlayerApp theApp;
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication::setAttribute(Qt::AA_Use96Dpi);
    loadFontConfiguration();
    QApplication app(argc, argv);
    // QApplication loads the user's locale; numbers are written and read in the C form everywhere.
    std::setlocale(LC_NUMERIC, "C");
    theApp.InitInstance();
    return theApp.ExitInstance();
}
