#include "player/KestrovaCarvaultPCPlayerApp.h"

#include "common/CountryStartup.h"
#include "platform/StringTable.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QDialog>

CKestrovaCarvaultPCPlayerApp::CKestrovaCarvaultPCPlayerApp() : CKestrovaCarvaultPCPlayerApp(QLocale::system())
{
}

CKestrovaCarvaultPCPlayerApp::CKestrovaCarvaultPCPlayerApp(const QLocale& systemLocale)
{
    if (applySystemCountry(systemLocale))
        ForceEnglishUiLanguage();
}

BOOL CKestrovaCarvaultPCPlayerApp::InitInstance()
{
    // The key name the registry functions and the update program share.
    QCoreApplication::setApplicationName(QStringLiteral("Kestrova Carvault PC Player"));
    SetBrowserEmulation();

    // A plain main window until the real one takes its place; its modal life is the program's life.
    QDialog mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("Kestrova Carvault PC Player"));
    mainWindow.resize(1024, 720);
    mainWindow.exec();
    return FALSE;
}

int CKestrovaCarvaultPCPlayerApp::ExitInstance()
{
    ++m_ExitInstanceCount;
    return 0;
}

void CKestrovaCarvaultPCPlayerApp::ForceEnglishUiLanguage()
{
    setUiLanguage(UiLanguage::English);
}

void CKestrovaCarvaultPCPlayerApp::SetBrowserEmulation()
{
    // There is no embedded browser control to configure here, so nothing is written.
}
