/*
 * Runs once each time the motion snapshot timer is armed. For each open channel it saves the
 * engine's current frame as a 24-bit BMP and loads it into that channel's motion grid. It then
 * swaps each open channel's video pane for its editor. Front is channel 1 (Image1) and rear is
 * channel 2 (Image2).
 */
#include "player/KestrovaCarvaultPCPlayerDlg.h"

#include "common/FileFunctions.h"
#include "common/ProgramState.h"
#include "motion/ui/Motion.h"
#include "motion/ui/MotionAMBACtrl.h"
#include "player/MainWindowState.h"
#include "player/MediaEngine.h"
#include "player/PlayWindow.h"

#include <QtCore/QFile>
#include <QtGui/QImage>

namespace {

// The AMBA control is the editor only in AMBA mode and only when it exists; otherwise the grid
// itself is the editor.
QWidget* channelEditor(CMotion* grid)
{
    if (grid->m_bAmbaMode && grid->m_pAmbaCtrl)
        return grid->m_pAmbaCtrl;
    return grid;
}

}  // namespace

void CKestrovaCarvaultPCPlayerDlg::OnMotionSnapshotTimer()
{
    // Killing the timer first means each arming gives exactly one tick.
    KillTimer(TIMER_MOTION_SNAPSHOT);
    m_Vlc.GetVideoSize(m_sizeFrontVideo, m_sizeRearVideo);

    // The source root is used when no snapshot folder is set, and a slash is appended, so "/card"
    // gives "/card/Image1.png".
    QString folder = m_strSnapshotFolder.isEmpty() ? g_SourceRoot : m_strSnapshotFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');

    struct Channel {
        BOOL open;
        int number;
        CMotion* grid;
        SIZE size;
        QString* bmpPath;
        const char* name;
    };
    const Channel channels[] = {
        {m_bFrontOpen, 1, m_MotionFront, m_sizeFrontVideo, &m_strSnapshotFront, "Image1"},
        {m_bRearOpen, 2, m_MotionRear, m_sizeRearVideo, &m_strSnapshotRear, "Image2"},
    };
    for (const Channel& c : channels) {
        if (!c.open)
            continue;
        // The grid gets the frame size before the snapshot is loaded into it.
        c.grid->m_nImageWidth = c.size.cx;
        c.grid->m_nImageHeight = c.size.cy;
        CreateFolderTree(folder);
        const QString png = folder + QLatin1String(c.name) + QStringLiteral(".png");
        *c.bmpPath = folder + QLatin1String(c.name) + QStringLiteral(".bmp");
        // A failed snapshot skips that channel's loading, but its editor is still shown below.
        if (!m_Vlc.TakeSnapshot(png, c.number))
            continue;
        QImage image;
        // An unreadable snapshot ends the tick before any editor is shown.
        if (!image.load(png, "PNG"))
            return;
        // The editors read 24-bit bitmaps.
        image.convertToFormat(QImage::Format_RGB888).save(*c.bmpPath, "BMP");
        QFile::remove(png);
        c.grid->LoadSnapshot(c.number);
    }

    if (m_bFrontOpen) {
        m_FrontVideo->hide();
        QWidget* editor = channelEditor(m_MotionFront);
        editor->show();
        editor->update();
    }
    if (m_bRearOpen) {
        m_RearVideo->hide();
        QWidget* editor = channelEditor(m_MotionRear);
        editor->show();
        editor->update();
        if (g_ViewMode == VIEW_FRONT)
            OnRadioSelect(255);
    }
}
