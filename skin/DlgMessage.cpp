/*
 * Builds the message box on CDrawFrame with the plain caption style, places its three buttons from
 * the options in dialog units, and paints the text itself in paintClient. SetMessage sets the
 * type, which fixes the buttons' captions, which buttons show and the answer each one gives. A
 * click arrives in WindowProc as WM_USER / SN_BUTTON_CLICK, and answer then either ends the modal
 * run or destroys the window. The free functions wrap the modal run and let the UI hooks answer in
 * its place.
 */
#include "skin/DlgMessage.h"

#include "platform/StringTable.h"
#include "platform/ui/ColorConvert.h"
#include "platform/ui/UiHooks.h"
#include "skin/DialogLayout.h"
#include "skin/GdiDraw.h"
#include "skin/SkinPalette.h"

#include <QtGui/QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kTextMargin = 10;
constexpr UINT kTextFlags = DT_WORDBREAK | DT_EXPANDTABS;
}  // namespace

RECT CenteredTextRect(const RECT& area, int textWidth, int textHeight)
{
    // Example: a 300 x 100 area and a 200 x 40 text give dx 50 and dy 30, so the rectangle is {50,
    // 30, 250, 70} relative to the area; a text larger than the area keeps the area as it is.
    const int dy = std::max(0, int((area.bottom - area.top) - textHeight) / 2);
    const int dx = std::max(0, int((area.right - area.left) - textWidth) / 2);
    return RECT{area.left + dx, area.top + dy, area.right - dx, area.bottom - dy};
}

CDlgMessage::CDlgMessage(QWidget* parent, const DlgMessageOptions& options)
    : CDrawFrame(options.templateId, parent), m_clrText(g_ColorDialogText), m_options(options)
{
    m_nCaptionStyle = FCS_PLAIN;
    m_font = CreateSkinFont(m_options.fontHeight, 400, g_UiFaceName);

    // Example: the default 224 x 125 units become 336 x 203 pixels.
    SetClientSize(DialogUnitsToPixelsX(m_options.templateSize.cx),
                  DialogUnitsToPixelsY(m_options.templateSize.cy));
    CSkinButton** buttons[3] = {&m_btnLeft, &m_btnMiddle, &m_btnRight};
    // The buttons are children of the client widget, whose WindowProc forwards their notifications
    // to this box. The first default rectangle {7, 106, 75, 121} maps to {11, 172, 113, 197}
    // pixels.
    for (int i = 0; i < 3; ++i) {
        *buttons[i] = new CSkinButton(GetClientWidget(), m_options.buttonIds[i]);
        (*buttons[i])->setGeometry(toQRect(MapDialogRect(m_options.buttonRects[i])));
    }
}

void CDlgMessage::SetMessage(UINT type, const QString& text)
{
    m_nType = int(type);
    m_strText = text;
    for (CSkinButton* button : {m_btnLeft, m_btnMiddle, m_btnRight}) {
        // Each button's caption follows the box type.
        button->m_nCaptionMode = int(type);
        button->update();
    }
    ShowButtons();
    GetClientWidget()->update();
}

void CDlgMessage::SetMessageId(UINT type, UINT stringId)
{
    SetMessage(type, loadString(stringId));
}

void CDlgMessage::ShowButtons()
{
    const auto show = [this](bool left, bool middle, bool right) {
        m_btnLeft->setVisible(left);
        m_btnMiddle->setVisible(middle);
        m_btnRight->setVisible(right);
    };
    // Sets which buttons show and the answer each one gives; MBT_NOBUTTONS and unknown types leave
    // the answers as they were (0 at first). MBT_YESNO and MBT_OKCANCEL answer alike.
    switch (m_nType) {
        case MBT_OK:
            show(false, false, true);
            m_nResultRight = IDOK;
            break;
        case MBT_YESNO:
        case MBT_OKCANCEL:
            show(false, true, true);
            m_nResultMiddle = IDYES;
            m_nResultRight = IDNO;
            break;
        case MBT_FORMAT:
        case MBT_SDCHECK:
            show(true, true, true);
            m_nResultLeft = IDOK;
            m_nResultMiddle = IDNO;
            m_nResultRight = IDCANCEL;
            break;
        case MBT_NOBUTTONS:
            show(false, false, false);
            break;
        default:
            show(true, true, true);
            break;
    }
}

BOOL CDlgMessage::Create()
{
    show();
    return TRUE;
}

int CDlgMessage::DoModal()
{
    const int result = CDrawFrame::DoModal();
    // A dialog closed by Qt itself answers 0, which no caller tests for.
    return result == 0 ? IDCANCEL : result;
}

BOOL CDlgMessage::OnInitDialog()
{
    CDrawFrame::OnInitDialog();
    const int buttonHeight = m_btnRight->height();
    // The text area sits 10 pixels in from the client's left, top and right, and ends the buttons'
    // height plus 20 pixels above the client's bottom.
    m_rcText = RECT{m_rcClient.left + kTextMargin, m_rcClient.top + kTextMargin,
                    m_rcClient.right - kTextMargin, m_rcClient.bottom - buttonHeight - 20};
    // The buttons are set again now that the dialog's window exists.
    ShowButtons();
    if (m_options.bringToTop) {
        raise();
        activateWindow();
    }
    return TRUE;
}

void CDlgMessage::answer(int result)
{
    // The result is dropped here: the window hides and is deleted on a later turn of the event
    // loop.
    if (m_options.destroyOnAnswer) {
        hide();
        deleteLater();
        return;
    }
    EndDialog(result);
}

BOOL CDlgMessage::PreTranslateMessage(MSG* pMsg)
{
    // Enter and Space answer IDYES and Esc answers IDCANCEL, whatever the box's type; Space also
    // goes on to the normal key handling.
    return PreTranslateDefaultKeys(
        pMsg, [this] { answer(IDYES); }, [this] { answer(IDCANCEL); });
}

LRESULT CDlgMessage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER && wParam == SN_BUTTON_CLICK) {
        const int id = int(lParam);
        // Any id other than those of the left and middle buttons answers with the right button's
        // result. The message then goes on to the frame's own handling.
        if (id == m_options.buttonIds[0])
            answer(m_nResultLeft);
        else if (id == m_options.buttonIds[1])
            answer(m_nResultMiddle);
        else
            answer(m_nResultRight);
    }
    return CDrawFrame::WindowProc(message, wParam, lParam);
}

void CDlgMessage::paintClient(QPainter& dc)
{
    FillSolidRect(dc, m_rcClient, g_ColorBack);
    dc.save();
    dc.setFont(m_font);
    dc.setPen(toQColor(m_clrText));
    RECT measured = m_rcText;
    // The first pass only measures the wrapped text; the second draws it in the centred rectangle.
    DrawText(dc, m_strText, measured, kTextFlags | DT_CALCRECT);
    RECT target = CenteredTextRect(m_rcText, measured.right - measured.left, measured.bottom - measured.top);
    // Glyphs of a face that stands in for the font's own (kana, Hangul) may reach past its line
    // box: the box grows by that much above and below and the lines centre in it.
    const QFontMetricsF metrics(m_font);
    // Newlines become spaces, so the ink of every glyph is measured on one line. Example: an
    // ascent of 12 and an ink top of -14 give a reach of 2, so the box grows 2 pixels up and down,
    // clamped to the text area.
    const QRectF ink = metrics.tightBoundingRect(QString(m_strText).replace(u'\n', u' '));
    const int reach =
        int(std::ceil(std::max({0.0, -(metrics.ascent() + ink.top()), ink.bottom() - metrics.descent()})));
    target.top = std::max(m_rcText.top, target.top - reach);
    target.bottom = std::min(m_rcText.bottom, target.bottom + reach);
    DrawText(dc, m_strText, target, kTextFlags | DT_VCENTER);
    dc.restore();
}

namespace {

INT_PTR runBox(UINT type, const QString& text, const QString& caption, int fontHeight)
{
    // A scripted answer skips the window entirely.
    if (std::optional<int> scripted = scriptedMessageBoxAnswer(text, caption, type))
        return *scripted;
    DlgMessageOptions options;
    // 0 keeps the default text height of 16.
    if (fontHeight != 0)
        options.fontHeight = fontHeight;
    CDlgMessage box(AfxGetMainWnd(), options);
    box.SetMessage(type, text);
    return box.DoModal();
}

}  // namespace

INT_PTR ShowMessage(UINT type, const QString& text, int fontHeight)
{
    return runBox(type, text, QString(), fontHeight);
}

INT_PTR ShowMessageId(UINT stringId, UINT type, int fontHeight)
{
    return runBox(type, loadString(stringId), QString::number(stringId), fontHeight);
}

INT_PTR ShowMessageBoxById(UINT stringId)
{
    return ShowMessageId(stringId, MBT_OK);
}
