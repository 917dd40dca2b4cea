/*
 * Copies the pairs added before the dialog opens on a std::thread while a timer on the UI thread
 * refreshes the bar. The worker first runs the clean-up, then copies each pair and counts failures
 * and recordings in atomics. After each pair it checks m_bStop, which Esc, closing and the
 * destructor set. When the worker ends, it sets m_bDone and queues finish on the dialog's thread,
 * which stops the timer, joins the worker, shows the last progress and ends the dialog. m_pairs
 * and m_nTotal are read by the worker without a lock, so AddFile must not run once OnInitDialog
 * has started it.
 */
#include "player/dialogs/DlgCopy.h"

#include "common/ModelTable.h"
#include "common/ProgramState.h"
#include "common/RecordingNames.h"
#include "platform/StringTable.h"
#include "platform/ui/ColorConvert.h"
#include "skin/DialogLayout.h"
#include "skin/GdiDraw.h"
#include "skin/SkinPalette.h"
#include "skin/TextProgressCtrl.h"

#include <QtCore/QMetaObject>
#include <QtGui/QPainter>

CDlgCopy::CDlgCopy(QWidget* parent) : CDrawFrame(kTemplateId, parent), m_clrText(g_ColorDialogText)
{
    m_nCaptionStyle = FCS_PLAIN;
    SetClientSize(DialogUnitsToPixelsX(281), DialogUnitsToPixelsY(82));
    m_pProgress = new CTextProgressCtrl(GetClientWidget());
    m_pProgress->SetDlgCtrlID(kProgressId);
    m_pProgress->MoveWindow(DialogControlRect(7, 61, 267, 14));
    m_font = QFont(g_UiFaceName);
    m_font.setPixelSize(15);
    m_font.setWeight(QFont::Normal);
    m_font.setStyleHint(QFont::SansSerif);
}

// The worker uses this object, so it is stopped and joined before the members go; it still
// completes the file it is copying.
CDlgCopy::~CDlgCopy()
{
    m_bStop = true;
    joinWorker();
}

void CDlgCopy::AddFile(const QString& source, const QString& target)
{
    // A pair with no source is still kept, but it adds nothing to the total the bar divides by.
    m_pairs.append({source, target});
    if (!source.isEmpty())
        ++m_nTotal;
}

BOOL CDlgCopy::OnInitDialog()
{
    CDrawFrame::OnInitDialog();
    // The text area is the client inset by 10 pixels, ending 20 pixels above the progress bar's
    // height.
    const RECT client = m_rcClient;
    m_rcText = RECT{client.left + 10, client.top + 10, client.right - 10,
                    client.bottom - (m_pProgress->height() + 20)};
    m_pProgress->SetTextPos(1);
    m_pProgress->SetShowText(TRUE);
    m_pProgress->SetBarColor(g_ColorAccent);
    m_pProgress->SetBkColor(g_ColorGrey);
    m_pProgress->SetTextColor(g_ColorAccentText);
    m_pProgress->update();
    SetTimer(kProgressTimer, kTickMs);
    m_worker = std::thread([this] { copyAll(); });
    return TRUE;
}

void CDlgCopy::copyAll()
{
    if (m_cleanUp)
        m_cleanUp();
    for (const CopyPair& pair : std::as_const(m_pairs)) {
        if (!pair.isEmpty()) {
            // A false result counts as not copied, whether the target already held another file or
            // the copy failed.
            if (!copyReached(copyPairKeepingTarget(pair)))
                ++m_nNotCopied;
            // Only the recordings move the bar, in the spellings the devices write.
            QString ext;
            // The comparison is exact, so ".avi", ".mp4" and ".MP4" count, while ".AVI" does not.
            GetExtensionType(ext, pair.source);
            if (ext == QLatin1String(".avi") || ext == QLatin1String(".mp4") || ext == QLatin1String(".MP4"))
                ++m_nCopied;
        }
        // The stop flag is read only after a pair, so one already set before the first pair still
        // lets that pair be copied.
        if (m_bStop)
            break;
    }
    m_bDone = true;
    // The dialog ends as soon as the worker does, not on a later tick.
    QMetaObject::invokeMethod(
        this, [this] { finish(); }, Qt::QueuedConnection);
}

void CDlgCopy::joinWorker()
{
    if (m_worker.joinable())
        m_worker.join();
}

BOOL CDlgCopy::PreTranslateMessage(MSG* pMsg)
{
    // Esc is swallowed rather than closing the dialog; the dialog closes through finish once the
    // worker stops.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
        m_bStop = true;
        return TRUE;
    }
    return CDrawFrame::PreTranslateMessage(pMsg);
}

void CDlgCopy::reject()
{
    // Closing the window must not leave a worker writing behind it: it stops after the current file,
    // and the dialog ends when the worker has stopped.
    m_bStop = true;
}

void CDlgCopy::showProgress()
{
    // The 64-bit product keeps 100 × m_nCopied from overflowing. For example, 3 counted of 8 gives
    // 300 / 8 = 37 by integer division.
    m_pProgress->SetPos(m_nTotal > 0 ? int(100LL * m_nCopied / m_nTotal) : 0);
}

void CDlgCopy::OnTimer(UINT_PTR id)
{
    if (id != kProgressTimer)
        return;
    if (m_bDone)
        ++m_nTicksAfterDone;
    showProgress();
}

void CDlgCopy::finish()
{
    // The timer goes first so that no tick follows the end. The join comes before the final
    // showProgress, so the counters it reads are final.
    KillTimer(kProgressTimer);
    joinWorker();
    showProgress();
    m_pProgress->repaint();
    EndDialog(0);
}

QStringList CDlgCopy::TextLines() const
{
    // VGA models get string 613 and the others 612; the second line is always 614.
    const bool vga = IsVgaModel(g_ModelCode);
    return {loadString(vga ? 613u : 612u), loadString(614u)};
}

void CDlgCopy::paintClient(QPainter& dc)
{
    dc.setFont(m_font);
    dc.setPen(toQColor(m_clrText));
    dc.setBackgroundMode(Qt::TransparentMode);
    const QRect text = toQRect(m_rcText);
    // The text area is split into two equal bands, one per line.
    const int half = text.height() / 2;
    const QStringList lines = TextLines();
    for (int i = 0; i < lines.size(); ++i) {
        const QRect band(text.left(), text.top() + i * half, text.width(), half);
        DrawFittedText(dc, lines[i], fromQRect(band), DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                       SmallestFontFor(m_font.pixelSize()));
    }
}
