/*
 * Base for settings pages laid out in rows: it places separators, titles and radios at positions
 * from a RowPageTemplate, all hidden, and leaves to the page model which of them appear.
 * SetRowTitles and SetRowCaptions show what PageLayout lists; LoadFromSetup checks the radios that
 * LoadRecord names. OnRadioClick applies ClickEffects in a fixed order: uncheck, check, show
 * messages, then write the current record. Painting fills the background and the bands behind
 * sections.
 */
#include "settings/ui/RowPageBase.h"

#include "common/ProgramState.h"
#include "platform/StringTable.h"
#include "settings/SetupFile.h"
#include "settings/ui/OptionLine.h"
#include "settings/ui/OptionPageParts.h"
#include "settings/ui/OptionString.h"
#include "skin/DialogLayout.h"
#include "skin/DlgMessage.h"
#include "skin/GdiDraw.h"
#include "skin/SkinPalette.h"
#include "skin/SkinRadioButton.h"

#include <QtGui/QPainter>

#include <algorithm>

// Template 114 puts a second radio line at y 23, under row 0, so every later row sits lower than
// in the one-line layout.
const RowPageTemplate& RowPageTemplate114()
{
    static const RowPageTemplate layout = {
        3,
        121,
        15,
        {5, 44, 66, 87, 108, 130, 151, 172, 194, 215},
        23,
        {147, 249, 350, 451},
        92,
        15,
        0,
        547,
        {40, 62, 83, 104, 126, 147, 168, 190, 211, 254},
        373,
        362,
        199,
    };
    return layout;
}

// The second line's y equals row 0's y of 5, so radios 4-7 would overlap the first four.
const RowPageTemplate& RowPageTemplateOneLine()
{
    static const RowPageTemplate layout = {
        3,
        121,
        15,
        {5, 27, 49, 70, 91, 113, 134, 155, 177, 198},
        5,  // no second line: radios 203-206 have no place and stay hidden
        {147, 249, 350, 451},
        92,
        15,
        0,
        547,
        {23, 45, 66, 87, 109, 130, 151, 173, 194, 215},
        373,
        362,
        199,
    };
    return layout;
}

CRowPageBase::CRowPageBase(QWidget* parent, CStructSetup* setup, const RowPageTemplate& layout)
    : COptionPage(parent, setup), m_layout(layout)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Titles and options take the whole room up to the next column of their row (less a gap), which
    // the longer texts of some languages need.
    constexpr int kGap = 3;
    // Example with template 114: 147 - 3 - 3 = 141, which is more than 121, so titles are 141
    // wide.
    const int titleWidth = std::max(layout.titleWidth, layout.radioX[0] - layout.titleX - kGap);
    std::array<int, 4> radioWidth{};
    for (std::size_t c = 0; c < radioWidth.size(); ++c) {
        // The last column ends at the separators' right edge: 0 + 547 - 451 - 3 = 93, which is
        // more than 92. Columns 0-2 get 99, 98 and 98.
        const int next = c + 1 < radioWidth.size() ? layout.radioX[c + 1] : layout.lineX + layout.lineWidth;
        radioWidth[c] = std::max(layout.radioWidth, next - layout.radioX[c] - kGap);
    }
    for (int r = 0; r < kRows; ++r) {
        auto* line = new COptionLine(this, int(layout.firstLineId) + r);
        line->MoveWindow(DialogControlRect(layout.lineX, layout.lineY[std::size_t(r)], layout.lineWidth, 1));
        line->hide();
        m_lines[std::size_t(r)] = line;
        auto* title = new COptionString(this, int(layout.firstTitleId) + r);
        title->MoveWindow(
            DialogControlRect(layout.titleX, layout.rowY[std::size_t(r)], titleWidth, layout.titleHeight));
        title->hide();
        m_titles[std::size_t(r)] = title;
    }
    for (int i = 0; i < kRadios; ++i) {
        // Radios 0-7 belong to row 0, and 4-7 sit on the second line. Example: i 5 gives row 0,
        // column 1, y secondLineY; i 13 gives row 2, column 1, y rowY[2].
        const int row = i < 8 ? 0 : 1 + (i - 8) / 4;
        const int column = i < 8 ? i % 4 : (i - 8) % 4;
        const int y = i >= 4 && i < 8 ? layout.secondLineY : layout.rowY[std::size_t(row)];
        auto* radio = new CSkinRadioButton(this, int(layout.firstRadioId) + i);
        radio->MoveWindow(DialogControlRect(layout.radioX[std::size_t(column)], y,
                                            radioWidth[std::size_t(column)], layout.radioHeight));
        radio->hide();
        m_radios[std::size_t(i)] = radio;
    }
}

CSkinRadioButton* CRowPageBase::Radio(UINT id) const
{
    const int index = int(id) - int(m_layout.firstRadioId);
    // An id outside firstRadioId .. firstRadioId + kRadios - 1 gives null, and callers skip it.
    return index >= 0 && index < kRadios ? m_radios[std::size_t(index)] : nullptr;
}

BYTE* CRowPageBase::Record() const
{
    // Null without a store; loading and clicking then do nothing.
    return m_pSetup ? CurrentRecordOf(*m_pSetup, g_ModelCode) : nullptr;
}

OptionEffects CRowPageBase::ClickEffects(UINT id) const
{
    return ClickOptionRadio(PageModel(), id);
}

OptionPageLayout CRowPageBase::PageLayout() const
{
    return LayoutOptionPage(PageModel());
}

OptionLoad CRowPageBase::LoadRecord(BYTE* record) const
{
    return LoadOptionPage(PageModel(), record);
}

bool CRowPageBase::HasBand(int row) const
{
    // Bands are drawn only behind even rows whose separator is visible.
    return row % 2 == 0 && Line(row)->isVisibleTo(this);
}

void CRowPageBase::SetRowTitles()
{
    // Everything is hidden first, so rows missing from the new layout do not keep old titles or
    // lines.
    for (int r = 0; r < kRows; ++r) {
        m_titles[std::size_t(r)]->hide();
        m_lines[std::size_t(r)]->hide();
    }
    const OptionPageLayout layout = PageLayout();
    for (const OptionTitleView& title : layout.titles) {
        COptionString* text = Title(title.row);
        text->SetText(loadString(title.textId), title.highlight ? TRUE : FALSE);
        text->show();
        text->update();
    }
    for (int row : layout.lines)
        Line(row)->show();
    // Repaints the page so the bands follow the new line visibility.
    update();
}

void CRowPageBase::SetRowCaptions()
{
    // Checks are cleared as well; only LoadFromSetup or a click sets them again.
    for (CSkinRadioButton* radio : m_radios) {
        radio->hide();
        radio->SetCheck(FALSE);
    }
    for (const OptionRadioView& view : PageLayout().radios) {
        // A caption for an id outside the radio range is skipped.
        if (CSkinRadioButton* radio = Radio(view.id)) {
            radio->SetText(loadString(view.captionId));
            radio->show();
        }
    }
}

void CRowPageBase::LoadFromSetup()
{
    BYTE* record = Record();
    if (!record)
        return;
    // Radios that LoadRecord does not name stay unchecked.
    for (CSkinRadioButton* radio : m_radios)
        radio->SetCheck(FALSE);
    for (UINT id : LoadRecord(record).checked) {
        if (CSkinRadioButton* radio = Radio(id))
            radio->SetCheck(TRUE);
    }
}

void CRowPageBase::OnRadioClick(UINT id)
{
    BYTE* record = Record();
    if (!record)
        return;
    // The buttons are updated first and any messages are shown before the writes reach the record.
    const OptionEffects effects = ClickEffects(id);
    for (UINT other : effects.unchecked) {
        if (CSkinRadioButton* radio = Radio(other))
            radio->SetCheck(FALSE);
    }
    for (UINT checked : effects.checked) {
        if (CSkinRadioButton* radio = Radio(checked))
            radio->SetCheck(TRUE);
    }
    for (UINT message : effects.messages)
        ShowMessageBoxById(message);
    // Writes are applied last, after every message box has been shown.
    ApplyOptionWrites(record, effects.writes);
}

LRESULT CRowPageBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The clicked radio's id comes in lParam; the message still reaches the base class.
    if (message == WM_USER && wParam == SN_RADIO_CLICK)
        OnRadioClick(UINT(lParam));
    return COptionPage::WindowProc(message, wParam, lParam);
}

BOOL CRowPageBase::PreTranslateMessage(MSG* pMsg)
{
    return IsPageSwallowedKey(pMsg) ? TRUE : COptionPage::PreTranslateMessage(pMsg);
}

void CRowPageBase::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    FillSolidRect(p, GetClientRect(), g_ColorBack);
    // Starts at 2 because each band needs the separator above it, k - 1.
    for (int k = 2; k <= kRows; ++k) {
        if (!HasBand(k))
            continue;
        const QRect above = Line(k - 1)->geometry();
        const QRect below = Line(k)->geometry();
        FillSolidRect(p, SectionBandRect(above, below), g_ColorPressed);
    }
}
