/*
 * Builds the main window's service sets. The quiet set's parts do nothing. The real set swaps in
 * libvlc, the process runner and the update check, and keeps the quiet set's clock, sleep and
 * warning.
 */
#include "player/PlayerServices.h"

#include "common/FileFunctions.h"
#include "platform/ProcessRunner.h"
#include "player/MapViewerLink.h"
#include "player/VlcControl.h"
#include "telemetry/DivFixppCore.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>

namespace {

// The real objects are allocated together; media, mapViewer and repair point into them, and owned
// keeps them alive.
struct RealParts {
    CVlcControl vlc;
    MapViewerLink mapViewer;
    CDivFixppCore repair;
};

qint64 steadyMs()
{
    // The clock starts on the first call, so times count from then.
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
    while (!until.hasExpired()) {
        PumpMessages();
        // Each pass pumps messages, then sleeps 1 to 10 ms, never past the deadline: 25 ms gives
        // sleeps of about 10, 10 and 5 ms.
        QThread::msleep(std::min<qint64>(10, std::max<qint64>(1, until.remainingTime())));
    }
}

}  // namespace

PlayerServices RealPlayerServices()
{
    auto parts = std::make_shared<RealParts>();
    PlayerServices s = QuietPlayerServices(&parts->vlc);
    CVlcControl* vlc = &parts->vlc;
    s.createMedia = [vlc] { return vlc->Create(); };
    s.runProcess = RunProcess;
    s.updateCheck = [](BOOL startup, UpdateProcessView& view, const UpdateProcessSetup& setup) {
        return UpdateProcess(startup, view, setup);
    };
    s.mapViewer = &parts->mapViewer;
    s.repair = &parts->repair;
    s.owned = parts;
    return s;
}

PlayerServices QuietPlayerServices(IMediaEngine* media)
{
    PlayerServices s;
    s.media = media;
    s.createMedia = [] { return TRUE; };
    s.runProcess = [](QString& output, const QString&, const QStringList&, BOOL) {
        output.clear();
        return FALSE;
    };
    s.updateCheck = [](BOOL, UpdateProcessView&, const UpdateProcessSetup&) { return UpdateProcessResult{}; };
    s.performanceWarning = [](QString& text) { GetPerformanceWarning(text); };
    s.clockMs = steadyMs;
    s.sleepMs = sleepPumping;
    return s;
}
