/*
 * Runs the battery cut-off page on a fixed grid of 14 rows. Each month row has 12V and 24V radios
 * and two cut-level drop buttons sharing the two right-hand columns, and the record's battery type
 * decides which button shows. The cut-off setting row holds two or four mode radios, and the last
 * row holds a cut-time button. State lives in m_model, built from the model code and the record.
 * The page copies m_model.Shown() onto the widgets, hands clicks and list choices to m_model, and
 * redraws from the VoltPageUpdate that m_model returns.
 */
#include "settings/ui/DlgTabOptionVolt.h"

#include "common/ProgramState.h"
#include "platform/StringTable.h"
#include "platform/ui/ColorConvert.h"
#include "settings/SetupFile.h"
#include "settings/ui/OptionLine.h"
#include "settings/ui/OptionPageParts.h"
#include "settings/ui/OptionString.h"
#include "skin/DialogLayout.h"
#include "skin/DropButton.h"
#include "skin/DropList.h"
#include "skin/GdiDraw.h"
#include "skin/ListWnd.h"
#include "skin/OffscreenImage.h"
#include "skin/SkinPalette.h"
#include "skin/SkinRadioButton.h"

#include <QtGui/QPainter>

namespace {

// Template 112 in dialog units.
constexpr int kRowY[14] = {5, 22, 40, 58, 75, 93, 110, 128, 146, 163, 180, 198, 220, 242};
constexpr int kLineY[3] = {216, 238, 259};
constexpr int kRadioX[4] = {147, 249, 350, 451};
constexpr UINT kFirstCaption = 373;
constexpr UINT kFirstLine = 362;
constexpr UINT kModeCaption = 385;

// Strings of the captions and of the controls the page names itself.
constexpr UINT kMonthCaptionIds = 1331;  // January; one id per month
constexpr UINT kCutoffSettingId = 1343;
constexpr UINT kCutoffTimeId = 826;
constexpr UINT k12VBatteryId = 707;
constexpr UINT k24VBatteryId = 708;
constexpr UINT kModeCaptionIds[4] = {1344, 1319, 1345, 799};
constexpr UINT kPowerCutLevelId = 1346;
constexpr UINT kPowerCutTimeId = 1347;

UINT radioIdAt(int index)
{
    // Index 4 gives 207, and index 55 gives 258, the highest id that radioIndex maps.
    return index < 4 ? UINT(199 + index) : UINT(207 + index - 4);
}

int radioIndex(UINT id)
{
    if (id >= 199 && id <= 202)
        return int(id - 199);
    // Ids 207-258 map to slots 4-55, and any other id gives -1.
    if (id >= 207 && id <= 258)
        return int(id - 207) + 4;
    return -1;
}

// The template row (1-14) of a radio.
int radioRow(UINT id)
{
    // For example, id 211 gives (211 - 207) / 4 + 2 = 3, and id 258 gives row 14.
    return id <= 202 ? 1 : int(id - 207) / 4 + 2;
}

const char* const* levelTexts(BatteryType type)
{
    // Any battery type other than BT_12V reads the 24V texts.
    return type == BT_12V ? g_CutLevelTexts12V : g_CutLevelTexts24V;
}

BYTE* recordOf(CStructSetup* setup)
{
    return setup ? CurrentRecordOf(*setup, g_ModelCode) : nullptr;
}

}  // namespace

CDlgTabOptionVolt::CDlgTabOptionVolt(QWidget* parent, CStructSetup* setup)
    : COptionPage(parent, setup), m_model(g_ModelCode, recordOf(setup))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    for (int i = 0; i < 3; ++i) {
        auto* line = new COptionLine(this, int(kFirstLine) + i);
        line->MoveWindow(DialogControlRect(0, kLineY[i], 547, 1));
        m_Lines[std::size_t(i)] = line;
    }
    for (int r = 0; r < 14; ++r) {
        auto* caption = new COptionString(this, int(kFirstCaption) + r);
        caption->MoveWindow(DialogControlRect(3, kRowY[r], 121, 15));
        m_Captions[std::size_t(r)] = caption;
    }
    for (int i = 0; i < kRadios; ++i) {
        const UINT id = radioIdAt(i);
        auto* radio = new CSkinRadioButton(this, int(id));
        // Past the first four radios, the column cycles through the four x positions, so id 213
        // takes the third column.
        const int column = i < 4 ? i : (i - 4) % 4;
        radio->MoveWindow(DialogControlRect(kRadioX[column], kRowY[radioRow(id) - 1], 92, 15));
        m_Radios[std::size_t(i)] = radio;
    }

    const bool codes = VoltUsesCodes(g_ModelCode);
    // These counts decide how many rows of the level tables each month's list shows.
    m_nLevelRows12V = codes ? 8 : 9;
    m_nLevelRows24V = codes ? 6 : 7;
    ShowRowCaptions();
    CreateLevelControls();
}

BYTE* CDlgTabOptionVolt::record() const
{
    return recordOf(m_pSetup);
}

COptionString* CDlgTabOptionVolt::Caption(UINT id) const
{
    // Caption ids run from 373 to 386. The twelve month captions come first, then kModeCaption
    // (385) and the caption after it.
    return id >= kFirstCaption && id < kFirstCaption + 14 ? m_Captions[id - kFirstCaption] : nullptr;
}

COptionLine* CDlgTabOptionVolt::Line(UINT id) const
{
    return id >= kFirstLine && id < kFirstLine + 3 ? m_Lines[id - kFirstLine] : nullptr;
}

CSkinRadioButton* CDlgTabOptionVolt::Radio(UINT id) const
{
    const int index = radioIndex(id);
    return index >= 0 ? m_Radios[std::size_t(index)] : nullptr;
}

void CDlgTabOptionVolt::ShowRowCaptions()
{
    for (COptionString* caption : m_Captions)
        caption->hide();
    for (COptionLine* line : m_Lines)
        line->hide();
    for (int m = 0; m < 12; ++m) {
        m_Captions[std::size_t(m)]->SetText(loadString(kMonthCaptionIds + UINT(m)), FALSE);
        m_Captions[std::size_t(m)]->show();
    }
    m_Lines[0]->show();
    // Row 13 carries the cut-off setting title and is marked highlighted, and row 14 carries the
    // cut-time title.
    Caption(kModeCaption)->SetText(loadString(kCutoffSettingId), TRUE);
    Caption(kModeCaption)->show();
    m_Lines[1]->show();
    Caption(kModeCaption + 1)->SetText(loadString(kCutoffTimeId), FALSE);
    Caption(kModeCaption + 1)->show();
    m_Lines[2]->show();
}

CDropButton* CDlgTabOptionVolt::createDrop(UINT id, const QString& caption, const RECT& rect,
                                           const char* const* rows, int count)
{
    auto* drop = new CDropButton(this);
    drop->Create(caption, this, id, g_ColorDropText, g_ColorDropTextOpen, nullptr, 0xFFFFFF, rect,
                 g_ColorDropFill, g_ColorDropFillOpen);
    CDropList* list = drop->m_pPopup->m_pList;
    list->SetBackColor(g_ColorDropFill);
    list->SetSelectColor();
    // count must not exceed the number of entries in rows, since the table is read without a
    // bound.
    for (int row = 0; row < count; ++row)
        list->AddItem(QString::fromLatin1(rows[row]));
    return drop;
}

void CDlgTabOptionVolt::CreateLevelControls()
{
    for (CSkinRadioButton* radio : m_Radios) {
        radio->hide();
        radio->m_bShadeLastRow = TRUE;
    }
    // The returned rectangle runs from the left radio's left edge to the right radio's right edge,
    // at the left radio's top and height.
    const auto span = [this](UINT left, UINT right) {
        const QRect a = Radio(left)->geometry();
        const QRect b = Radio(right)->geometry();
        return RECT{a.left(), a.top(), b.left() + b.width(), a.top() + a.height()};
    };
    m_MonthRows = VoltMonthRows();
    for (int m = 0; m < 12; ++m) {
        const VoltMonthRow& row = m_MonthRows[std::size_t(m)];
        Radio(row.radio12V)->SetText(loadString(k12VBatteryId));
        Radio(row.radio12V)->show();
        Radio(row.radio24V)->SetText(loadString(k24VBatteryId));
        Radio(row.radio24V)->show();
        // The level area covers the third and fourth radios of the month row. If the 12V radio is
        // 211, the area spans 213 to 214, and both level buttons share it.
        m_rcLevelArea[std::size_t(m)] = span(row.radio12V + 2, row.radio12V + 3);
        const QString caption = loadString(kPowerCutLevelId);
        m_pDropLevel12V[std::size_t(m)] = createDrop(row.drop12V, caption, m_rcLevelArea[std::size_t(m)],
                                                     g_CutLevelTexts12V, m_nLevelRows12V);
        m_pDropLevel24V[std::size_t(m)] = createDrop(row.drop24V, caption, m_rcLevelArea[std::size_t(m)],
                                                     g_CutLevelTexts24V, m_nLevelRows24V);
    }
    // Models that use codes get four mode radios, and other models get two.
    const int modes = VoltUsesCodes(g_ModelCode) ? 4 : 2;
    for (int i = 0; i < modes; ++i) {
        CSkinRadioButton* radio = Radio(kVoltModeRadio + UINT(i));
        radio->SetText(loadString(kModeCaptionIds[i]));
        radio->show();
    }
    m_pDropCutTime =
        createDrop(kVoltCutTimeButton, loadString(kPowerCutTimeId), span(255, 258), g_CutTimeTexts, 6);
}

void CDlgTabOptionVolt::showMonth(int month)
{
    const VoltMonthShown shown = m_model.Shown().months[std::size_t(month)];
    const VoltMonthRow& row = m_MonthRows[std::size_t(month)];
    Radio(row.radio12V)->SetCheck(shown.type == BT_12V);
    Radio(row.radio24V)->SetCheck(shown.type == BT_24V);
    // The button for the record's battery type is the one updated and possibly shown, and the
    // other button is always hidden.
    CDropButton* drop = (shown.type == BT_12V ? m_pDropLevel12V : m_pDropLevel24V)[std::size_t(month)];
    CDropButton* otherDrop = (shown.type == BT_12V ? m_pDropLevel24V : m_pDropLevel12V)[std::size_t(month)];
    // Only the user and change-all modes show the month lists.
    drop->setVisible(m_model.Shown().monthLists);
    otherDrop->hide();
    // The caption and the selection both follow the row that m_model gives for this month.
    drop->SetWindowText(QString::fromLatin1(levelTexts(shown.type)[shown.row]));
    drop->m_pPopup->m_pList->SelectItem(shown.row);
}

void CDlgTabOptionVolt::LoadFromSetup()
{
    if (!record())
        return;
    for (CSkinRadioButton* radio : m_Radios)
        radio->SetCheck(FALSE);
    // All radios are cleared before m_model reloads, so only the record's choices end up checked.
    m_model.LoadFromSetup();
    for (int m = 0; m < 12; ++m)
        showMonth(m);
    const VoltPageShown& shown = m_model.Shown();
    Radio(shown.modeRadio)->SetCheck(TRUE);
    // ShowMonthLists(TRUE) calls LoadFromSetup again, but here it is only ever called with FALSE,
    // so the two do not loop.
    if (!shown.monthLists)
        ShowMonthLists(FALSE);
    m_pDropCutTime->SetWindowText(QString::fromLatin1(g_CutTimeTexts[shown.cutTimeRow]));
    update();
}

void CDlgTabOptionVolt::ShowMonthLists(BOOL show)
{
    for (int m = 0; m < 12; ++m) {
        m_pDropLevel12V[std::size_t(m)]->setVisible(show);
        m_pDropLevel24V[std::size_t(m)]->setVisible(show);
    }
    // Showing the lists reloads the page, so the newly visible buttons match the record.
    if (show)
        LoadFromSetup();
}

void CDlgTabOptionVolt::applyUpdate(const VoltPageUpdate& change)
{
    if (change.showMonths) {
        for (int m = 0; m < 12; ++m)
            showMonth(m);
    }
    // When showMonthLists is absent, the lists keep their current visibility.
    if (change.showMonthLists)
        ShowMonthLists(*change.showMonthLists ? TRUE : FALSE);
    update();
}

void CDlgTabOptionVolt::OnRadioClick(UINT id)
{
    if (!record() || !Radio(id))
        return;
    // The clicked radio alone checked in its template row.
    const UINT first = id <= 202 ? 199 : 207 + 4 * ((id - 207) / 4);
    for (UINT other = first; other < first + 4; ++other)
        Radio(other)->SetCheck(other == id);
    applyUpdate(m_model.OnRadioClick(id));
}

LRESULT CDlgTabOptionVolt::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER && wParam == SN_RADIO_CLICK) {
        OnRadioClick(UINT(lParam));
    } else if (message >= UINT(DBN_SELECT_110) && message < UINT(DBN_SELECT_110) + 25 &&
               wParam == WPARAM(110 + (message - DBN_SELECT_110)) && record()) {
        applyUpdate(m_model.OnListChoice(UINT(wParam), int(lParam)));
        // applyUpdate does not touch the cut-time button's caption, so it is set here from the row
        // m_model now shows.
        if (wParam == kVoltCutTimeButton)
            m_pDropCutTime->SetWindowText(QString::fromLatin1(g_CutTimeTexts[m_model.Shown().cutTimeRow]));
    }
    return COptionPage::WindowProc(message, wParam, lParam);
}

BOOL CDlgTabOptionVolt::PreTranslateMessage(MSG* pMsg)
{
    return IsPageSwallowedKey(pMsg) ? TRUE : COptionPage::PreTranslateMessage(pMsg);
}

void CDlgTabOptionVolt::PaintPage(QPainter& p)
{
    FillSolidRect(p, GetClientRect(), g_ColorBack);
    const VoltRecommended recommended = m_model.Recommended();
    // When painted, each month's level area is blanked and overdrawn with the default level for
    // that month.
    if (recommended.painted) {
        p.setFont(CreateSkinFont(15, 400, g_UiFaceName));
        p.setPen(toQColor(recommended.dim ? g_ColorDimText : g_ColorText));
        for (int m = 0; m < 12; ++m) {
            RECT area = m_rcLevelArea[std::size_t(m)];
            FillSolidRect(p, area, g_ColorBack);
            DrawText(p, QString::fromLatin1(levelTexts(recommended.type)[g_MonthlyDefaultRow[m]]), area,
                     DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        }
    }
    // The band between the first two separators is drawn only while the second separator is shown.
    if (m_Lines[1]->isVisibleTo(this)) {
        const QRect above = m_Lines[0]->geometry();
        const QRect below = m_Lines[1]->geometry();
        FillSolidRect(p, SectionBandRect(above, below), g_ColorPressed);
    }
}

void CDlgTabOptionVolt::paintEvent(QPaintEvent*)
{
    // The page is painted off screen first and then copied in one step.
    OffscreenImage dc(width(), height(), 0, devicePixelRatioF());
    PaintPage(dc.painter());
    QPainter screen(this);
    dc.copyTo(screen, 0, 0);
}
