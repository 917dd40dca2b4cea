/*
 * The SD card dialog's window lays out a list and five buttons in dialog units, fills the list
 * from DlgDiskCore's rows and hands every choice to the core. The core answers through the private
 * view methods, which show messages, open a CSdProcess window for a job and wait without taking
 * user input. While the core reports itself busy, button clicks, double-clicks and the default
 * keys do nothing. After a format or a check the list is read again.
 */
#include "sdcard/ui/DlgDisk.h"

#include "common/ProgramState.h"
#include "platform/ProcessRunner.h"
#include "platform/StringTable.h"
#include "platform/ui/ColorConvert.h"
#include "sdcard/ui/SdProcess.h"
#include "skin/DialogLayout.h"
#include "skin/DlgMessage.h"
#include "skin/SkinButton.h"
#include "skin/SkinListCtrl.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

namespace {

constexpr UINT kTemplateId = 108;
constexpr int kTemplateWidth = 301;
constexpr int kTemplateHeight = 89;
constexpr int kSizeColumnWidth = 75;

struct ButtonPlace {
    int id;
    int y;
};
// Each button's id with its top in dialog units; all sit in one column at x 253 and are 48 by 15,
// so their tops step by 16. The order is that of m_buttons.
constexpr ButtonPlace kButtons[] = {{kDlgDiskOkId, 7},
                                    {kDlgDiskCancelId, 23},
                                    {kDlgDiskRetryId, 39},
                                    {kDlgDiskFormatId, 55},
                                    {kDlgDiskCheckId, 71}};

}  // namespace

// The three public references alias fields of m_core, so what a caller writes through them is what
// the core reads.
CDlgDisk::CDlgDisk(QWidget* parent, CardAccess* access)
    : CDrawFrame(kTemplateId, parent),
      m_root(m_core.m_root),
      m_modelCode(m_core.m_modelCode),
      m_recordFileSizes(m_core.m_recordFileSizes),
      m_core(this, access ? access : systemCardAccess())
{
    m_nCaptionStyle = FCS_PLAIN;
    SetClientSize(DialogUnitsToPixelsX(kTemplateWidth), DialogUnitsToPixelsY(kTemplateHeight));
    m_list = new CSkinListCtrl(GetClientWidget(), kDlgDiskListId);
    m_list->setGeometry(toQRect(DialogControlRect(7, 7, 240, 79)));
    for (int i = 0; i < 5; ++i) {
        m_buttons[i] = new CSkinButton(GetClientWidget(), kButtons[i].id);
        m_buttons[i]->setGeometry(toQRect(DialogControlRect(253, kButtons[i].y, 48, 15)));
    }
}

CDlgDisk::~CDlgDisk() = default;

BOOL CDlgDisk::RunProcess(QString& output, const QString& program, const QStringList& arguments, BOOL wait)
{
    return ::RunProcess(output, program, arguments, wait);
}

BOOL CDlgDisk::OnInitDialog()
{
    CDrawFrame::OnInitDialog();
    InitDriveList();
    FillDriveList();
    return TRUE;
}

void CDlgDisk::InitDriveList()
{
    m_list->SetGridLines(true);
    const int clientWidth = m_list->width() - 2 * m_list->frameWidth();
    // The name column takes what the three size columns leave of the list's inner width: with 300
    // pixels inside the frame it gets 300 - 225 = 75.
    m_list->InsertColumn(0, loadString(403), LVCFMT_CENTER, clientWidth - 3 * kSizeColumnWidth);
    m_list->InsertColumn(1, loadString(404), LVCFMT_CENTER, kSizeColumnWidth);
    m_list->InsertColumn(2, loadString(405), LVCFMT_CENTER, kSizeColumnWidth);
    m_list->InsertColumn(3, loadString(402), LVCFMT_CENTER, kSizeColumnWidth);
}

void CDlgDisk::FillDriveList()
{
    // The list is cleared and the core rebuilds its rows first, so Retry and the refill after a
    // job show the cards as they are now.
    m_list->DeleteAllItems();
    m_core.FillRows();
    const QList<CardRow>& rows = m_core.Rows();
    for (int i = 0; i < rows.size(); ++i) {
        m_list->InsertItem(i, rows[i].name);
        const QStringList sizes = rows[i].sizeTexts();
        for (int c = 0; c < sizes.size(); ++c)
            m_list->SetItemText(i, c + 1, sizes[c]);
    }
    // A negative preselected row means no card matched the current root, and nothing is selected.
    if (m_core.PreselectedRow() >= 0)
        m_list->SetItemState(m_core.PreselectedRow(), LVIS_SELECTED | LVIS_FOCUSED,
                             LVIS_SELECTED | LVIS_FOCUSED);
}

QList<int> CDlgDisk::selectedRows() const
{
    // Read from the list widget's own selection, in row order, so the indices match the core's
    // rows.
    QList<int> rows;
    for (int i = 0; i < m_list->GetItemCount(); ++i) {
        if (m_list->GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED)
            rows << i;
    }
    return rows;
}

void CDlgDisk::acceptSelection()
{
    // A selection the core refuses also closes the dialog, with IDCANCEL.
    EndDialog(m_core.Accept(selectedRows()) ? IDOK : IDCANCEL);
}

LRESULT CDlgDisk::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The skin controls report through WM_USER, with the event in wParam and the control id in
    // lParam; the message still goes on to the frame.
    if (message == WM_USER && wParam == SN_BUTTON_CLICK)
        OnButton(UINT(lParam));
    else if (message == WM_USER && wParam == SN_LIST_DBLCLK)
        OnListDblClk();
    return CDrawFrame::WindowProc(message, wParam, lParam);
}

void CDlgDisk::OnButton(UINT id)
{
    // A click that arrives while a format or check runs (the jobs keep the window served) waits
    // for nothing: the card is busy.
    if (m_core.IsBusy())
        return;
    switch (id) {
        case kDlgDiskOkId:
            acceptSelection();
            break;
        case kDlgDiskCancelId:
            EndDialog(IDCANCEL);
            break;
        case kDlgDiskRetryId:
            FillDriveList();
            break;
        case kDlgDiskFormatId:
            OnFormat();
            break;
        case kDlgDiskCheckId:
            OnSdCheck();
            break;
        default:
            break;
    }
}

void CDlgDisk::OnListDblClk()
{
    if (m_core.IsBusy())
        return;
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    // The first selected row counts, as the double-clicked one is always among them.
    EndDialog(m_core.Accept({rows.first()}) ? IDOK : IDCANCEL);
}

BOOL CDlgDisk::PreTranslateMessage(MSG* pMsg)
{
    // While a job runs, the default keys neither accept nor cancel; the frame alone handles the
    // message.
    if (m_core.IsBusy())
        return CDrawFrame::PreTranslateMessage(pMsg);
    return PreTranslateDefaultKeys(
        pMsg, [this] { acceptSelection(); }, [this] { EndDialog(IDCANCEL); });
}

void CDlgDisk::OnFormat()
{
    // The refill afterwards makes the rows show the cards as the job left them.
    m_core.OnFormat(selectedRows());
    FillDriveList();
}

void CDlgDisk::OnSdCheck()
{
    m_core.OnSdCheck(selectedRows());
    FillDriveList();
}

int CDlgDisk::Ask(UINT type, UINT stringId, int fontHeight)
{
    return int(ShowMessage(type, loadString(stringId), fontHeight));
}

void CDlgDisk::Tell(const QString& text)
{
    ShowMessage(MBT_OK, text);
}

int CDlgDisk::RunJob(int mode, RawVolume* openVolume, const VolumeRef& volume)
{
    // Set before the job window is built, because that window reads the global on every tick to
    // pick its job. An open volume goes in instead of the reference, so the zero-fill writes
    // through the caller's descriptor. The result is the window's end code.
    g_SdJobMode = mode;
    CSdProcess job(this);
    job.m_hooks = m_jobHooks;
    if (openVolume)
        job.SetDrive(openVolume);
    else
        job.SetDrive(volume);
    return job.DoModal();
}

void CDlgDisk::PauseAndStop()
{
    if (m_pauseAndStop)
        m_pauseAndStop();
}

void CDlgDisk::Wait(int ms)
{
    if (m_waitHook) {
        m_waitHook(ms);
        return;
    }
    // A nested loop that quits after ms milliseconds; it excludes user input, so timers and
    // painting go on while clicks and keys wait.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
