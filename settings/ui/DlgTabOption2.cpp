/*
 * Runs a parking-settings page on CRowPageBase, taking the page model, layout, record loading,
 * click effects and band rows from the parking functions for g_ModelCode and the QHD flag. On
 * models with a level-button row, it lays a 12V and a 24V cut-level drop button over one row of
 * radios, plus a cut-time button where a time row exists. SetRowCaptions creates these buttons
 * once. LoadFromSetup and battery-radio clicks call showCutButtons to show the button the record
 * picks, and WindowProc writes drop-list choices into the record.
 */
#include "settings/ui/DlgTabOption2.h"

#include "common/ProgramState.h"
#include "settings/ParkingPage.h"
#include "skin/DropButton.h"
#include "skin/DropList.h"
#include "skin/ListWnd.h"
#include "skin/SkinPalette.h"
#include "skin/SkinRadioButton.h"

#include <algorithm>

namespace {

UINT firstRadioOfRow(int row)
{
    // Row 1 starts at 199. Later rows start at 207 and step four ids per row, so row 4 starts at
    // 207 + 4 * 2 = 215.
    return row == 1 ? 199 : UINT(207 + 4 * (row - 2));
}

bool isBatteryRadio(int code, UINT id)
{
    // The battery radios are the first two radios of the row just above the level buttons. If the
    // level row is 0 or 1, row is not positive and nothing matches. With level row 5, the battery
    // radios are 215 and 216.
    const int row = ParkingLevelButtonRow(code) - 1;
    return row > 0 && (id == firstRadioOfRow(row) || id == firstRadioOfRow(row) + 1);
}

}  // namespace

CDlgTabOption2::CDlgTabOption2(QWidget* parent, CStructSetup* setup)
    : CRowPageBase(parent, setup, RowPageTemplateOneLine())
{
    SetRowTitles();
    SetRowCaptions();
}

CDlgTabOption2::~CDlgTabOption2()
{
    // Deleting null does nothing, so models that never created these buttons need no check.
    delete m_pCutLevel12V;
    delete m_pCutLevel24V;
    delete m_pCutTime;
}

OptionPageModel CDlgTabOption2::PageModel() const
{
    return ParkingPageModel(g_ModelCode, g_IsQhdModel != FALSE);
}

OptionPageLayout CDlgTabOption2::PageLayout() const
{
    return ParkingPageLayout(g_ModelCode, g_IsQhdModel != FALSE);
}

OptionLoad CDlgTabOption2::LoadRecord(BYTE* record) const
{
    return LoadParkingPage(g_ModelCode, g_IsQhdModel != FALSE, record);
}

OptionEffects CDlgTabOption2::ClickEffects(UINT id) const
{
    const BYTE* record = Record();
    // When no record is open, a click has no effects.
    return record ? ClickParkingRadio(g_ModelCode, g_IsQhdModel != FALSE, record, id) : OptionEffects{};
}

bool CDlgTabOption2::HasBand(int row) const
{
    const std::vector<int> rows = ParkingBandRows(g_ModelCode, g_IsQhdModel != FALSE);
    return std::ranges::find(rows, row) != rows.end();
}

CDropButton* CDlgTabOption2::createDropButton(const QString& caption, UINT id, int row)
{
    // Over the whole row of radios, from the first to the fourth.
    const QRect first = Radio(firstRadioOfRow(row))->geometry();
    const QRect last = Radio(firstRadioOfRow(row) + 3)->geometry();
    // The rectangle runs from the first radio's left edge to the fourth radio's right edge, at the
    // first radio's top and height; row 3 spans radios 211 to 214. Radio's result is used
    // unchecked, so the row must have all four radios.
    const RECT rect{first.left(), first.top(), last.left() + last.width(), first.top() + first.height()};
    auto* button = new CDropButton(this);
    // If Create fails, the button is freed and null is returned.
    if (!button->Create(caption, this, id, g_ColorDropText, g_ColorDropTextOpen, nullptr, 0xFFFFFF, rect,
                        g_ColorDropFill, g_ColorDropFillOpen)) {
        delete button;
        return nullptr;
    }
    CDropList* list = button->m_pPopup->m_pList;
    list->SetBackColor(g_ColorDropFill);
    list->SetSelectColor();
    for (const char* text : ParkingListTexts(g_ModelCode, id))
        list->AddItem(QString::fromLatin1(text));
    return button;
}

void CDlgTabOption2::SetRowCaptions()
{
    CRowPageBase::SetRowCaptions();
    const int levelRow = ParkingLevelButtonRow(g_ModelCode);
    // The early return covers models with no level row and any repeat call once the 12V button
    // exists, so the buttons are never made twice. Both level buttons share one rectangle, and
    // showCutButtons keeps only one of them visible.
    if (levelRow == 0 || m_pCutLevel12V)
        return;
    m_pCutLevel12V = createDropButton("Power Cut Level", kCutLevel12VButton, levelRow);
    m_pCutLevel24V = createDropButton("Power Cut Level", kCutLevel24VButton, levelRow);
    if (const int timeRow = ParkingTimeButtonRow(g_ModelCode))
        m_pCutTime = createDropButton("Power Cut Time", kCutTimeButton, timeRow);
}

void CDlgTabOption2::showCutButtons()
{
    const BYTE* record = Record();
    if (!record || !m_pCutLevel12V || !m_pCutLevel24V)
        return;
    const std::optional<ParkingCutView> view = ParkingCutViewOf(g_ModelCode, record);
    // With no view from the record, the buttons keep whatever they showed before.
    if (!view)
        return;
    // Any level button other than the 24V one falls back to the 12V button.
    CDropButton* shown = view->levelButton == kCutLevel24VButton ? m_pCutLevel24V : m_pCutLevel12V;
    CDropButton* hidden = shown == m_pCutLevel12V ? m_pCutLevel24V : m_pCutLevel12V;
    hidden->hide();
    shown->show();
    CDropList* list = shown->m_pPopup->m_pList;
    shown->SetWindowText(list->GetText(view->levelItem));
    list->SelectItem(view->levelItem);
    // A negative time item leaves the time button as it was.
    if (m_pCutTime && view->timeItem >= 0) {
        // The caption follows the record; the list keeps its selection.
        m_pCutTime->SetWindowText(m_pCutTime->m_pPopup->m_pList->GetText(view->timeItem));
        m_pCutTime->show();
    }
}

void CDlgTabOption2::LoadFromSetup()
{
    // The base class checks the radios first, and then the buttons are matched to the same record.
    CRowPageBase::LoadFromSetup();
    showCutButtons();
}

void CDlgTabOption2::OnRadioClick(UINT id)
{
    // The base click runs first, so the record already holds the new battery type when
    // showCutButtons reads it.
    CRowPageBase::OnRadioClick(id);
    if (isBatteryRadio(g_ModelCode, id))
        showCutButtons();
}

LRESULT CDlgTabOption2::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER && wParam == SN_RADIO_CLICK) {
        OnRadioClick(UINT(lParam));
        // After OnRadioClick, the notification goes to COptionPage::WindowProc rather than to
        // CRowPageBase::WindowProc.
        return COptionPage::WindowProc(message, wParam, lParam);
    }
    // Only the three drop-list select messages set button. Any other message leaves it at 0 and
    // writes nothing, but still reaches CRowPageBase::WindowProc below.
    UINT button = 0;
    if (message == DBN_SELECT_103)
        button = kCutLevel12VButton;
    else if (message == DBN_SELECT_104)
        button = kCutLevel24VButton;
    else if (message == DBN_SELECT_110)
        button = kCutTimeButton;
    if (button != 0) {
        // The button already shows the chosen item; the battery radios stay as they are.
        if (BYTE* record = Record())
            ApplyOptionWrites(record, ChooseParkingListItem(g_ModelCode, button, wParam, lParam));
    }
    return CRowPageBase::WindowProc(message, wParam, lParam);
}
