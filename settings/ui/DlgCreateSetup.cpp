/*
 * Builds the create-settings dialog from a fixed table of model buttons in dialog units and routes
 * every skin-button click to OnModelButton. A model button is checked with FindCreateSetupButton
 * and written under the kept root with CreateSetupFile. On success the written size goes to the
 * main window before the dialog closes.
 */
#include "settings/ui/DlgCreateSetup.h"

#include "common/MainWindowAccess.h"
#include "settings/CreateSetup.h"
#include "settings/OptionDialogCore.h"
#include "skin/DialogLayout.h"
#include "skin/DlgMessage.h"
#include "skin/SkinButton.h"

namespace {

constexpr UINT kOkId = 170;
constexpr UINT kHiddenId = 1188;

struct ButtonPlace {
    UINT id;
    int x;
    int y;
};

// Template 107 in dialog units; every model button is 77 x 17, two to a row. The right-hand button
// of a row shares its left neighbour's top (the template had two of them a unit or two off).
constexpr ButtonPlace kModelButtons[] = {
    {158, 7, 7},    {160, 92, 7},    {161, 7, 26},    {162, 92, 26},  {163, 7, 46},   {150, 92, 46},
    {151, 7, 66},   {152, 92, 66},   {154, 7, 86},    {155, 92, 86},  {156, 7, 106},  {149, 92, 106},
    {159, 7, 127},  {1000, 92, 127}, {153, 7, 147},   {157, 92, 147}, {1021, 7, 167}, {1191, 92, 167},
    {1190, 7, 186}, {1187, 92, 186}, {1188, 92, 209},
};
constexpr int kClientWidthDu = 176;
constexpr int kClientHeightDu = 257;

}  // namespace

CDlgCreateSetup::CDlgCreateSetup(QWidget* parent) : CDrawFrame(kTemplateId, parent)
{
    m_nCaptionStyle = FCS_PLAIN;
    SetClientSize(DialogUnitsToPixelsX(kClientWidthDu), DialogUnitsToPixelsY(kClientHeightDu));
    for (const ButtonPlace& place : kModelButtons) {
        auto* button = new CSkinButton(GetClientWidget(), int(place.id));
        button->MoveWindow(DialogControlRect(place.x, place.y, 77, 17));
    }
    auto* ok = new CSkinButton(GetClientWidget(), int(kOkId));
    ok->MoveWindow(DialogControlRect(67, 236, 41, 14));
}

void CDlgCreateSetup::SetTargetRoot(const QString& root)
{
    if (!root.isEmpty())
        m_strRoot = root;
}

BOOL CDlgCreateSetup::OnInitDialog()
{
    CDrawFrame::OnInitDialog();
    // Button 1188 is placed from the table like the others but is hidden once the dialog is set
    // up.
    if (QWidget* hidden = GetDlgItem(this, int(kHiddenId)))
        hidden->hide();
    return TRUE;
}

BOOL CDlgCreateSetup::PreTranslateMessage(MSG* pMsg)
{
    // The first handler sends id 1, which is not the OK id, so it takes the model-button path and
    // acts only if FindCreateSetupButton accepts 1.
    return PreTranslateDefaultKeys(
        pMsg, [this] { OnModelButton(1); }, [this] { EndDialog(IDCANCEL); });
}

LRESULT CDlgCreateSetup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER && wParam == SN_BUTTON_CLICK)
        OnModelButton(UINT(lParam));
    return CDrawFrame::WindowProc(message, wParam, lParam);
}

void CDlgCreateSetup::OnModelButton(UINT buttonId)
{
    if (buttonId == kOkId) {
        // OK closes with IDCANCEL, like Esc, because no file was written.
        EndDialog(IDCANCEL);
        return;
    }
    if (!FindCreateSetupButton(buttonId))
        return;
    const SetupFileResult result = CreateSetupFile(m_strRoot, buttonId);
    if (!result.ok) {
        ShowMessage(MBT_OK, SetupFailureText(result));
        return;
    }
    if (MainWindowAccess* mainWindow = GetMainWindowAccess()) {
        // The written byte count becomes both the file size and the record size. Without a main
        // window the dialog still closes with IDOK.
        mainWindow->SetSetupFileSize(result.bytes);
        mainWindow->SetSetupRecordSize(result.bytes);
    }
    EndDialog(IDOK);
}
