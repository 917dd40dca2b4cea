#include "platform/ui/FontConfiguration.h"
#include "player/mainwindow/KestrovaCarvaultPCPlayerApp.h"

#include <QtWidgets/QApplication>

#include <clocale>

int main(int argc, char** argv)
{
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
