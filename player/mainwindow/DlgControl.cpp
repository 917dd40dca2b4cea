/*
 * Builds the main window's controls from the MainWindowControls table, keeps the GPS and speed
 * readout in step with playback, paints the client background and handles the volume and
 * map-provider commands. UpdatePosition reads a fix from the graph on each tick and feeds the
 * speed label, the embedded map and the external map viewer. ResetPositionState returns all of
 * that to the no-fix defaults. The volume commands change m_nVolume and then go through
 * applyVolume, which drives both the engine and the slider.
 */
#include "player/mainwindow/DlgControl.h"

#include "common/ModelTable.h"
#include "common/ProgramState.h"
#include "common/TwoChannelSource.h"
#include "motion/ui/Motion.h"
#include "motion/ui/MotionAMBACtrl.h"
#include "platform/StringTable.h"
#include "platform/ui/ColorConvert.h"
#include "player/engine/MediaEngine.h"
#include "player/mainwindow/DrawGps.h"
#include "player/mainwindow/MainWindowControls.h"
#include "player/mainwindow/MainWindowState.h"
#include "player/mainwindow/PlayTime.h"
#include "player/mainwindow/PlayWindow.h"
#include "player/mainwindow/PlayWindowEmpty.h"
#include "player/map/HtmlMap.h"
#include "player/map/MapViewerCommand.h"
#include "player/map/MapViewerLink.h"
#include "recordings/CardDisplayName.h"
#include "skin/DialogLayout.h"
#include "skin/DropListWnd.h"
#include "skin/GdiDraw.h"
#include "skin/SkinButton.h"
#include "skin/SkinListCtrl.h"
#include "skin/SkinPalette.h"
#include "skin/SkinRadioButton.h"
#include "skin/SkinScope.h"
#include "skin/SkinSlider.h"
#include "telemetry/GpsFix.h"
#include "telemetry/ui/DataParser.h"

#include <QtGui/QCursor>

CDlgControl::CDlgControl(const PlayerServices& services, QWidget* parent)
    : CDrawFrame(101, parent), m_services(services), m_panes(*services.media)
{
    // Until a first valid fix arrives, the map and the viewer are given these default coordinates.
    m_dLastLongitude = kDefaultLongitude;
    m_dLastLatitude = kDefaultLatitude;
    SetClientSize(DialogUnitsToPixelsX(kMainTemplateWidth), DialogUnitsToPixelsY(kMainTemplateHeight));
    // The window manager refuses smaller sizes (the limit is the whole window's).
    setMinimumSize(kMainMinTrackWidth, kMainMinTrackHeight);
    createControls();
    // The window registers itself for the dialogs only once its controls exist.
    SetMainWindowAccess(this);
}

CDlgControl::~CDlgControl()
{
    // The registration is cleared only while it still points at this window, so another window's
    // registration is left in place.
    if (GetMainWindowAccess() == this)
        SetMainWindowAccess(nullptr);
}

void CDlgControl::createControls()
{
    QWidget* client = GetClientWidget();
    // These counters index m_Buttons and m_Radios in table order, so the table may hold at most 27
    // buttons and 5 radios, the sizes of those arrays.
    int button = 0;
    int radio = 0;
    for (const MainControlEntry& c : MainWindowControls()) {
        QWidget* w = nullptr;
        switch (c.kind) {
            case MainControlClass::Button:
                w = m_Buttons[button++] = new CSkinButton(client, c.id);
                break;
            case MainControlClass::Radio:
                w = m_Radios[radio++] = new CSkinRadioButton(client, c.id);
                break;
            case MainControlClass::Slider:
                w = m_VolumeSlider = new CSkinSlider(client, c.id);
                break;
            case MainControlClass::List:
                w = m_list.CreateList(client, c.id);
                break;
            case MainControlClass::VideoPane:
                w = m_panes.CreatePane(client, c.id);
                break;
            case MainControlClass::Placeholder:
                w = m_panes.CreatePlaceholder(client, c.id);
                break;
            case MainControlClass::GridEditor:
                // Id 189 selects the front grid editor and any other id the rear one; in the same
                // way, 1053 selects the front rectangle editor.
                w = (c.id == 189 ? m_MotionFront : m_MotionRear) = new CMotion(client, c.id);
                break;
            case MainControlClass::NodeEditor:
                w = (c.id == 1053 ? m_MotionRectFront : m_MotionRectRear) = new CMotionAMBACtrl(client, c.id);
                break;
            case MainControlClass::Scope:
                w = m_Scope = new CSkinScope(client, c.id);
                break;
            case MainControlClass::SpeedLabel:
                w = m_SpeedLabel = new CDrawGps(client, c.id);
                // The label reads its text and validity from this window when it paints, so
                // setting m_strSpeed and m_bGpsValid and then calling update() is enough to change
                // it.
                m_SpeedLabel->SetReadingSource([this] {
                    return SpeedReading{m_bGpsValid != FALSE, m_strSpeed};
                });
                break;
            case MainControlClass::TimeLabel:
                w = m_TimeLabel = new CPlayTime(client, c.id);
                break;
            case MainControlClass::Graph:
                w = m_Graph = new CDataParser(client, c.id);
                break;
            case MainControlClass::MapArea: {
                auto* area = new CWnd(client);
                area->SetDlgCtrlID(c.id);
                w = area;
                break;
            }
        }
        // The table gives positions in dialog units; they are converted to client pixels here.
        w->setGeometry(toQRect(DialogControlRect(c.x, c.y, c.w, c.h)));
        w->setVisible(c.visible);
    }
    // Controls sharing the video area stack in this order: the panes, their placeholders, the editors.
    m_panes.RaisePlaceholders();
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_MotionFront, m_MotionRear, m_MotionRectFront, m_MotionRectRear})
        w->raise();
}

QWidget* CDlgControl::GetDlgItem(int id) const
{
    return ::GetDlgItem(GetClientWidget(), id);
}

RECT CDlgControl::ClientRectOf(int id) const
{
    const QWidget* w = GetDlgItem(id);
    // An unknown id yields an all-zero rectangle.
    return w ? fromQRect(w->geometry()) : RECT{};
}

void CDlgControl::ResetPositionState()
{
    // Closes both panes and returns the speed, the GPS state and the coordinates to their no-fix
    // values, with three hyphens as the speed text.
    m_panes.SetFrontOpen(FALSE);
    m_panes.SetRearOpen(FALSE);
    m_nLastSpeed = 0;
    m_nSpeedReadout = 0;
    m_bGpsReadout = FALSE;
    m_list.SetRowStep(0);
    m_bGpsValid = FALSE;
    m_strSpeed = QStringLiteral("---");
    m_dLastLongitude = kDefaultLongitude;
    m_dLastLatitude = kDefaultLatitude;
    // The viewer's window is looked for again before the next message goes out.
    if (m_services.mapViewer)
        m_services.mapViewer->Clear();
    m_bMapViewerOn = FALSE;
}

void CDlgControl::UpdatePosition(int playTimeMs)
{
    const QString displayName = cardDisplayName(g_SourceRoot);
    GpsFix fix;
    // I2 cards read their fix from GPS0 whatever the model; all other cards pick the reader by the
    // model's telemetry layout.
    if (displayName == QLatin1String("I2")) {
        fix = m_Graph->GetGpsFromGps0(playTimeMs);
    } else {
        switch (TelemetryLayoutOf(g_ModelCode)) {
            case TelemetryLayout::Mp4Udta:
                fix = m_Graph->GetGpsAtMp4Udta(playTimeMs);
                break;
            case TelemetryLayout::Mp4Finf:
                fix = m_Graph->GetGpsAtFinf(playTimeMs);
                break;
            default:
                fix = m_Graph->GetGpsAt(playTimeMs);
                break;
        }
    }
    m_bGpsValid = fix.valid;
    if (fix.valid) {
        m_dLastLongitude = fix.longitude;
        m_dLastLatitude = fix.latitude;
    } else {
        // Without a valid fix, the last known coordinates (or the defaults) are reused, so the map
        // keeps its place.
        fix.longitude = m_dLastLongitude;
        fix.latitude = m_dLastLatitude;
    }

    const bool mph = m_nSpeedUnit == SPEED_MPH;
    // Example: 100 km/h in mph gives 100 × 0.6213 = 62.13, truncated to 62 and shown as "062";
    // %03d pads to three digits, and larger numbers show all their digits.
    const int speed = mph ? int(double(fix.speed) * 0.6213) : fix.speed;
    m_strSpeed = QString::asprintf("%03d", speed);

    if (m_Map)
        m_Map->SetPosition(formatLf(fix.longitude), formatLf(fix.latitude));
    if (MapViewerLink* viewer = m_services.mapViewer) {
        // The viewer is looked for on every tick. When it is found, a position is sent only while
        // the viewer is switched on; when it is not found, the switch is turned off, so positions
        // resume only after it is turned on again.
        const bool found = viewer->Search();
        if (found && m_bMapViewerOn)
            viewer->SendPosition(fix.latitude, fix.longitude);
        else if (!found)
            m_bMapViewerOn = FALSE;
    }

    m_bGpsReadout = m_bGpsValid;
    m_nLastSpeed = speed;
    m_SpeedLabel->update();
}

void CDlgControl::ResetSpeedReadout(const QString& speed)
{
    m_strSpeed = speed;
    m_bGpsValid = FALSE;
    m_bGpsReadout = FALSE;
    m_SpeedLabel->update();
}

int CDlgControl::HitTestVideoPaneAt(POINT pt) const
{
    return m_magnifier.PaneAt(pt);
}

int CDlgControl::HitTestVideoPane() const
{
    // The global cursor position is mapped into client coordinates before the pane test.
    const QPoint p = GetClientWidget()->mapFromGlobal(QCursor::pos());
    return HitTestVideoPaneAt(POINT{p.x(), p.y()});
}

void CDlgControl::EraseBackground(QPainter& dc)
{
    FillSolidRect(dc, m_rcClient, g_ColorBack);
    // The label is drawn only for two-channel sources; all other sources get the plain background.
    if (!IsTwoChannelSource(g_ModelCode, g_ChannelCode))
        return;
    dc.setFont(CreateSkinFont(25, 400, g_UiFaceName));
    dc.setPen(toQColor(g_ColorAccent));
    const RECT pane = ClientRectOf(192);
    const RECT total = ClientRectOf(257);
    // The label ends a little before the view radios that follow it on its line.
    constexpr int kGapToRadios = 8;
    // Example: if control 192 ends at x = 400 and control 257 starts at x = 380, the label's right
    // edge is min(400, 372) = 372. The label's height is taken from control 257.
    RECT rc{pane.left, total.top, std::min(pane.right, total.left - kGapToRadios), total.bottom};
    DrawFittedText(dc, loadString(510u), rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE, kSmallestLabelFont);
}

void CDlgControl::paintClient(QPainter& dc)
{
    EraseBackground(dc);
}

void CDlgControl::applyVolume()
{
    Engine().SetVolume(m_nVolume);
    // SetPos refuses a position outside the range and a disabled slider.
    if (m_VolumeSlider->SetPos(m_nVolume / 2))
        m_VolumeSlider->update();
}

void CDlgControl::OnVolumeUp()
{
    // The volume goes up in steps of 10 and is capped at 200, so 195 becomes 200.
    m_nVolume = std::min(m_nVolume + 10, 200);
    applyVolume();
}

void CDlgControl::OnVolumeDown()
{
    // The volume goes down in steps of 10 and stops at 0, so 5 becomes 0.
    m_nVolume = std::max(m_nVolume - 10, 0);
    applyVolume();
}

void CDlgControl::OnMute()
{
    m_nVolume = 0;
    applyVolume();
}

void CDlgControl::chooseMap(UINT captionString, UINT pageString)
{
    // Drop button 185 is relabelled only when it is a CSkinButton, and the map page is loaded only
    // when a map exists.
    if (auto* drop = dynamic_cast<CSkinButton*>(GetDlgItem(185)))
        drop->SetText(0, loadString(captionString));
    update();
    GetClientWidget()->update();
    if (m_Map)
        NavigateStringUrl(m_Map, pageString);
}

void CDlgControl::OnMapGoogle()
{
    chooseMap(304, 601);
}

void CDlgControl::OnMapDaum()
{
    chooseMap(303, 600);
}

void CDlgControl::OnMapNaver()
{
    chooseMap(305, 602);
}
