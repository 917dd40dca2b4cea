#include "updater/ui/KCVUpdaterApp.h"

#include "common/CountryStartup.h"
#include "common/ProgramState.h"
#include "platform/StringTable.h"
#include "platform/ui/FontConfiguration.h"
#include "platform/ui/UiHooks.h"
#include "platform/ui/WinMessage.h"
#include "skin/SkinPalette.h"
#include "updater/CommandLine.h"
#include "updater/ui/KCVUpdaterDlg.h"
#include "updater/ui/MessageLogHook.h"
#include "updater/ui/UpdaterMessageBox.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QLocale>
#include <QtWidgets/QApplication>

#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <memory>

namespace {

// Started by hand, the program has nothing to do: it says how it is started. One who started it from
// a terminal reads that there; one who opened it from a file manager sees no terminal, so a box says it
// too whenever there is a window system to show one.
bool wantsStartedAloneBox()
{
    if (::isatty(STDERR_FILENO))
        return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen");
}

void showStartedAloneBox(const QString& text)
{
    if (scriptedMessageBoxAnswer(text, QString(), MBT_OK))
        return;
    SetUiFace(g_CountryCode);
    SetSkinPalette();
    auto* box = new UpdaterMessageBox();
    box->setWindowTitle(QString::fromLatin1(kUpdaterProgramName));
    QEventLoop loop;
    QObject::connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
    QObject::connect(box, &QDialog::finished, box, &QObject::deleteLater);
    box->SetMessage(MBT_OK, text);
    box->Create();
    box->raise();
    box->activateWindow();
    loop.exec();
}

}  // namespace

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
    // Without fields there is nothing to do: no update window, and no window system needed unless a
    // box must say how the program is started.
    QString startedAlone;
    if (fieldText.isEmpty()) {
        const UiLanguage language = uiLanguage();
        startedAlone = loadUpdaterString(QStringLiteral("UpdaterStartedAlone"), language);
        const QString usage = loadUpdaterString(QStringLiteral("UpdaterUsage"), language);
        std::fputs((startedAlone + QLatin1Char('\n') + usage + QLatin1Char('\n')).toLocal8Bit().constData(),
                   stderr);
        if (!wantsStartedAloneBox())
            return 0;
    }

    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication::setAttribute(Qt::AA_Use96Dpi);
    loadFontConfiguration();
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

    if (!startedAlone.isEmpty()) {
        showStartedAloneBox(startedAlone);
    } else {
        CKCVUpdaterDlg dlg;
        AfxSetMainWnd(&dlg);
        dlg.DoModal();
        AfxSetMainWnd(nullptr);
    }
    setUiHookHandler(nullptr);
    return 0;
}
