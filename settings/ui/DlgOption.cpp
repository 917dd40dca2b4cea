/*
 * OnCreate opens the model's record into m_Setup and builds a page for each page-table row the
 * model has. OnInitDialog lays out the buttons and the tab control and adds those pages as tabs.
 * The skin buttons then save, reinitialise or cancel. Pages sit in m_pages at their page-table
 * index, null where none was built, and all of them edit the one m_Setup, so OnCreate must run
 * before OnInitDialog.
 */
#include "settings/ui/DlgOption.h"
#include "skin/SkinPalette.h"

#include "common/ProgramState.h"
#include "platform/StringTable.h"
#include "settings/OptionDialogCore.h"
#include "settings/ui/DlgTabOptionWifi.h"
#include "settings/ui/TabCtrlComplex.h"
#include "skin/DialogLayout.h"
#include "skin/DlgMessage.h"
#include "skin/GdiDraw.h"
#include "skin/SkinButton.h"

namespace {

constexpr UINT kPlaceholderId = 275;
constexpr UINT kInitId = 148;
constexpr UINT kOkId = 170;
constexpr UINT kCancelId = 133;

// Template 111 in dialog units: a client that holds a 547 x 260 page on its tabs above the
// buttons.
constexpr int kClientWidthDu = 565;
constexpr int kClientHeightDu = 310;
constexpr int kPageWidthDu = 547;
constexpr int kPageHeightDu = 260;

CSkinButton* makeButton(QWidget* parent, UINT id, int x)
{
    auto* button = new CSkinButton(parent, int(id));
    // All three buttons share y 288 and size 92 x 15; only x differs.
    button->MoveWindow(DialogControlRect(x, 288, 92, 15));
    return button;
}

}  // namespace

CDlgOption::CDlgOption(QWidget* parent, const OptionPageFactories& factories)
    : CDrawFrame(kTemplateId, parent), m_factories(factories)
{
    m_nCaptionStyle = FCS_VERSION;
    SetClientSize(DialogUnitsToPixelsX(kClientWidthDu), DialogUnitsToPixelsY(kClientHeightDu));
    // The placeholder only marks where the tab control goes; LayoutTabControl reads its geometry,
    // and it is never shown.
    m_pPlaceholder = new CWnd(GetClientWidget());
    m_pPlaceholder->SetDlgCtrlID(int(kPlaceholderId));
    m_pPlaceholder->MoveWindow(DialogControlRect(7, 7, 52, 35));
    m_pPlaceholder->hide();
    m_btnInit = makeButton(GetClientWidget(), kInitId, 119);
    m_btnOk = makeButton(GetClientWidget(), kOkId, 231);
    m_btnCancel = makeButton(GetClientWidget(), kCancelId, 343);
}

CDlgOption::~CDlgOption()
{
    // The pages point at the store, which goes before the frame deletes its children.
    delete m_pTabCtrl;
}

int CDlgOption::OnCreate()
{
    m_nModelCode = g_ModelCode;
    if (m_nModelCode == 0)
        return -1;
    if (!OpenOptionRecord(m_Setup, m_nModelCode).ok)
        return -1;

    m_pTabCtrl = new TabCtrlComplex(GetClientWidget());
    m_pTabCtrl->SetDlgCtrlID(int(kOptionTabCtrlId));
    // The tab control starts with an empty rect until LayoutTabControl places it in OnInitDialog.
    m_pTabCtrl->setGeometry(QRect());
    const QSize pageSize(DialogUnitsToPixelsX(kPageWidthDu), DialogUnitsToPixelsY(kPageHeightDu));
    for (int i = 0; i < OPTION_PAGE_COUNT; ++i) {
        const OptionPageFactory factory = m_factories[std::size_t(i)];
        // A row without a factory, or one this model does not use, leaves its slot null. A factory
        // that returns null aborts the whole dialog.
        if (!factory || !OptionPageForModel(i, m_nModelCode))
            continue;
        COptionPage* page = factory(m_pTabCtrl, &m_Setup);
        if (!page)
            return -1;
        page->SetDlgCtrlID(int(OptionPageRowAt(i).windowId));
        page->resize(pageSize);
        page->hide();
        // Each page reads the record as soon as it is made, before any tab is shown.
        page->LoadFromSetup();
        m_pages[std::size_t(i)] = page;
    }
    return 0;
}

BOOL CDlgOption::OnInitDialog()
{
    CDrawFrame::OnInitDialog();
    // Without Init, OK and Cancel are re-centred across the dialog width.
    if (!OptionHasInit(m_nModelCode)) {
        m_btnInit->hide();
        const OkCancelPlaces places =
            CenterOkCancel(fromQRect(m_btnInit->geometry()), fromQRect(m_btnOk->geometry()),
                           fromQRect(m_btnCancel->geometry()), width());
        m_btnOk->MoveWindow(places.ok);
        m_btnCancel->MoveWindow(places.cancel);
    }

    m_pPlaceholder->hide();
    LayoutTabControl();

    for (int i = 0; i < OPTION_PAGE_COUNT; ++i) {
        if (COptionPage* page = m_pages[std::size_t(i)])
            m_pTabCtrl->AddTab(page, loadString(OptionPageRowAt(i).titleId));
    }
    // Twelve points at 96 dpi: MulDiv(12, 96, 72) is 16 pixels, passed negated, at weight 400.
    const QFont font = CreateSkinFont(-MulDiv(12, 96, 72), 400, g_UiFaceName);
    m_pTabCtrl->SetFonts(font, font);
    // A page whose tab is made current shows the record as it is now (another page may have
    // changed a byte it shows).
    m_pTabCtrl->m_onPageSelected = [](QWidget* page) {
        if (auto* optionPage = dynamic_cast<COptionPage*>(page))
            optionPage->LoadFromSetup();
    };
    m_pTabCtrl->RecalcLayout();
    return TRUE;
}

void CDlgOption::LayoutTabControl()
{
    if (!m_pPlaceholder || !m_pTabCtrl)
        return;
    const RECT page = DialogControlRect(0, 0, kPageWidthDu, kPageHeightDu);
    const RECT placed = LayoutTabControlRect(fromQRect(m_pPlaceholder->geometry()), m_rcClient, page);
    m_pTabCtrl->MoveWindow(placed);
    m_pTabCtrl->update();
}

LRESULT CDlgOption::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Skin buttons report clicks as WM_USER with SN_BUTTON_CLICK and the id in lParam. The base
    // procedure still sees every message.
    if (message == WM_USER && wParam == SN_BUTTON_CLICK)
        OnSkinButton(UINT(lParam));
    return CDrawFrame::WindowProc(message, wParam, lParam);
}

void CDlgOption::OnSkinButton(UINT id)
{
    switch (id) {
        case kInitId:
            OnInit();
            break;
        case kOkId:
            OnOk();
            break;
        case kCancelId:
            EndDialog(IDCANCEL);
            break;
        default:
            break;
    }
}

void CDlgOption::OnInit()
{
    if (!OptionHasInit(m_nModelCode))
        return;
    // Only an IDYES answer goes on. If InitOptionRecord then fails, the dialog stays open.
    if (ShowMessageId(OptionInitQuestionId(m_nModelCode), MBT_OKCANCEL) != IDYES)
        return;
    const SetupFileResult result = InitOptionRecord(m_Setup, m_nModelCode);
    if (!result.ok) {
        showSaveFailure(result);
        return;
    }
    EndDialog(IDOK);
}

void CDlgOption::OnOk()
{
    // The general page's time setting goes into the record before the save, so the written file
    // holds it.
    if (OptionAppliesTimeSetting(m_nModelCode)) {
        if (COptionPage* general = Page(OPTION_PAGE_GENERAL))
            general->ApplyTimeSetting();
    }
    WifiTexts texts;
    // This stays null when no Wi-Fi page was built, so SaveOptionRecord gets no texts; otherwise
    // the three page texts are copied.
    const WifiTexts* wifi = nullptr;
    if (auto* page = dynamic_cast<CDlgTabOptionWifi*>(Page(OPTION_PAGE_WIFI))) {
        texts = WifiTexts{page->m_strClientPassword, page->m_strHotspotSsid, page->m_strHotspotPassword};
        wifi = &texts;
    }
    const OptionSaveResult result = SaveOptionRecord(m_Setup, m_nModelCode, wifi);
    // A refusal is checked before the file result; it shows its message and keeps the dialog open.
    if (result.refusedId != 0) {
        ShowMessageId(result.refusedId, MBT_OK);
        return;
    }
    if (!result.file.ok) {
        showSaveFailure(result.file);
        return;
    }
    EndDialog(IDOK);
}

void CDlgOption::showSaveFailure(const SetupFileResult& result)
{
    ShowMessage(MBT_OK, SetupFailureText(result));
}
