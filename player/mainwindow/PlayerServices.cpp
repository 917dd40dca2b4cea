/*
 * Builds the two service sets the main window runs on. The real set reaches libvlc, the update
 * check runner, the map viewer link and the repair core. The quiet set does nothing and answers
 * failure or cancel. The real set starts from the quiet one and overrides most of its parts, so
 * the members it leaves alone (engine pointer, clock, sleep, performance warning) keep their quiet
 * form. The file also holds the process runner that keeps the windows answering while it waits,
 * and the stop that the card dialog runs.
 */
#include "player/mainwindow/PlayerServices.h"

#include "common/FileFunctions.h"
#include "common/ProgramState.h"
#include "content/ui/DlgImageConverter.h"
#include "content/ui/DlgPreviewEX.h"
#include "content/ui/Dlgled.h"
#include "platform/ProcessRunner.h"
#include "player/commands/UpdateCheckRunner.h"
#include "player/engine/VlcControl.h"
#include "player/map/MapViewerLink.h"
#include "recordings/BusyGuard.h"
#include "sdcard/ui/SdCardCommand.h"
#include "settings/ui/SettingsEntries.h"
#include "telemetry/DivFixppCore.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QScopeGuard>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>

namespace {

// Holds the real objects together so that one shared pointer keeps them all alive; the lambdas
// below capture raw pointers into it.
struct RealParts {
    UpdateCheckRunner updateCheck;
    CVlcControl vlc;
    MapViewerLink mapViewer;
    CDivFixppCore repair;
};

qint64 steadyMs()
{
    // The clock starts on its first reading, not at program start; only differences between
    // readings are meaningful.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

void sleepPumping(int ms)
{
    const QDeadlineTimer until(ms);
    // Messages are pumped at least every 10 ms so the windows keep painting; each nap is the time
    // left, clamped to 1..10 ms (25 ms left naps 10, 3 left naps 3).
    while (!until.hasExpired()) {
        PumpMessages();
        QThread::msleep(std::min<qint64>(10, std::max<qint64>(1, until.remainingTime())));
    }
}

}  // namespace

PlayerServices RealPlayerServices()
{
    // A single shared allocation gives the parts fixed addresses for the lambdas to point to, and
    // s.owned keeps it alive as long as the services.
    auto parts = std::make_shared<RealParts>();
    // The quiet set comes first: the engine pointer, clock, sleep and performance warning are kept
    // from it, and the rest is replaced below.
    PlayerServices s = QuietPlayerServices(&parts->vlc);
    CVlcControl* vlc = &parts->vlc;
    s.createMedia = [vlc] { return vlc->Create(); };
    s.mediaFault = [vlc] { return engineFaultText(vlc->Fault()); };
    s.runProcess = RunProcessServingWindows;
    UpdateCheckRunner* updateCheck = &parts->updateCheck;
    s.updateCheck = [updateCheck](BOOL startup, UpdateProcessView& view, const UpdateProcessSetup& setup,
                                  std::function<void(const UpdateProcessResult&)> done) {
        updateCheck->Start(startup, view, setup, std::move(done));
    };
    s.mapViewer = &parts->mapViewer;
    s.repair = &parts->repair;
    MapViewerLink* link = &parts->mapViewer;
    s.searchMapViewer = [link] { return link->Search(); };
    s.startMapViewer = [] { return MapViewerLink::StartLauncher(); };
    // The card command stops the players through the given engine; root is replaced only when the
    // dialog ends with IDOK, so a cancel leaves it unchanged.
    s.runDiskDialog = [](QString& root, int modelCode, IMediaEngine& media, QWidget* parent) {
        const SdCardCommandResult outcome = RunSdCardCommand(
            root, modelCode, [&media] { StopPlayersForCard(media); }, parent);
        if (outcome.result == IDOK)
            root = outcome.root;
        return outcome.result;
    };
    s.runLedDialog = [](const QString& folder, QWidget* parent) { return RunLedEditor(folder, parent); };
    s.runImageConverter = [](const QString& path, QWidget* parent) {
        return RunImageConverter(path, parent);
    };
    s.runUserImageEditor = [](QWidget* parent) { return RunUserImageEditor(parent); };
    s.runCreateSetupDialog = [](const QString& root, QWidget* parent) {
        return RunCreateSetupDialog(root, parent);
    };
    s.runOptionDialog = [](QWidget* parent) { return RunSettingsDialog(parent); };
    s.owned = parts;
    return s;
}

BOOL RunProcessServingWindows(QString& output, const QString& program, const QStringList& arguments,
                              BOOL wait)
{
    // A run that is not waited for goes straight to RunProcess; only a waited run pumps messages,
    // shows the busy cursor and holds BusyGuard until the program ends.
    if (!wait)
        return RunProcess(output, program, arguments, FALSE);
    output.clear();
    const BusyGuard busy;
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    const ProcessOutcome outcome =
        RunProcessWhilePumping(program, arguments, kNoProcessTimeLimit, PumpMessages);
    output = outcome.output;
    return outcome.started ? TRUE : FALSE;
}

void StopPlayersForCard(IMediaEngine& media)
{
    // Pause happens only while playing, and the flag is cleared first so the window reads the play
    // state as stopped; Stop follows in every case.
    if (g_IsPlaying) {
        g_IsPlaying = FALSE;
        media.Pause();
    }
    media.Stop();
}

PlayerServices QuietPlayerServices(IMediaEngine* media)
{
    PlayerServices s;
    s.media = media;
    s.createMedia = [] { return TRUE; };
    s.mediaFault = [] { return QString(); };
    // Every quiet part answers failure or cancel, except createMedia, which reports success: no
    // process runs, the map viewer is never found and each dialog returns IDCANCEL.
    s.runProcess = [](QString& output, const QString&, const QStringList&, BOOL) {
        output.clear();
        return FALSE;
    };
    s.updateCheck = [](BOOL, UpdateProcessView&, const UpdateProcessSetup&,
                       const std::function<void(const UpdateProcessResult&)>& done) { done({}); };
    s.performanceWarning = [](QString& text) { GetPerformanceWarning(text); };
    s.clockMs = steadyMs;
    s.sleepMs = sleepPumping;
    s.searchMapViewer = [] { return false; };
    s.startMapViewer = [] { return FALSE; };
    s.runDiskDialog = [](QString&, int, IMediaEngine&, QWidget*) { return int(IDCANCEL); };
    s.runLedDialog = [](const QString&, QWidget*) { return int(IDCANCEL); };
    s.runImageConverter = [](const QString&, QWidget*) { return int(IDCANCEL); };
    s.runUserImageEditor = [](QWidget*) { return int(IDCANCEL); };
    s.runCreateSetupDialog = [](const QString&, QWidget*) { return int(IDCANCEL); };
    s.runOptionDialog = [](QWidget*) { return int(IDCANCEL); };
    return s;
}
