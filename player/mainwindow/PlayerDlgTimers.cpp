#include "player/mainwindow/KestrovaCarvaultPCPlayerDlg.h"

#include "common/FileFunctions.h"
#include "common/ProgramState.h"
#include "motion/ui/Motion.h"
#include "motion/ui/MotionAMBACtrl.h"
#include "platform/StandardFolders.h"
#include "player/engine/MediaEngine.h"
#include "player/mainwindow/MainWindowState.h"
#include "player/mainwindow/PlayTime.h"
#include "player/mainwindow/PlayWindow.h"
#include "recordings/BusyGuard.h"
#include "telemetry/ui/DataParser.h"
#include "updater/CommandLine.h"

#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtGui/QImage>

void CKestrovaCarvaultPCPlayerDlg::OnTimer(UINT_PTR id)
{
    switch (id) {
        case TIMER_AFTER_OPEN:
            OnAfterOpenTimer();
            break;
        case TIMER_RELAYOUT:
            KillTimer(id);
            relayout();
            GetClientWidget()->update();
            break;
        case TIMER_VIEW_SWITCH:
            OnViewSwitchTimer();
            break;
        case TIMER_MOTION_SNAPSHOT:
            OnMotionSnapshotTimer();
            break;
        case TIMER_AUTO_NEXT:
            OnAutoNextTimer();
            break;
        case TIMER_MEDIA_CLOCK:
            OnMediaClockTimer();
            break;
        case TIMER_START_UPDATER:
            OnStartUpdaterTimer();
            break;
        default:
            KillTimer(id);
            break;
    }
}

void CKestrovaCarvaultPCPlayerDlg::OnAfterOpenTimer()
{
    KillTimer(TIMER_AFTER_OPEN);
    // Paused within the wait, the moment still needs its length: the label, the graph's cursor and
    // the values would otherwise go on with the moment before's.
    if (!Engine().IsOpen())
        return;
    qint64 length = 0;
    Engine().GetLength(length);
    m_nMediaLength = length;
    Engine().SetBrightness(m_fBrightness);
    Engine().SetContrast(m_fContrast);
    // The graph places clicks and the cursor by the length, with telemetry or without.
    if (length >= 0) {
        m_Graph->SetTotalMs(int(length));
        m_Graph->update();
    }
    m_TimeLabel->SetTime(int(length), 0);
    showEngineMoment();
    // Away from the normal rate the sound stays off, as the play-speed choice left it.
    Engine().SetVolume(m_bSoundOn ? m_nVolume : 0);
}

void CKestrovaCarvaultPCPlayerDlg::OnViewSwitchTimer()
{
    KillTimer(TIMER_VIEW_SWITCH);
    m_magnifier.ViewSwitched();
}

void CKestrovaCarvaultPCPlayerDlg::OnAutoNextTimer()
{
    // A command that holds the window (a copy, a capture) ends first; the next recording follows then.
    if (BusyGuard::IsBusy())
        return;
    int front = 0;
    int rear = 0;
    Engine().PauseStillPlaying(front, rear);
    const auto idle = [](int state) { return state == 0 || state == 4 || state == 5 || state == 6; };
    if (!idle(front) || !idle(rear))
        return;
    KillTimer(TIMER_AUTO_NEXT);
    OnPlayNext();
    m_bAutoNextArmed = FALSE;
}

void CKestrovaCarvaultPCPlayerDlg::OnStartUpdaterTimer()
{
    KillTimer(TIMER_START_UPDATER);
    // The text the update check formatted when the user said yes: by now the source may be another
    // folder (the card's "VIDEO" folder), which must not reach the update program.
    UpdateProcessResult start = m_UpdaterStart;
    start.start = UpdaterStart::StartAndClose;
    if (start.program.isEmpty())
        start.program = programFolder() + QLatin1Char('/') + QLatin1String(kUpdaterProgramName);
    // A program that does not start is not reported; the player closes all the same.
    StartUpdater(start, m_services.runProcess);
    SendMessage(this, WM_CLOSE, 0, 0);
}

void CKestrovaCarvaultPCPlayerDlg::OnMotionSnapshotTimer()
{
    KillTimer(TIMER_MOTION_SNAPSHOT);
    // The press left the engine playing for these pictures: a paused engine shows no new picture
    // and its snapshots fail. However the tick ends, the engine pauses then (libvlc's 3 is playing).
    const auto pause = qScopeGuard([this] {
        if (Engine().GetMediaState(m_panes.FrontOpen() ? 1 : 2) == 3)
            Engine().Pause();
    });
    m_panes.ReadVideoSizes();

    // Snapshots go only to the edit's private folder, never beside the user's recordings.
    if (m_motion.SnapshotFolder().isEmpty())
        return;
    QString folder = m_motion.SnapshotFolder();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');

    struct Channel {
        BOOL open;
        int number;
        CMotion* grid;
        SIZE size;
        const char* name;
    };
    const Channel channels[] = {
        {m_panes.FrontOpen(), 1, m_MotionFront, m_panes.VideoSize(1), "Image1"},
        {m_panes.RearOpen(), 2, m_MotionRear, m_panes.VideoSize(2), "Image2"},
    };
    for (const Channel& c : channels) {
        if (!c.open)
            continue;
        c.grid->m_nImageWidth = c.size.cx;
        c.grid->m_nImageHeight = c.size.cy;
        CreateFolderTree(folder);
        const QString png = folder + QLatin1String(c.name) + QStringLiteral(".png");
        const QString bmpPath = folder + QLatin1String(c.name) + QStringLiteral(".bmp");
        m_motion.SetSnapshot(c.number, bmpPath);
        if (!Engine().TakeSnapshot(png, c.number))
            continue;
        QImage image;
        // An unreadable snapshot ends the tick before any editor is shown.
        if (!image.load(png, "PNG"))
            return;
        // The editors read 24-bit bitmaps.
        image.convertToFormat(QImage::Format_RGB888).save(bmpPath, "BMP");
        QFile::remove(png);
        c.grid->LoadSnapshot(c.number);
    }

    if (m_panes.FrontOpen()) {
        m_panes.HideVideo(1);
        QWidget* editor = channelEditor(m_MotionFront);
        editor->show();
        editor->update();
    }
    if (m_panes.RearOpen()) {
        m_panes.HideVideo(2);
        QWidget* editor = channelEditor(m_MotionRear);
        editor->show();
        editor->update();
        if (m_panes.ViewMode() == VIEW_FRONT)
            OnRadioSelect(255);
    }
}
