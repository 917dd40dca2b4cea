/*
 * Runs the general settings page on a fixed grid in dialog units. The constructor builds every
 * control hidden: eleven title and separator rows, 44 radios in rows of four, a read-only path
 * box, a stepped slider and three ratio labels. ShowRowCaptions and CreateRowControls then show
 * the ones the model's GeneralPageRows names. LoadFromSetup checks radios from the current record
 * and reads the storage ratio, time zone and firmware text. Radio clicks, slider moves, time-zone
 * choices and date edits then write into the same record. applyRatio and OnSliderMoved set the
 * ratio fields, which ShowRatioLabels reads.
 */
#include "settings/ui/DlgTabOption3.h"

#include "common/ModelTable.h"
#include "common/ProgramState.h"
#include "platform/StringTable.h"
#include "platform/ui/ColorConvert.h"
#include "platform/ui/UiHooks.h"
#include "settings/DeviceTime.h"
#include "settings/SavePath.h"
#include "settings/SetupFile.h"
#include "settings/TimeZones.h"
#include "settings/ui/OptionDeleteType.h"
#include "settings/ui/OptionLine.h"
#include "settings/ui/OptionPageParts.h"
#include "settings/ui/OptionString.h"
#include "skin/DateCtrl.h"
#include "skin/DialogLayout.h"
#include "skin/DlgMessage.h"
#include "skin/DropButton.h"
#include "skin/DropList.h"
#include "skin/GdiDraw.h"
#include "skin/ListWnd.h"
#include "skin/SkinPalette.h"
#include "skin/SkinRadioButton.h"
#include "skin/SkinSlider.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLineEdit>

namespace {

// Template 116 in dialog units: eleven rows of one line each, titles and radio columns where
// templates 114 and 115 have them, a separator under every row.
constexpr int kTitleX = 3;
constexpr int kTitleWidth = 121;
constexpr int kRowHeight = 15;
constexpr int kFirstRowY = 5;
constexpr int kRowPitch = 23;
constexpr int kLineBelowRow = 19;
constexpr int kPageWidth = 547;
constexpr std::array<int, 4> kRadioX = {147, 249, 350, 451};
constexpr int kRadioWidth = 92;

constexpr UINT kFirstTitleId = 373;
constexpr UINT kFirstLineId = 362;
constexpr UINT kSpecialCharacterMessageId = 3441;

int rowY(int row)
{
    // Row 3, for example, starts at 5 + 23 * 2 = 51, and its separator lies at 51 + 19 = 70.
    return kFirstRowY + kRowPitch * (row - 1);
}

// Row 1 holds 199-202, row r >= 2 holds 207 + 4(r - 2) to 210 + 4(r - 2).
UINT radioId(int index)
{
    // Index 0 gives 199, index 4 gives 207 and index 43 gives 246, which is the range Radio maps
    // back.
    return index < 4 ? UINT(199 + index) : UINT(207 + index - 4);
}

UINT firstRadioOfRow(int row)
{
    // Row 2 starts at 207, and row 11 starts at 207 + 4 * 9 = 243.
    return row == 1 ? 199 : UINT(207 + 4 * (row - 2));
}

}  // namespace

CDlgTabOption3::CDlgTabOption3(QWidget* parent, CStructSetup* setup) : COptionPage(parent, setup)
{
    // Opaque painting is used because PaintPage fills the whole client area first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    for (int r = 1; r <= kGeneralRows; ++r) {
        auto* line = new COptionLine(this, int(kFirstLineId) + r - 1);
        line->MoveWindow(DialogControlRect(0, rowY(r) + kLineBelowRow, kPageWidth, 1));
        line->hide();
        m_Lines[std::size_t(r - 1)] = line;
        auto* title = new COptionString(this, int(kFirstTitleId) + r - 1);
        title->MoveWindow(DialogControlRect(kTitleX, rowY(r), kTitleWidth, kRowHeight));
        title->hide();
        m_Captions[std::size_t(r - 1)] = title;
    }
    for (int i = 0; i < kRadios; ++i) {
        // Indexes 4 to 7 land in row 2 and index 12 lands in row 4, with the column taken from the
        // index modulo 4.
        const int row = i < 4 ? 1 : 2 + (i - 4) / 4;
        auto* radio = new CSkinRadioButton(this, int(radioId(i)));
        radio->MoveWindow(DialogControlRect(kRadioX[std::size_t(i % 4)], rowY(row), kRadioWidth, kRowHeight));
        radio->hide();
        m_Radios[std::size_t(i)] = radio;
    }
    // The path box takes no focus and cannot be edited. A click on it is caught in
    // PreTranslateMessage, which opens the folder chooser instead.
    m_SavePathEdit = new QLineEdit(this);
    m_SavePathEdit->setProperty(kControlIdProperty, int(kSavePathId));
    m_SavePathEdit->setReadOnly(true);
    m_SavePathEdit->setFrame(false);
    m_SavePathEdit->setFocusPolicy(Qt::NoFocus);
    QPalette palette = m_SavePathEdit->palette();
    palette.setColor(QPalette::Base, toQColor(g_ColorAccentText));
    palette.setColor(QPalette::Text, toQColor(g_ColorText));
    m_SavePathEdit->setPalette(palette);
    m_SavePathEdit->setFont(OptionRowFont());
    m_Slider = new CSkinSlider(this, int(kSliderId));
    m_Slider->m_nMode = SKS_STEPPED;
    m_Slider->m_nMin = 0;
    m_Slider->m_nMax = 10;
    for (int k = 0; k < 3; ++k) {
        auto* label = new COptionDeleteType(this, int(kFirstRatioLabelId) + k);
        label->hide();
        m_RatioLabels[std::size_t(k)] = label;
    }
    // Every control above starts hidden, and these two calls decide which ones the model shows.
    ShowRowCaptions();
    CreateRowControls();
}

GeneralPageRows CDlgTabOption3::rows() const
{
    // The rows are computed again on each call, so every caller sees the current model code.
    return GeneralPageRowsOf(g_ModelCode, g_IsQhdModel != FALSE);
}

BYTE* CDlgTabOption3::Record() const
{
    // Without a setup there is no record, and the handlers that need one return early.
    return m_pSetup ? CurrentRecordOf(*m_pSetup, g_ModelCode) : nullptr;
}

CSkinRadioButton* CDlgTabOption3::Radio(UINT id) const
{
    // Ids 199-202 map to slots 0-3 and ids 207-246 map to slots 4-43. Any other id, such as 203,
    // gives null, and callers that test the result skip it.
    if (id >= 199 && id <= 202)
        return m_Radios[id - 199];
    if (id >= 207 && id <= 246)
        return m_Radios[4 + id - 207];
    return nullptr;
}

RECT CDlgTabOption3::RowRect(int row) const
{
    // Radio's result is used unchecked, so row must lie between 1 and 11. Row 11 spans radios 243
    // to 246.
    const QRect first = Radio(firstRadioOfRow(row))->geometry();
    const QRect last = Radio(firstRadioOfRow(row) + 3)->geometry();
    return RECT{first.left(), first.top(), last.left() + last.width(), first.top() + first.height()};
}

void CDlgTabOption3::ShowRowCaptions()
{
    // Everything is hidden first, so rows that the previous model showed do not stay on screen.
    for (int r = 1; r <= kGeneralRows; ++r) {
        Title(r)->hide();
        Line(r)->hide();
    }
    const GeneralPageRows shown = rows();
    for (const OptionRow& row : shown.model.rows) {
        COptionString* title = Title(row.number);
        title->SetText(loadString(row.titleId), row.highlight ? TRUE : FALSE);
        title->show();
        title->update();
    }
    for (int row : shown.lines)
        Line(row)->show();
    // Other models keep whatever codes the member already holds, which is 1 to 4 unless set
    // before.
    if (IsFullHdModel(g_ModelCode))
        m_LcdStandbyCodes = LcdStandbyCodes(g_ModelCode);
    update();
}

void CDlgTabOption3::CreateRowControls()
{
    const int code = g_ModelCode;
    const bool vga = IsVgaModel(code);
    const GeneralPageRows shown = rows();
    // Each radio is reset to hidden, unchecked and enabled before the layout decides which radios
    // appear.
    for (CSkinRadioButton* radio : m_Radios) {
        radio->hide();
        radio->SetCheck(FALSE);
        radio->m_bEnabled = TRUE;
        // The bands lie behind the odd rows here, except on 101 and 102.
        radio->m_bShadeOddRows = vga ? FALSE : TRUE;
        radio->m_nPlainRow = shown.plainRow;
    }
    m_SavePathEdit->hide();
    m_Slider->hide();
    m_SavePathEdit->setText(CurrentSavePath(code));

    // Layout ids that Radio cannot map are skipped.
    for (const OptionRadioView& view : LayoutOptionPage(shown.model).radios) {
        if (CSkinRadioButton* radio = Radio(view.id)) {
            radio->SetText(loadString(view.captionId));
            radio->show();
        }
    }
    if (HasStorageRatio(code)) {
        const QRect from = Radio(208)->geometry();
        const QRect to = Radio(210)->geometry();
        // The slider runs from 10 units right of radio 208's left edge to radio 210's right edge.
        m_Slider->MoveWindow(
            RECT{from.left() + 10, from.top(), to.left() + to.width(), from.top() + from.height()});
        // The method's captions are longer than a column: each radio reaches to what stands beside
        // it, the labels in row 1 and the slider in row 2.
        const QRect first = Radio(kTimeOrderRadio)->geometry();
        // Both widths are measured from the left edge of kTimeOrderRadio and use its height.
        Radio(kTimeOrderRadio)->resize(Radio(200)->x() - first.left(), first.height());
        Radio(kFileTypeRadio)->resize(m_Slider->x() - first.left(), first.height());
    }
    // The button is created only once, and later calls keep the existing one and its list.
    if (shown.timeZoneRow != 0 && !m_pTimeZoneButton) {
        m_pTimeZoneButton = new CDropButton(this);
        m_pTimeZoneButton->Create(QStringLiteral("GMT"), this, kTimeZoneButtonId, g_ColorDropText,
                                  g_ColorDropTextOpen, nullptr, g_ColorDropFill, RowRect(shown.timeZoneRow),
                                  g_ColorDropFill, g_ColorDropFillOpen);
        CDropList* list = m_pTimeZoneButton->m_pPopup->m_pList;
        list->SetSelectColor();
        for (const QString& text : TimeZoneRows(code))
            list->AddItem(text);
    }
    if (shown.dateRow != 0 && !m_pDateCtrl) {
        // Building the time from whole seconds drops the milliseconds of the current time.
        m_DeviceTime = InitialDeviceTime(QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch()));
        m_pDateCtrl = new CDateCtrl(this);
        m_pDateCtrl->Create(RowRect(shown.dateRow), this, m_DeviceTime);
    }
    if (shown.pathRow != 0) {
        m_SavePathEdit->setGeometry(toQRect(RowRect(shown.pathRow)));
        m_SavePathEdit->show();
    }
    m_nFirmwareRow = shown.firmwareRow;
    // With no firmware row the rectangle stays empty, and PaintPage stops before drawing any text.
    m_rcFirmware = m_nFirmwareRow != 0 ? RowRect(m_nFirmwareRow) : RECT{};
}

void CDlgTabOption3::LoadFromSetup()
{
    BYTE* record = Record();
    // Without a record the page keeps what it shows.
    if (!record)
        return;
    const int code = g_ModelCode;
    for (CSkinRadioButton* radio : m_Radios)
        radio->SetCheck(FALSE);
    m_Slider->hide();

    const GeneralPageRows shown = rows();
    for (UINT id : LoadOptionPage(shown.model, record).checked) {
        if (CSkinRadioButton* radio = Radio(id))
            radio->SetCheck(TRUE);
    }
    if (HasStorageRatio(code)) {
        applyRatio(LoadStorageRatio(code, record).view);
    } else {
        m_bRatioShown = FALSE;
        m_nNormalRatio = m_nEventRatio = m_nParkingRatio = 0;
    }
    if (m_pTimeZoneButton) {
        const TimeZoneLoad zone = LoadTimeZone(code, record);
        // QList::value gives an empty string for a row outside the list, so the caption is blank
        // rather than invalid.
        m_pTimeZoneButton->SetWindowText(TimeZoneRows(code).value(zone.row));
        m_pTimeZoneButton->m_pPopup->m_pList->SelectItem(zone.row);
    }
    m_strFirmware = GeneralFirmwareText(code, g_IsQhdModel != FALSE, record);
    ShowRatioLabels();
    update();
}

void CDlgTabOption3::applyRatio(const StorageRatioView& view)
{
    // The eight radios of rows 1 and 2 are unchecked, and then only the record's choice is
    // checked.
    checkOnly({view.checked}, {199, 200, 201, 202, 207, 208, 209, 210});
    // The thumbs move only when the view carries them.
    if (view.thumbs)
        m_Slider->SetThumbs(view.thumbs->value, view.thumbs->span, view.thumbs->twoThumbs ? TRUE : FALSE);
    m_Slider->setVisible(view.sliderShown);
    m_Slider->update();
    m_bRatioShown = view.ratioShown ? TRUE : FALSE;
    m_nNormalRatio = view.normal;
    m_nEventRatio = view.event;
    m_nParkingRatio = view.parking;
}

void CDlgTabOption3::checkOnly(const std::vector<UINT>& checked, const std::vector<UINT>& unchecked)
{
    // Unchecking runs before checking, so an id in both lists ends up checked. Ids with no radio
    // are skipped.
    for (UINT id : unchecked) {
        if (CSkinRadioButton* radio = Radio(id))
            radio->SetCheck(FALSE);
    }
    for (UINT id : checked) {
        if (CSkinRadioButton* radio = Radio(id))
            radio->SetCheck(TRUE);
    }
}

void CDlgTabOption3::OnRadioClick(UINT id)
{
    BYTE* record = Record();
    if (!record)
        return;
    const int code = g_ModelCode;
    // The two deletion-method radios go through the storage-ratio rules on models that have a
    // ratio. All other clicks go through the general click rules.
    if ((id == kTimeOrderRadio || id == kFileTypeRadio) && HasStorageRatio(code)) {
        const StorageRatioResult result = ClickStorageRatio(code, record, id);
        if (result.message != 0) {
            // The pressed radio checked itself; the group goes back to what the record holds.
            checkOnly({result.view.checked}, {199, 200, 201, 202, 207, 208, 209, 210});
            ShowMessageId(result.message, MBT_OK);
            return;
        }
        applyRatio(result.view);
        ShowRatioLabels();
        return;
    }
    const OptionEffects effects = ClickGeneralRadio(code, g_IsQhdModel != FALSE, record, id);
    // The check changes come first and the messages next, and the writes reach the record after
    // every message has been shown.
    checkOnly(effects.checked, effects.unchecked);
    for (UINT message : effects.messages)
        ShowMessageId(message, MBT_OK);
    ApplyOptionWrites(record, effects.writes);
}

void CDlgTabOption3::OnSliderMoved(const SliderRangeNotify* notify)
{
    BYTE* record = Record();
    // Only the two-way and three-way modes post a range record.
    if (!record || !notify || (m_Slider->m_nMode != SKS_INNER_STEPPED && m_Slider->m_nMode != SKS_RANGE))
        return;
    const StorageRatioResult result =
        MoveStorageRatio(g_ModelCode, record, notify->first, notify->second, notify->range);
    // Only the ratio fields and labels follow the result; the slider and the radios are left as
    // they are.
    m_bRatioShown = result.view.ratioShown ? TRUE : FALSE;
    m_nNormalRatio = result.view.normal;
    m_nEventRatio = result.view.event;
    m_nParkingRatio = result.view.parking;
    ShowRatioLabels();
}

void CDlgTabOption3::ShowRatioLabels()
{
    // All three labels are hidden first, so only the labels that RatioLabels returns stay visible.
    for (COptionDeleteType* label : m_RatioLabels)
        label->hide();
    StorageRatioView view;
    view.ratioShown = m_bRatioShown != FALSE;
    view.normal = m_nNormalRatio;
    view.event = m_nEventRatio;
    view.parking = m_nParkingRatio;
    const std::vector<RatioLabel> labels =
        RatioLabels(view, fromQRect(Radio(200)->geometry()), fromQRect(Radio(202)->geometry()));
    for (std::size_t k = 0; k < labels.size(); ++k) {
        COptionDeleteType* label = m_RatioLabels[k];
        label->SetText(
            QString::asprintf(loadString(labels[k].formatId).toUtf8().constData(), labels[k].value));
        label->MoveWindow(labels[k].rect);
        label->show();
    }
    for (COptionDeleteType* label : m_RatioLabels)
        label->update();
}

void CDlgTabOption3::OnTimeZoneChosen(int row)
{
    BYTE* record = Record();
    if (!record)
        return;
    // When TimeZoneWrite returns nothing for the row, the record is not changed.
    if (const std::optional<OptionWrite> write = TimeZoneWrite(g_ModelCode, row))
        WriteOptionValue(record, *write);
}

void CDlgTabOption3::OnDateChanged()
{
    BYTE* record = Record();
    if (!m_pDateCtrl || !record)
        return;
    QDateTime time;
    m_pDateCtrl->GetTime(time);
    // The user confirms the new time with OK or Cancel. When AnswerDeviceTime rejects the answer,
    // the picker goes back to the settled time.
    const INT_PTR answer = ShowMessage(MBT_OKCANCEL, DeviceTimeQuestion(time));
    if (!AnswerDeviceTime(g_ModelCode, record, time, int(answer)))
        m_pDateCtrl->SetTime(SettledDeviceTime(m_DeviceTime));
}

void CDlgTabOption3::ApplyTimeSetting()
{
    BYTE* record = Record();
    // Nothing is written unless a time change was confirmed earlier.
    if (!m_pDateCtrl || !record || !g_TimeChangeConfirmed)
        return;
    QDateTime time;
    m_pDateCtrl->GetTime(time);
    // An edit still being typed was never confirmed: the picker goes back to the confirmed time.
    const QDateTime settled = SettledDeviceTime(m_DeviceTime);
    // The times are compared in whole seconds.
    if (time.toSecsSinceEpoch() != settled.toSecsSinceEpoch()) {
        m_pDateCtrl->SetTime(settled);
        time = settled;
    }
    ApplyDeviceTime(g_ModelCode, record, time);
}

void CDlgTabOption3::ChooseSavePath()
{
    const int code = g_ModelCode;
    const QString picked =
        chooseFolder(this, loadString(QStringLiteral("SaveFolderChooserTitle")), m_SavePathEdit->text());
    // An empty result means the chooser was cancelled, and the stored path stays as it was.
    if (picked.isEmpty())
        return;
    const std::optional<QString> folder = SaveFolderFor(picked, UsesVgaSavePath(code));
    // SaveFolderFor returns nothing for a folder it refuses, and the page then shows the
    // special-character message.
    if (!folder) {
        ShowMessage(MBT_OK, loadString(kSpecialCharacterMessageId));
        return;
    }
    StoreSavePath(code, *folder);
    m_SavePathEdit->setText(*folder);
}

LRESULT CDlgTabOption3::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER) {
        switch (wParam) {
            case SN_RADIO_CLICK:
                OnRadioClick(UINT(lParam));
                break;
            case SN_SLIDER_MOVED:
                // For this notification, lParam carries a pointer to the slider's range record.
                OnSliderMoved(reinterpret_cast<const SliderRangeNotify*>(lParam));
                break;
            case SN_DATE_CHANGED:
                OnDateChanged();
                break;
            default:
                break;
        }
    } else if (message == DBN_SELECT_102 && wParam == kTimeZoneButtonId) {
        OnTimeZoneChosen(int(lParam));
    }
    return COptionPage::WindowProc(message, wParam, lParam);
}

BOOL CDlgTabOption3::PreTranslateMessage(MSG* pMsg)
{
    // A click on the path box is consumed and opens the chooser, so the box itself never acts on
    // the click.
    if (pMsg->message == WM_LBUTTONDOWN && pMsg->hwnd == m_SavePathEdit) {
        ChooseSavePath();
        return TRUE;
    }
    return IsPageSwallowedKey(pMsg) ? TRUE : COptionPage::PreTranslateMessage(pMsg);
}

void CDlgTabOption3::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PaintPage(p);
}

void CDlgTabOption3::PaintPage(QPainter& p)
{
    FillSolidRect(p, GetClientRect(), g_ColorBack);
    const GeneralPageRows shown = rows();
    bool firmwareHighlighted = false;
    for (const OptionRow& row : shown.model.rows) {
        // The firmware row's highlight is taken from the model rows, and it sets the colour of its
        // background below.
        if (row.number == m_nFirmwareRow)
            firmwareHighlighted = row.highlight;
        // The last row has no line drawn under it, but its band reaches to where that line lies, as
        // the bands of the rows above it do.
        if (!row.highlight || row.number < 2)
            continue;
        const QRect above = Line(row.number - 1)->geometry();
        const QRect below = Line(row.number)->geometry();
        FillSolidRect(p, SectionBandRect(above, below), g_ColorPressed);
    }
    if (m_nFirmwareRow == 0)
        return;
    FillSolidRect(p, m_rcFirmware, firmwareHighlighted ? g_ColorPressed : g_ColorBack);
    p.setFont(OptionRowFont());
    p.setPen(toQColor(g_ColorText));
    RECT text = m_rcFirmware;
    DrawText(p, m_strFirmware, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}
