/*
 * Builds the Wi-Fi settings page from fixed tables: three separators, eleven text rows, three line
 * edits and four radios, of which only radios 199 and 200 are shown. LoadFromSetup clears the
 * radios, hands the three text members to LoadWifiPage, checks the radio it names, puts the client
 * SSID into row 391 and copies into the edits only the texts the load marks as filled. Radio
 * clicks arrive as WM_USER with SN_RADIO_CLICK and go to ClickWifiRadio. Edit text reaches the
 * public members on every change and again when the edit loses focus.
 */
#include "settings/ui/DlgTabOptionWifi.h"

#include "common/ProgramState.h"
#include "platform/StringTable.h"
#include "platform/ui/ColorConvert.h"
#include "settings/WifiPage.h"
#include "settings/ui/OptionLine.h"
#include "settings/ui/OptionPageParts.h"
#include "settings/ui/OptionString.h"
#include "skin/DialogLayout.h"
#include "skin/GdiDraw.h"
#include "skin/OffscreenImage.h"
#include "skin/SkinPalette.h"
#include "skin/SkinRadioButton.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLineEdit>

namespace {

// Separators take ids 362-364; Line() subtracts this to get an index, so 363 gives m_Lines[1].
constexpr UINT kFirstLine = 362;
constexpr int kLineY[3] = {94, 206, 228};
// Column x of radios 199-202, all placed on the row at y 210.
constexpr int kRadioX[4] = {147, 249, 350, 451};

// String-table ids for loadString; kClientId and kHotspotId also caption radios 199 and 200.
constexpr UINT kClientId = 1351;
constexpr UINT kSsidId = 1352;
constexpr UINT kPasswordId = 1353;
constexpr UINT kHotspotId = 1354;
constexpr UINT kModeCaptionId = 1355;
constexpr UINT kSsidHintId = 764;
constexpr UINT kPasswordHintId = 765;

// The rows in member order: control, place (dialog units), text and highlight. The captions stand
// at x 3, values and hints at x 148 beside or under their edits.
struct RowSpec {
    UINT id;
    int x, y, width;
    UINT textId;  // 0: filled by the load
    bool highlight;
};
// Row 391 has textId 0 and starts empty; LoadFromSetup writes the client SSID into it through
// kClientSsidValue. Row() finds rows by id, so this order only fixes the order of m_Rows.
constexpr RowSpec kRows[11] = {
    {386, 3, 5, 121, kClientId, false},
    {392, 3, 98, 121, kHotspotId, true},
    {390, 3, 23, 121, kSsidId, false},
    {388, 3, 41, 121, kPasswordId, false},
    {391, 148, 23, 394, 0, false},
    {397, 3, 116, 121, kSsidId, true},
    {395, 3, 134, 121, kPasswordId, true},
    {387, 148, 59, 394, kPasswordHintId, false},
    {393, 148, 152, 394, kSsidHintId, true},
    {394, 148, 170, 394, kPasswordHintId, true},
    {373, 3, 210, 121, kModeCaptionId, false},
};

struct EditSpec {
    UINT id;
    int y;
    bool password;
};
// Index i here must match memberOf (0 client password, 1 hotspot SSID, 2 hotspot password) and the
// filled array in LoadFromSetup.
constexpr EditSpec kEdits[3] = {
    {CDlgTabOptionWifi::kClientPasswordEdit, 41, true},
    {CDlgTabOptionWifi::kHotspotSsidEdit, 116, false},
    {CDlgTabOptionWifi::kHotspotPasswordEdit, 134, true},
};

}  // namespace

CDlgTabOptionWifi::CDlgTabOptionWifi(QWidget* parent, CStructSetup* setup) : COptionPage(parent, setup)
{
    // paintEvent covers every pixel itself, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    for (int i = 0; i < 3; ++i) {
        auto* line = new COptionLine(this, int(kFirstLine) + i);
        line->MoveWindow(DialogControlRect(0, kLineY[i], 547, 1));
        m_Lines[std::size_t(i)] = line;
    }
    for (int i = 0; i < 11; ++i) {
        const RowSpec& spec = kRows[i];
        auto* row = new COptionString(this, int(spec.id));
        row->MoveWindow(DialogControlRect(spec.x, spec.y, spec.width, 15));
        // A textId of 0 gives an empty text instead of a string lookup.
        row->SetText(spec.textId ? loadString(spec.textId) : QString(), spec.highlight ? TRUE : FALSE);
        m_Rows[std::size_t(i)] = row;
    }
    // Black edits with white text, as the device's own setup screens show them.
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::Text, Qt::white);
    for (int i = 0; i < 3; ++i) {
        auto* edit = new QLineEdit(this);
        // A plain QLineEdit has no SetDlgCtrlID, so its dialog id is kept as a Qt dynamic
        // property.
        edit->setProperty(kControlIdProperty, int(kEdits[i].id));
        edit->setGeometry(toQRect(DialogControlRect(148, kEdits[i].y, 394, 15)));
        edit->setPalette(palette);
        edit->setFont(OptionRowFont());
        if (kEdits[i].password)
            edit->setEchoMode(QLineEdit::Password);
        // Lets eventFilter switch the echo mode and store the text on focus changes.
        edit->installEventFilter(this);
        // Every edit reaches the member at once: OK may be clicked with the focus still here.
        QObject::connect(edit, &QLineEdit::textChanged, this, [this, edit](const QString& text) {
            if (QString* member = memberOf(edit))
                *member = text;
        });
        m_Edits[std::size_t(i)] = edit;
    }
    // All four radios are placed and hidden; only the first two get a caption and are shown below.
    for (int i = 0; i < 4; ++i) {
        auto* radio = new CSkinRadioButton(this, 199 + i);
        radio->MoveWindow(DialogControlRect(kRadioX[i], 210, 92, 15));
        radio->hide();
        m_Radios[std::size_t(i)] = radio;
    }
    m_Radios[0]->SetText(loadString(kClientId));
    m_Radios[0]->show();
    m_Radios[1]->SetText(loadString(kHotspotId));
    m_Radios[1]->show();
}

// Linear search by dialog id; null for an id that is not in kRows.
COptionString* CDlgTabOptionWifi::Row(UINT id) const
{
    for (COptionString* row : m_Rows) {
        if (UINT(row->GetDlgCtrlID()) == id)
            return row;
    }
    return nullptr;
}

COptionLine* CDlgTabOptionWifi::Line(UINT id) const
{
    return id >= kFirstLine && id < kFirstLine + 3 ? m_Lines[id - kFirstLine] : nullptr;
}

CSkinRadioButton* CDlgTabOptionWifi::Radio(UINT id) const
{
    // Maps ids 199-202 to indices 0-3 and returns null for any other id.
    return id >= 199 && id <= 202 ? m_Radios[id - 199] : nullptr;
}

QLineEdit* CDlgTabOptionWifi::Edit(UINT id) const
{
    for (int i = 0; i < 3; ++i) {
        if (kEdits[i].id == id)
            return m_Edits[std::size_t(i)];
    }
    return nullptr;
}

// Identifies the edit by pointer; null for any widget that is not one of the three edits.
QString* CDlgTabOptionWifi::memberOf(const QLineEdit* edit)
{
    if (edit == m_Edits[0])
        return &m_strClientPassword;
    if (edit == m_Edits[1])
        return &m_strHotspotSsid;
    if (edit == m_Edits[2])
        return &m_strHotspotPassword;
    return nullptr;
}

void CDlgTabOptionWifi::LoadFromSetup()
{
    // Without a store nothing changes; radios and edits keep what they showed.
    if (!m_pSetup)
        return;
    // All four are cleared first, so only the radio the load names ends up checked.
    for (CSkinRadioButton* radio : m_Radios)
        radio->SetCheck(FALSE);
    WifiTexts texts{m_strClientPassword, m_strHotspotSsid, m_strHotspotPassword};
    const WifiPageLoad load = LoadWifiPage(*m_pSetup, g_ModelCode, texts);
    Radio(load.checked)->SetCheck(TRUE);
    Row(kClientSsidValue)->SetText(load.clientSsid, FALSE);
    // SetText only stores the text, so the row is repainted here.
    Row(kClientSsidValue)->update();
    const QString* filled[3] = {&texts.clientPassword, &texts.hotspotSsid, &texts.hotspotPassword};
    // An edit whose text the load did not fill keeps its content. setText fires textChanged, which
    // also copies the text into the member.
    for (int i = 0; i < 3; ++i) {
        if (load.filled[i])
            m_Edits[std::size_t(i)]->setText(*filled[i]);
    }
}

void CDlgTabOptionWifi::OnRadioClick(UINT id)
{
    // An id outside 199-202 changes neither the checks nor the record.
    if (!Radio(id))
        return;
    // Exactly the clicked radio ends up checked.
    for (CSkinRadioButton* radio : m_Radios)
        radio->SetCheck(UINT(radio->GetDlgCtrlID()) == id);
    // The check marks follow the click even without a store; the record is written only when there
    // is one.
    if (m_pSetup)
        ClickWifiRadio(*m_pSetup, g_ModelCode, id);
}

void CDlgTabOptionWifi::OnKillFocus(QLineEdit* edit)
{
    // Repeats the copy that textChanged already made, so the member holds the text the edit shows
    // when it loses focus.
    if (QString* member = memberOf(edit))
        *member = edit->text();
}

LRESULT CDlgTabOptionWifi::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The radio id travels in lParam; every message is still passed on to the base class.
    if (message == WM_USER && wParam == SN_RADIO_CLICK)
        OnRadioClick(UINT(lParam));
    return COptionPage::WindowProc(message, wParam, lParam);
}

BOOL CDlgTabOptionWifi::PreTranslateMessage(MSG* pMsg)
{
    return IsPageSwallowedKey(pMsg) ? TRUE : COptionPage::PreTranslateMessage(pMsg);
}

bool CDlgTabOptionWifi::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // Only focus events of the three edits are acted on, and the event is never consumed here.
    if (edit && memberOf(edit) && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const bool focused = event->type() == QEvent::FocusIn;
        // A password shows only while it is being typed; Qt's echo-on-edit mode would erase it at
        // the first key.
        if (edit != m_Edits[1])
            edit->setEchoMode(focused ? QLineEdit::Normal : QLineEdit::Password);
        if (!focused)
            OnKillFocus(edit);
    }
    return COptionPage::eventFilter(watched, event);
}

void CDlgTabOptionWifi::paintEvent(QPaintEvent*)
{
    // Drawn offscreen over the background colour, then copied to the widget in one step.
    OffscreenImage dc(width(), height(), g_ColorBack, devicePixelRatioF());
    // The band lies between separators 362 and 363 and is drawn only while the second of them
    // would be visible.
    if (m_Lines[1]->isVisibleTo(this)) {
        const QRect above = m_Lines[0]->geometry();
        const QRect below = m_Lines[1]->geometry();
        FillSolidRect(dc.painter(), SectionBandRect(above, below), g_ColorPressed);
    }
    QPainter screen(this);
    dc.copyTo(screen, 0, 0);
}
