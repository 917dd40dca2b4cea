/*
 * The job window starts a 30 ms timer; the first tick runs the job chosen by g_SdJobMode. The job
 * pumps messages, so later ticks arrive while it runs, and they repaint the text and move the bar
 * from the SdJobState the job fills. The check reports its progress and its end through
 * g_ChkdskPercent and TakeChkdskDone instead. Once the state is done, the timer is killed and the
 * dialog ends with SdJobEndCode. Esc, close and system commands without a position do nothing.
 */
#include "sdcard/ui/SdProcess.h"

#include "common/ProgramState.h"
#include "platform/RawVolume.h"
#include "platform/StateReset.h"
#include "platform/StringTable.h"
#include "platform/ui/ColorConvert.h"
#include "skin/DialogLayout.h"
#include "skin/GdiDraw.h"
#include "skin/SkinPalette.h"
#include "skin/TextProgressCtrl.h"

#include <QtGui/QPainter>

int g_SdJobMode = SD_JOB_ZERO_FILL;

namespace {

// Registered with StateReset to put the mode back to the zero-fill.
StateReset reset([] { g_SdJobMode = SD_JOB_ZERO_FILL; });

constexpr UINT kTemplateId = 122;
constexpr UINT kProgressId = 194;
constexpr UINT_PTR kJobTimer = 1;

// The values go to asprintf unchanged as varargs, so their types must match the conversions in the
// loaded string, e.g. a double for the MiB figures.
QString formatted(UINT id, auto... values)
{
    return QString::asprintf(loadString(id).toUtf8().constData(), values...);
}

}  // namespace

CSdProcess::CSdProcess(QWidget* parent) : CDrawFrame(kTemplateId, parent)
{
    m_nCaptionStyle = FCS_PLAIN;
    SetClientSize(DialogUnitsToPixelsX(275), DialogUnitsToPixelsY(80));
    m_pProgress = new CTextProgressCtrl(GetClientWidget());
    m_pProgress->SetDlgCtrlID(int(kProgressId));
    m_pProgress->MoveWindow(DialogControlRect(7, 61, 267, 14));
    m_font = QFont(g_UiFaceName);
    m_font.setPixelSize(UiFacePixelSize(15));
    m_font.setWeight(QFont::Normal);
}

void CSdProcess::SetDrive(const VolumeRef& volume)
{
    m_volume = volume;
    // Setting a reference drops any open volume, so the zero-fill opens the device itself.
    m_pOpenVolume = nullptr;
}

void CSdProcess::SetDrive(RawVolume* openVolume)
{
    m_pOpenVolume = openVolume;
    // The reference is taken from the open volume, so the read test and the check see the same
    // volume; a null pointer leaves an empty reference.
    m_volume = openVolume ? openVolume->ref() : VolumeRef();
}

BOOL CSdProcess::OnInitDialog()
{
    CDrawFrame::OnInitDialog();
    const RECT client = m_rcClient;
    const int progressHeight = m_pProgress->height();
    // The text sits 10 pixels inside the client area and stops progressHeight + 20 above its
    // bottom: with a 160-pixel client and a 24-pixel bar it ends at 116.
    m_rcText =
        RECT{client.left + 10, client.top + 10, client.right - 10, client.bottom - (progressHeight + 20)};
    m_pProgress->SetTextPos(1);
    m_pProgress->SetShowText(TRUE);
    m_pProgress->SetBarColor(g_ColorAccent);
    m_pProgress->SetBkColor(g_ColorGrey);
    m_pProgress->SetTextColor(g_ColorAccentText);
    // Reset so that a window opened again starts at zero and its job can start once more.
    m_state = SdJobState();
    m_bZeroFillStarted = m_bReadTestStarted = m_bChkdskStarted = m_bChkdskRunning = FALSE;
    SetTimer(kJobTimer, 30);
    return TRUE;
}

void CSdProcess::RunChkdsk()
{
    RunCardCheck(m_volume, &m_state, m_hooks);
}

LRESULT CSdProcess::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A system command without a position is no user's: the dialog has no system menu.
    if (message == WM_SYSCOMMAND && lParam == 0)
        return 0;
    return CDrawFrame::WindowProc(message, wParam, lParam);
}

void CSdProcess::reject()
{
    // Esc and the window's close stop no job; the dialog ends itself when the job is over.
}

void CSdProcess::OnTimer(UINT_PTR id)
{
    if (id != kJobTimer)
        return;
    // The jobs pump messages, so later ticks arrive while the first one still runs the job; the
    // started flags keep those from starting it again.
    switch (g_SdJobMode) {
        case SD_JOB_ZERO_FILL:
            if (!m_bZeroFillStarted) {
                m_bZeroFillStarted = TRUE;
                if (m_pOpenVolume)
                    RunZeroFill(*m_pOpenVolume, &m_state, m_hooks);
                else
                    RunZeroFill(m_volume, &m_state, m_hooks);
            }
            break;
        case SD_JOB_READ_TEST:
            if (!m_bReadTestStarted) {
                m_bReadTestStarted = TRUE;
                RunReadTest(m_volume, &m_state, m_hooks);
            }
            break;
        case SD_JOB_CHKDSK:
            if (!m_bChkdskStarted) {
                m_bChkdskStarted = TRUE;
                m_bChkdskRunning = TRUE;
                RunChkdsk();
            }
            // RunChkdsk returns only when the check has ended, so this same tick copies the last
            // percent and takes the end flag, which TakeChkdskDone reports only once.
            if (m_bChkdskRunning) {
                m_state.percent = g_ChkdskPercent;
                if (TakeChkdskDone())
                    m_state.done = TRUE;
            }
            break;
        default:
            break;
    }
    if (m_state.done) {
        // Nested ticks and the outer one can all see done; only the first one that still finds the
        // timer ends the dialog, so EndDialog runs once.
        if (HasTimer(kJobTimer)) {
            KillTimer(kJobTimer);
            m_pProgress->SetPos(m_state.percent);
            EndDialog(SdJobEndCode(g_SdJobMode, m_state));
        }
        return;
    }
    // Only the text band is repainted; the bar redraws through SetPos.
    GetClientWidget()->update(toQRect(m_rcText));
    m_pProgress->SetPos(m_state.percent);
}

QStringList CSdProcess::TextLines() const
{
    // Every mode other than the zero-fill, the check included, shows the read-test lines with
    // reads so far and the cluster total.
    if (g_SdJobMode == SD_JOB_ZERO_FILL)
        return {formatted(633, m_state.percent), formatted(634, m_state.mibWritten, m_state.cardMib),
                loadString(632)};
    return {formatted(610, m_state.percent), formatted(611, m_state.readsSoFar, m_state.clusterTotal),
            loadString(609)};
}

void CSdProcess::paintClient(QPainter& dc)
{
    dc.setFont(m_font);
    dc.setPen(toQColor(g_ColorDialogText));
    dc.setBackgroundMode(Qt::TransparentMode);
    const QRect text = toQRect(m_rcText);
    const QStringList lines = TextLines();
    // Three equal bands, one per line: a 96-pixel text area gives 32 pixels each, and a remainder
    // of one or two pixels stays empty at the bottom.
    const int third = text.height() / 3;
    for (int i = 0; i < lines.size(); ++i) {
        const QRect band(text.left(), text.top() + i * third, text.width(), third);
        DrawFittedText(dc, lines[i], fromQRect(band), DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                       SmallestFontFor(m_font.pixelSize()));
    }
}
