#include "player/mainwindow/KestrovaCarvaultPCPlayerApp.h"

#include <QtGui/QGuiApplication>

#include "common/CountryStartup.h"
#include "common/ProgramState.h"
#include "platform/QtTranslations.h"
#include "platform/StringTable.h"
#include "platform/ui/WinMessage.h"
#include "player/mainwindow/KestrovaCarvaultPCPlayerDlg.h"
#include "player/mainwindow/PlayerServices.h"
#include "player/mainwindow/TestScriptDriver.h"
#include "skin/SkinPalette.h"

#include <QtCore/QCoreApplication>

#include <memory>

CKestrovaCarvaultPCPlayerApp::CKestrovaCarvaultPCPlayerApp()
{
    if (applySystemCountry())
        ForceEnglishUiLanguage();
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
    // Lets the desktop match the window to its installed entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.kestrova.CarvaultPCPlayer"));
    // Qt's own choosers and buttons speak the language of our texts.
    installQtTranslations(uiLanguage());
    SetBrowserEmulation();

    // Every skinned window takes its colours and face from here; the controls read them as they are built.
    SetSkinPalette();
    SetUiFace(g_CountryCode);

    // The main window's modal life is the program's life.
    const PlayerServices services = RealPlayerServices();
    CKestrovaCarvaultPCPlayerDlg mainWindow(services);
    AfxSetMainWnd(&mainWindow);
    // Only the end-to-end tests set the variable.
    std::unique_ptr<TestScriptDriver> driver;
    if (const QString script = qEnvironmentVariable(kTestScriptVariable); !script.isEmpty()) {
        QString log = qEnvironmentVariable(kTestLogVariable);
        if (log.isEmpty())
            log = script + QStringLiteral(".log");
        driver = std::make_unique<TestScriptDriver>(mainWindow, script, log);
    }
    mainWindow.DoModal();
    driver.reset();
    AfxSetMainWnd(nullptr);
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
