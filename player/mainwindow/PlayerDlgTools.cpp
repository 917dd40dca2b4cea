#include "common/ModelTable.h"
#include "player/mainwindow/KestrovaCarvaultPCPlayerDlg.h"

#include "common/DeviceIdentification.h"
#include "common/ProgramState.h"
#include "platform/NetworkLibrary.h"
#include "platform/StringTable.h"
#include "platform/ui/UiHooks.h"
#include "player/dialogs/DlgAdjustment.h"
#include "player/dialogs/DlgRotate1CH.h"
#include "player/engine/MediaEngine.h"
#include "player/mainwindow/MainWindowState.h"
#include "player/mainwindow/PlayWindow.h"
#include "player/mainwindow/PlayerCommandSteps.h"
#include "player/map/MapViewerLink.h"
#include "recordings/BusyGuard.h"
#include "skin/DlgMessage.h"
#include "skin/DropListWnd.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtGui/QGuiApplication>

namespace {

constexpr int kNoRotation = 360;
constexpr double kNightValue = 1.4;
constexpr double kDayValue = 1.0;

bool IsRotation(int state)
{
    return state == 0 || state == 1 || state == 90 || state == 180 || state == 270;
}

RECT ScreenRectOf(const QWidget* w)
{
    const QPoint origin = w->mapToGlobal(QPoint(0, 0));
    return RECT{origin.x(), origin.y(), origin.x() + w->width(), origin.y() + w->height()};
}

}  // namespace

void CKestrovaCarvaultPCPlayerDlg::OnAdjust()
{
    if (!Engine().IsOpen() || RefuseWhileMotionEdit(m_motion.IsEditing()))
        return;
    PauseForDialog(*this);
    CDlgAdjustment dialog(this);
    dialog.m_pVlc = &Engine();
    dialog.Init(&m_fContrast, &m_fBrightness, m_bNightMode);
    const int result = dialog.DoModal();
    if (result == IDOK && m_bNightMode &&
        (m_fContrast != float(kNightValue) || m_fBrightness != float(kNightValue)))
        m_bNightMode = FALSE;
}

void CKestrovaCarvaultPCPlayerDlg::OnNightMode()
{
    if (!Engine().IsOpen() || RefuseWhileMotionEdit(m_motion.IsEditing()))
        return;
    m_bNightMode = !m_bNightMode;
    const double value = m_bNightMode ? kNightValue : kDayValue;
    m_fContrast = m_fBrightness = float(value);
    Engine().SetBrightness(value);
    Engine().SetContrast(value);
}

void CKestrovaCarvaultPCPlayerDlg::OnRotate()
{
    if (!Engine().IsOpen() || RefuseWhileMotionEdit(m_motion.IsEditing()))
        return;
    if (m_magnifier.Mode() == ZOOM_ON) {
        ShowMessageId(676, MBT_OK);
        return;
    }
    PauseForDialog(*this);
    CDlgRotate1CH dialog(this);
    dialog.m_pRotateFront = &m_nRotateFront;
    dialog.m_pRotateRear = &m_nRotateRear;
    dialog.m_pVlc = &Engine();
    dialog.DoModal();
}

void CKestrovaCarvaultPCPlayerDlg::OnZoom()
{
    if (!Engine().IsOpen())
        return;
    // The magnifier works on the picture as recorded: a flip or turn in force is undone first,
    // so that the states the rotation dialog shows (none) are what the players show.
    if (IsRotation(m_nRotateFront) || IsRotation(m_nRotateRear)) {
        Engine().RotateOff();
        Engine().Magnify(m_magnifier.Mode());
    }
    m_nRotateFront = m_nRotateRear = kNoRotation;
    const int hitPane = HitTestVideoPane();
    RefreshPaneRects();
    m_magnifier.Toggle(hitPane);
}

void CKestrovaCarvaultPCPlayerDlg::OnPlaySpeed()
{
    if (refuseWithoutEngine() || !Engine().IsOpen())
        return;
    const RECT button = ScreenRectOf(GetDlgItem(186));
    CDropListWnd* list = g_TimeLapseMode ? m_pTimeLapseSpeedList : m_pPlaySpeedList;
    // The time-lapse rows are the recording's own speeds, ten times the play rate.
    list->m_fCurrentValue = g_TimeLapseMode ? m_panes.PlayRate() * 10 : m_panes.PlayRate();
    list->ShowAt(button.bottom, button.left - 1);
    list->show();
}

void CKestrovaCarvaultPCPlayerDlg::OnSpeedUnit()
{
    const RECT button = ScreenRectOf(GetDlgItem(184));
    m_pSpeedUnitList->ShowAt(button.bottom, button.left - 1);
    m_pSpeedUnitList->show();
}

void CKestrovaCarvaultPCPlayerDlg::OnSetting()
{
    PauseForDialog(*this);
    if (g_ModelCode == MODEL_7100FHD && g_TimeLapseMode) {
        ShowMessageId(619, MBT_OK);
        return;
    }
    QString root = g_SourceRoot;
    const bool noSizes = GetSetupFileSize() == 0 && GetSetupRecordSize() == 0;
    if (g_ModelCode == 0 || (g_ModelCode == MODEL_7100FHD && noSizes)) {
        if (g_ModelCode == MODEL_7100FHD)
            root = g_CardRoot;
        if (root.isEmpty()) {
            ShowMessageId(627, MBT_OK);
            return;
        }
        if (ShowMessageId(682, MBT_OKCANCEL) != IDYES)
            return;
        // The create dialog gives this window both sizes through its access.
        if (m_services.runCreateSetupDialog(root, this) != IDOK) {
            // The dialog ends without a file when the user closes it without choosing a model (a
            // write failure was told in the dialog already): say what creates one.
            ShowMessage(MBT_OK, loadString(QStringLiteral("SetupNotCreated")));
            return;
        }
        ShowMessageId(683, MBT_OK);
    }
    // The create dialog may have set both sizes just now.
    const int fileSize = GetSetupFileSize();
    const int recordSize = GetSetupRecordSize();
    if (fileSize != 0 && fileSize == recordSize)
        m_services.runOptionDialog(this);
    else if (fileSize < recordSize)
        ShowMessageId(669, MBT_OK);
    else if (fileSize > recordSize)
        ShowMessageId(670, MBT_OK);
}

void CKestrovaCarvaultPCPlayerDlg::OnLedEditor()
{
    if (!Engine().IsOpen() || RefuseWhileMotionEdit(m_motion.IsEditing()))
        return;
    PauseForDialog(*this);
    // Model 305 plays from the card's VIDEO folder; its messages live at the card root.
    const QString folder =
        (g_ModelCode == MODEL_5100FHD ? g_CardRoot : g_SourceRoot) + QStringLiteral("Setup/");
    if (m_services.runLedDialog(folder, this) == IDCANCEL)
        ShowMessageId(640, MBT_OK);
}

void CKestrovaCarvaultPCPlayerDlg::OnDisplayImage()
{
    if (!Engine().IsOpen() || RefuseWhileMotionEdit(m_motion.IsEditing()))
        return;
    PauseForDialog(*this);
    m_services.runImageConverter(g_SourceRoot + QStringLiteral("Setup/picture.bmp"), this);
}

void CKestrovaCarvaultPCPlayerDlg::OnUserImage()
{
    if (RefuseWhileMotionEdit(m_motion.IsEditing()))
        return;
    PauseForDialog(*this);
    m_services.runUserImageEditor(this);
}

void CKestrovaCarvaultPCPlayerDlg::OnMapViewer()
{
    // The window keeps painting while the launcher gets its time; no other command starts meanwhile.
    const BusyGuard busy;
    const auto search = [this] { return m_services.searchMapViewer(); };
    // A launcher that did not start (no viewer in its folder) brings no window to wait for: it is not
    // run again nor the window looked for, and the box says so as soon as that one run has ended.
    bool started = true;
    const auto launch = [this, &started] {
        if (started)
            started = m_services.startMapViewer() != FALSE;
    };
    // The viewer takes its time to open its window; the pointer says the player waits for it.
    const auto wait = [this, &started](int ms) {
        if (!started)
            return;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        m_services.sleepMs(ms);
    };
    const auto repaintMapButton = [this] {
        if (QWidget* button = GetDlgItem(1192))
            button->update();
    };

    if (m_bMapViewerOn) {
        // The position tick looks for the window again; the map stays on meanwhile.
        if (!search()) {
            launch();
            wait(2000);
        }
        repaintMapButton();
        return;
    }
    const auto searchAgain = [&] { return started && search(); };
    if (!search()) {
        launch();
        wait(1000);
    }
    if (!searchAgain()) {
        wait(1000);
        if (!searchAgain()) {
            launch();
            wait(1000);
        }
        if (!searchAgain()) {
            // Without the network module no viewer's window can be reached: the program is incomplete.
            if (!NetworkLibrary::shared().isLoaded()) {
                ShowMessage(MBT_OK, loadString(QStringLiteral("NetworkModuleMissing"))
                                        .arg(QDir::toNativeSeparators(NetworkLibrary::sharedPath())));
                repaintMapButton();
                return;
            }
            // The viewer does not come with the player: the box says where it belongs, or that the
            // one there did not start.
            const QString folder = QDir::cleanPath(MapViewerFolder());
            const bool present =
                QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(kMapViewerProgramName)));
            ShowMessage(MBT_OK, loadString(present ? QStringLiteral("MapViewerNotFound")
                                                   : QStringLiteral("MapViewerMissing"))
                                    .arg(QDir::toNativeSeparators(folder)));
            repaintMapButton();
            return;
        }
    }
    repaintMapButton();
    m_bMapViewerOn = TRUE;
}

void CKestrovaCarvaultPCPlayerDlg::OnSelectDrive()
{
    if (RefuseWhileMotionEdit(m_motion.IsEditing()))
        return;
    QString root = g_SourceRoot;
    const int result = m_services.runDiskDialog(root, g_ModelCode, Engine(), this);
    // The dialog stops the players before it touches a card, whatever the answer.
    RepaintPlayButton(*this);
    if (result != IDOK)
        return;
    SetSourceRoot(root);
    UpdateProcess(FALSE);
    SetPlayState(*this, false);
    OpenSource(FALSE);
}

void CKestrovaCarvaultPCPlayerDlg::OnSelectFolder()
{
    if (RefuseWhileMotionEdit(m_motion.IsEditing()))
        return;
    QString folder = chooseFolder(this, QString(), QString());
    if (folder.isEmpty())
        return;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    SetSourceRoot(folder);
    UpdateProcess(FALSE);
    SetPlayState(*this, false);
    OpenSource(FALSE);
}
