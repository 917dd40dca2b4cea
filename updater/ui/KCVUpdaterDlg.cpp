#include "updater/ui/KCVUpdaterDlg.h"

#include "common/ProgramState.h"
#include "platform/StringTable.h"
#include "platform/ui/ColorConvert.h"
#include "platform/ui/UiHooks.h"
#include "platform/ui/WinMessage.h"
#include "skin/DialogLayout.h"
#include "skin/GdiDraw.h"
#include "skin/SkinPalette.h"
#include "updater/ServerDownload.h"
#include "updater/ui/UpdaterMessageBox.h"

#include <QtCore/QEventLoop>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

constexpr int kTemplateWidth = 275;
constexpr int kTemplateHeight = 181;
constexpr UINT kLabelFlags = DT_LEFT | DT_VCENTER | DT_SINGLELINE;

int measuredHeight(const QFont& font, const QString& text)
{
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter p(&scratch);
    p.setFont(font);
    RECT rc{0, 0, 10000, 0};
    DrawText(p, text, rc, kLabelFlags | DT_CALCRECT);
    return rc.bottom - rc.top;
}

}  // namespace

QString NoUpdateMessage(HRESULT listResult, bool listRead)
{
    if (listRead)
        return loadUpdaterString(QStringLiteral("UpdateNothingNewer"), uiLanguage());
    const QString cause = DownloadFailureCause(listResult);
    if (cause.isEmpty())
        return loadUpdaterString(QStringLiteral("UpdateNoUpdate"), uiLanguage());
    // A missing part of the program is no failure of the check to try again later.
    if (listResult == E_NETWORK_MODULE)
        return cause;
    return loadUpdaterString(QStringLiteral("UpdateCheckFailed"), uiLanguage()).arg(cause);
}

QIcon UpdaterIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal s = size / 16.0;
        p.setPen(Qt::NoPen);
        p.setBrush(toQColor(g_ColorAccentText));
        p.drawRoundedRect(QRectF(0, 0, size, size), 3 * s, 3 * s);
        p.setBrush(toQColor(g_ColorAccent));
        QPainterPath arrow;
        arrow.moveTo(6.5 * s, 2 * s);
        arrow.lineTo(9.5 * s, 2 * s);
        arrow.lineTo(9.5 * s, 7 * s);
        arrow.lineTo(12.5 * s, 7 * s);
        arrow.lineTo(8 * s, 11.5 * s);
        arrow.lineTo(3.5 * s, 7 * s);
        arrow.lineTo(6.5 * s, 7 * s);
        arrow.closeSubpath();
        p.drawPath(arrow);
        p.setBrush(toQColor(g_ColorText));
        p.drawRect(QRectF(3 * s, 12.5 * s, 10 * s, 1.5 * s));
        p.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

CKCVUpdaterDlg::CKCVUpdaterDlg(QWidget* parent) : CDrawFrame(102, parent)
{
    // Every skinned window of this program takes its face from the country code.
    SetUiFace(g_CountryCode);
    SetCaptionFace(g_UiFaceName);
    // The close box lets the user leave at any time.
    m_nCaptionStyle = FCS_CLOSEONLY;
    setWindowTitle(QStringLiteral("KCV Updater"));
    m_hIcon = UpdaterIcon();
    setWindowIcon(m_hIcon);
    SetClientSize(DialogUnitsToPixelsX(kTemplateWidth), DialogUnitsToPixelsY(kTemplateHeight));

    m_progress = new CTextProgressCtrl(GetClientWidget());
    m_progress->SetDlgCtrlID(kUpdaterProgressId);
    m_progress->setGeometry(toQRect(DialogControlRect(7, 163, 268, 14)));

    m_editDescription = new CTxtEdit(GetClientWidget());
    m_editDescription->setGeometry(toQRect(DialogControlRect(7, 75, 85, 41)));

    m_fontLabel = CreateSkinFont(15, 400, g_UiFaceName);
    computeTextRect();
    layoutText();
}

CKCVUpdaterDlg::~CKCVUpdaterDlg() = default;

BOOL CKCVUpdaterDlg::OnInitDialog()
{
    CDrawFrame::OnInitDialog();
    setWindowIcon(m_hIcon);

    // The check waits for the server: it runs once the window is shown, where the user sees it and can
    // leave.
    SetTimer(TIMER_CHECK, 0);

    InitPalette();

    m_fontEdit = CreateSkinFont(15, 400, g_UiFaceName);
    m_editDescription->setFont(m_fontEdit);
    m_strShownDescription.clear();
    return TRUE;
}

void CKCVUpdaterDlg::InitPalette()
{
    SetSkinPalette();
    // The description box is white on black.
    QPalette palette = m_editDescription->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, toQColor(g_ColorAccentText));
        palette.setColor(group, QPalette::Text, toQColor(g_ColorText));
    }
    m_editDescription->setPalette(palette);

    computeTextRect();
    m_progress->SetTextPos(1);
    m_progress->SetShowText(TRUE);
    m_progress->SetBarColor(g_ColorAccent);
    m_progress->SetBkColor(g_ColorGrey);
    m_progress->SetTextColor(g_ColorAccentText);
    m_progress->update();
    m_fontLabel = CreateSkinFont(15, 400, g_UiFaceName);
    layoutText();
}

void CKCVUpdaterDlg::computeTextRect()
{
    const RECT bar = fromQRect(m_progress->geometry());
    m_rectText = RECT{bar.left, 10, bar.right, bar.top - 10};
}

void CKCVUpdaterDlg::layoutText()
{
    const int h1 = measuredHeight(m_fontLabel, m_strCounter);
    const int h2 = measuredHeight(m_fontLabel, m_strStatus);
    m_rectCounter = RECT{m_rectText.left, m_rectText.top, m_rectText.right, m_rectText.top + h1 + 5};
    m_rectStatus = RECT{m_rectText.left, m_rectText.bottom - h2 - 5, m_rectText.right, m_rectText.bottom};
    const int top = m_rectCounter.bottom + 5;
    const int height = qMax(0, int(m_rectStatus.top - 5) - top);
    m_editDescription->setGeometry(m_rectText.left, top, m_rectText.right - m_rectText.left, height);
    GetClientWidget()->update();
}

void CKCVUpdaterDlg::resizeEvent(QResizeEvent* e)
{
    CDrawFrame::resizeEvent(e);
    layoutText();
}

void CKCVUpdaterDlg::paintClient(QPainter& dc)
{
    dc.save();
    dc.setFont(m_fontLabel);
    dc.setPen(toQColor(g_ColorText));
    RECT counter = m_rectCounter;
    DrawText(dc, m_strCounter, counter, kLabelFlags);
    RECT status = m_rectStatus;
    DrawText(dc, m_strStatus, status, kLabelFlags);
    dc.restore();
}

void CKCVUpdaterDlg::SetProgressPos(int percent)
{
    m_progress->SetPos(percent);
}

void CKCVUpdaterDlg::RepaintStatus()
{
    m_strStatus = m_core.m_strStatus;
    layoutText();
}

void CKCVUpdaterDlg::SetCounterText(const QString& text)
{
    m_strCounter = text;
    layoutText();
}

void CKCVUpdaterDlg::SetDescription(const QString& text)
{
    m_strDescription = text;
    // Refilled only when it changes, so that a reader's scroll position survives the repaints.
    if (!m_strDescription.isEmpty() && m_strDescription != m_strShownDescription) {
        m_strShownDescription = m_strDescription;
        m_editDescription->SetWindowText(QString());
        m_editDescription->AppendLine(m_strDescription, int(m_strDescription.size()));
    }
    GetClientWidget()->update();
}

void CKCVUpdaterDlg::ShowMessage(const QString& text)
{
    if (m_core.IsCancelled() || scriptedMessageBoxAnswer(text, QString(), MBT_OK))
        return;
    auto* box = new UpdaterMessageBox(this);
    m_pMessageBox = box;
    QEventLoop loop;
    // The wait ends when the box is destroyed, however that comes about; it sleeps in the event
    // loop meanwhile.
    QObject::connect(box, &QObject::destroyed, &loop, [this, &loop] {
        m_pMessageBox = nullptr;
        loop.quit();
    });
    QObject::connect(box, &QDialog::finished, box, &QObject::deleteLater);
    box->SetMessage(MBT_OK, text);
    box->Create();
    box->move(frameGeometry().center() - box->rect().center());
    // The box takes the keys: the user answers it with Return or Esc as well as with its button.
    box->raise();
    box->activateWindow();
    if (m_pMessageBox)
        loop.exec();
}

void CKCVUpdaterDlg::CloseWindow()
{
    closeItself();
}

void CKCVUpdaterDlg::closeItself()
{
    for (UINT_PTR timer : {TIMER_CHECK, TIMER_NO_UPDATE, TIMER_INSTALL})
        KillTimer(timer);
    m_bClosingItself = true;
    SendMessage(this, WM_CLOSE, 0, 0);
}

void CKCVUpdaterDlg::cancelRun()
{
    m_core.Cancel();
    closeMessageBox();
    if (!m_bBusy)
        closeItself();
}

void CKCVUpdaterDlg::closeMessageBox()
{
    if (!m_pMessageBox)
        return;
    // The wait in ShowMessage ends with the box.
    m_pMessageBox->hide();
    m_pMessageBox->deleteLater();
}

BOOL CKCVUpdaterDlg::PreTranslateMessage(MSG* pMsg)
{
    // A box is answered by Return or Esc also when the window kept the keys: the key acknowledges the
    // box, as its button would, and the run goes on.
    if (pMsg->message == WM_KEYDOWN && m_pMessageBox &&
        (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) {
        closeMessageBox();
        return TRUE;
    }
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
        cancelRun();
        return TRUE;
    }
    return CDrawFrame::PreTranslateMessage(pMsg);
}

LRESULT CKCVUpdaterDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The user's close (the close box, the window manager, the system menu) cancels the run, which
    // then ends the window itself.
    if (message == WM_CLOSE && !m_bClosingItself) {
        cancelRun();
        return 0;
    }
    return CDrawFrame::WindowProc(message, wParam, lParam);
}

void CKCVUpdaterDlg::OnTimer(UINT_PTR id)
{
    switch (id) {
        case TIMER_CHECK: {
            KillTimer(TIMER_CHECK);
            m_bBusy = true;
            const BOOL found = m_core.CheckForUpdates();
            m_bBusy = false;
            if (m_core.IsCancelled())
                closeItself();
            else
                SetTimer(found ? TIMER_INSTALL : TIMER_NO_UPDATE, kUpdaterTimerDelayMs);
            break;
        }
        case TIMER_NO_UPDATE:
            KillTimer(TIMER_NO_UPDATE);
            m_bBusy = true;
            ShowMessage(NoUpdateMessage(m_core.m_hrListDownload, m_core.m_bListRead));
            m_bBusy = false;
            closeItself();
            break;
        case TIMER_INSTALL:
            KillTimer(TIMER_INSTALL);
            m_bBusy = true;
            m_core.InstallUpdates();
            m_bBusy = false;
            break;
        default:
            break;
    }
    CDrawFrame::OnTimer(id);
}
