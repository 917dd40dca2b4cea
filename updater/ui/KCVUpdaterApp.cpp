#include "updater/ui/KCVUpdaterApp.h"

#include "common/CountryStartup.h"
#include "platform/ui/UiHooks.h"
#include "platform/ui/WinMessage.h"
#include "updater/CommandLine.h"
#include "updater/ui/KCVUpdaterDlg.h"
#include "updater/ui/MessageLogHook.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>
#include <QtWidgets/QApplication>

#include <clocale>
#include <csignal>
#include <memory>

CKCVUpdaterApp::CKCVUpdaterApp()
{
    applySystemCountry();
}

int CKCVUpdaterApp::InitInstance(int argc, char** argv)
{
    // The player may have started us with a pipe; a write to it after the player is gone must not
    // end an installation half-way.
    std::signal(SIGPIPE, SIG_IGN);

    const QString fieldText = FieldTextFromArguments(argc, argv);
    SplitCommandLineFields(fieldText);
    // Without fields there is nothing to do: no window, and no window system needed.
    if (fieldText.isEmpty())
        return 0;

    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication::setAttribute(Qt::AA_Use96Dpi);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    // The player's names, so that the settings and folders are the player's.
    QCoreApplication::setApplicationName(QStringLiteral("Kestrova Carvault PC Player"));

    std::unique_ptr<MessageLogHook> messageLog;
    const QString logPath = qEnvironmentVariable(kMessageLogVariable);
    if (!logPath.isEmpty()) {
        messageLog = std::make_unique<MessageLogHook>(logPath);
        setUiHookHandler(messageLog.get());
    }

    {
        CKCVUpdaterDlg dlg;
        AfxSetMainWnd(&dlg);
        dlg.DoModal();
        AfxSetMainWnd(nullptr);
    }
    setUiHookHandler(nullptr);
    return 0;
}
