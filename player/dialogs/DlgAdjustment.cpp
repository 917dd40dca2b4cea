#include "player/dialogs/DlgAdjustment.h"

#include "platform/StringTable.h"
#include "platform/ui/ColorConvert.h"
#include "player/engine/MediaEngine.h"
#include "skin/DialogLayout.h"
#include "skin/GdiDraw.h"
#include "skin/SkinButton.h"
#include "skin/SkinPalette.h"
#include "skin/SkinSlider.h"

#include <QtGui/QFontMetrics>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBrightnessId = 129;
constexpr int kContrastId = 130;
constexpr int kOkId = 170;
constexpr int kCancelId = 133;
constexpr int kLastPosition = 6;
constexpr int kNightPosition = 3;

constexpr int kClientWidthDu = 190;
constexpr int kClientHeightDu = 78;
constexpr int kSliderLeftDu = 55;
// The captions start this far in from the client's left edge, and keep at least this much clear of
// their sliders.
constexpr int kCaptionLeft = 15;
constexpr int kCaptionGap = 6;

QFont captionFont()
{
    return CreateSkinFont(15, 400, g_UiFaceName);
}

}  // namespace

double AdjustmentValue(int position)
{
    return (4 + 2 * position) / 10.0;
}

int AdjustmentPosition(float value)
{
    // (value - 0.4) / 0.2 lands just below a whole step for most on-grid floats (1.0f gives
    // 2.9999999); a small tolerance gives them their own step before the rest is cut off.
    const double steps = (double(value) - 0.4) / 0.2;
    const int position = int(std::floor(steps + 1e-4));
    return std::clamp(position, 0, kLastPosition);
}

CDlgAdjustment::CDlgAdjustment(QWidget* parent) : CDrawFrame(kTemplateId, parent)
{
    m_nCaptionStyle = FCS_PLAIN;
    // A caption wider than the room before the sliders (Japanese "Contrast" is) moves the sliders
    // right and widens the dialog by as much, so that no slider covers the end of its caption.
    const QFontMetrics metrics(captionFont());
    const int captions =
        std::max(metrics.horizontalAdvance(loadString(202)), metrics.horizontalAdvance(loadString(203))) + 1;
    const int shift =
        std::max(0, kCaptionLeft + captions + kCaptionGap - DialogUnitsToPixelsX(kSliderLeftDu));
    SetClientSize(DialogUnitsToPixelsX(kClientWidthDu) + shift, DialogUnitsToPixelsY(kClientHeightDu));
    QWidget* client = GetClientWidget();
    const auto place = [](CWnd* control, RECT rc, int by) {
        rc.left += by;
        rc.right += by;
        control->MoveWindow(rc);
    };
    m_pBrightnessSlider = new CSkinSlider(client, kBrightnessId);
    place(m_pBrightnessSlider, DialogControlRect(kSliderLeftDu, 10, 125, 16), shift);
    m_pContrastSlider = new CSkinSlider(client, kContrastId);
    place(m_pContrastSlider, DialogControlRect(kSliderLeftDu, 32, 125, 16), shift);
    // The buttons stay in the middle.
    auto* ok = new CSkinButton(client, kOkId);
    place(ok, DialogControlRect(46, 57, 46, 14), shift / 2);
    auto* cancel = new CSkinButton(client, kCancelId);
    place(cancel, DialogControlRect(98, 57, 46, 14), shift / 2);
}

void CDlgAdjustment::Init(float* contrast, float* brightness, BOOL nightMode)
{
    m_pContrast = contrast;
    m_pBrightness = brightness;
    m_bNightMode = nightMode;
    m_nStartContrast = AdjustmentPosition(*contrast);
    m_nStartBrightness = AdjustmentPosition(*brightness);
}

BOOL CDlgAdjustment::OnInitDialog()
{
    CDrawFrame::OnInitDialog();
    for (CSkinSlider* slider : {m_pBrightnessSlider, m_pContrastSlider}) {
        slider->m_nMode = SKS_STEPPED;
        slider->m_nMin = 0;
        slider->m_nMax = kLastPosition;
    }
    m_pBrightnessSlider->SetPos(m_bNightMode ? kNightPosition : m_nStartBrightness);
    m_pContrastSlider->SetPos(m_bNightMode ? kNightPosition : m_nStartContrast);
    return TRUE;
}

LRESULT CDlgAdjustment::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER) {
        if (wParam == SN_SLIDER_MOVED && lParam) {
            const auto* moved = reinterpret_cast<const SliderValueNotify*>(lParam);
            OnSliderMoved(moved->id, moved->value);
        } else if (wParam == SN_BUTTON_CLICK && lParam == kOkId) {
            EndDialog(IDOK);
        } else if (wParam == SN_BUTTON_CLICK && lParam == kCancelId) {
            OnCancel();
        }
    }
    return CDrawFrame::WindowProc(message, wParam, lParam);
}

void CDlgAdjustment::reject()
{
    // Closing the window by other means than the buttons is a Cancel: the picture goes back too.
    OnCancel();
}

void CDlgAdjustment::OnSliderMoved(int id, int position)
{
    const double value = AdjustmentValue(position);
    // The window keeps a value only when the engine took it: what the dialog shows when it opens
    // again is what the picture shows.
    if (id == kBrightnessId) {
        if (m_pBrightness && (!m_pVlc || m_pVlc->SetBrightness(value)))
            *m_pBrightness = float(value);
    } else if (id == kContrastId) {
        if (m_pContrast && (!m_pVlc || m_pVlc->SetContrast(value)))
            *m_pContrast = float(value);
    }
}

void CDlgAdjustment::OnCancel()
{
    const double contrast = AdjustmentValue(m_nStartContrast);
    const double brightness = AdjustmentValue(m_nStartBrightness);
    if (m_pContrast)
        *m_pContrast = float(contrast);
    if (m_pBrightness)
        *m_pBrightness = float(brightness);
    if (m_pVlc) {
        m_pVlc->SetContrast(contrast);
        m_pVlc->SetBrightness(brightness);
    }
    EndDialog(IDCANCEL);
}

void CDlgAdjustment::paintClient(QPainter& dc)
{
    const QFont font = captionFont();
    dc.setFont(font);
    dc.setPen(toQColor(g_ColorText));
    const QFontMetrics metrics(font);
    const auto label = [&](UINT stringId, const CSkinSlider* slider) {
        const QString text = loadString(stringId);
        // Centred on the slider's height, which leaves room for descenders whatever the font's
        // rounding at this scale.
        const int width = metrics.horizontalAdvance(text) + 1;
        const int height = std::max(metrics.height() + 2, slider->height());
        const int middle = slider->y() + slider->height() / 2;
        RECT rc{kCaptionLeft, middle - height / 2, kCaptionLeft + width, middle - height / 2 + height};
        DrawText(dc, text, rc, DT_SINGLELINE | DT_VCENTER);
    };
    label(202, m_pBrightnessSlider);
    label(203, m_pContrastSlider);
}
