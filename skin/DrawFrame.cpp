/*
 * Implements a frameless dialog that draws its own caption and border and does its own hit
 * testing. Qt mouse events on the frame are turned into Windows-style non-client messages with a
 * hit code (sendNc) and run through WindowProc, where handleCaptionMouse works the close, maximize
 * and minimize boxes and defaultNcHandling starts system moves and resizes. A child ClientWidget
 * covers the area inside the caption and border, paints the background and paintClient, and
 * forwards its controls' messages to the frame. The box rectangles and the cursor are kept in
 * screen coordinates, so refreshRects must run after each resize or move.
 */
#include "skin/DrawFrame.h"

#include "platform/ProgramVersion.h"
#include "platform/StringTable.h"
#include "platform/SystemMetrics.h"
#include "platform/ui/BackingStorePages.h"
#include "platform/ui/ColorConvert.h"
#include "platform/ui/Wnd.h"
#include "skin/GdiDraw.h"
#include "skin/OffscreenImage.h"
#include "skin/SkinPalette.h"

#include <QtGui/QFontInfo>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>

#include <algorithm>
#include <cmath>

// The client area: it paints the dialog's background and hands the messages its controls post to
// the frame, since controls notify their parent.
class CDrawFrame::ClientWidget : public CWnd {
public:
    explicit ClientWidget(CDrawFrame* frame) : CWnd(frame), m_frame(frame) {}

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Controls post their notifications to this widget, their parent; passing them on lets the
        // frame and the dialogs derived from it handle them.
        return m_frame->WindowProc(message, wParam, lParam);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), toQColor(g_ColorBack));
        // The background is filled first, so a paintClient that draws nothing still leaves the
        // dialog's colour.
        m_frame->paintClient(p);
    }

    bool event(QEvent* e) override
    {
        switch (e->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::Wheel:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
                // The frame's clientEvent sees these input events first; true consumes them, and
                // anything else goes on to normal handling.
                if (m_frame->clientEvent(e))
                    return true;
                break;
            default:
                break;
        }
        return CWnd::event(e);
    }

private:
    CDrawFrame* m_frame;
};

SystemMenuStates SystemMenuStatesFor(bool zoomed, bool iconic)
{
    // A maximized window wins over a minimized one when both flags are set; a normal window has
    // every state on but the last.
    if (zoomed)
        return {false, false, true, false, true};
    if (iconic)
        return {false, false, false, true, true};
    return {true, true, true, true, false};
}

int FrameLogoWidth(int h)
{
    // Scales h by 356/56 and truncates: h 28 gives 178, so 188 less 10 is 178; h 21 gives 133.5,
    // so 143.5 truncates to 143 and the width is 133.
    return int(std::trunc(356.0 / (56.0 / h) + 10.0)) - 10;
}

CDrawFrame::CDrawFrame(UINT templateId, QWidget* parent, bool hasCaption)
    : CDialogEx(parent), m_nTemplateId(templateId), m_bHasCaption(hasCaption), m_strFaceName(g_UiFaceName)
{
    m_pLogo = new CGdiPlusBitmapResource;
    m_pLogo->Load(128);  // without the logo the caption is drawn without it

    // Without a system frame, every part of the caption and border is drawn and hit tested here;
    // mouse tracking lets hover reach the boxes with no button held.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_pClientWidget = new ClientWidget(this);
    m_pClientWidget->setMouseTracking(true);
    refreshRects();
}

CDrawFrame::~CDrawFrame()
{
    // The frame owns the logo it loaded.
    delete m_pLogo;
}

void CDrawFrame::SetCaptionFace(const QString& face)
{
    m_strFaceName = face;
    DrawCaption();
}

void CDrawFrame::SetVersionText(const QString& text)
{
    m_strVersionText = text;
    DrawCaption();
}

void CDrawFrame::SetClientSize(int width, int height)
{
    // With a caption, the window adds kFrameBorder on each side and at the bottom and
    // kFrameCaptionHeight on top; without one, the window is the client.
    if (m_bHasCaption)
        resize(width + 2 * kFrameBorder, height + kFrameCaptionHeight + kFrameBorder);
    else
        resize(width, height);
    // A hidden window gets its resize event only when shown; the layout is needed before.
    refreshRects();
}

void CDrawFrame::refreshRects()
{
    const int w = width();
    const int h = height();
    const QRect client = m_bHasCaption ? QRect(kFrameBorder, kFrameCaptionHeight, w - 2 * kFrameBorder,
                                               h - kFrameCaptionHeight - kFrameBorder)
                                       : QRect(0, 0, w, h);
    if (m_pClientWidget)
        m_pClientWidget->setGeometry(client);
    // m_rcClient is in the client widget's own coordinates and always starts at 0, 0; m_rcWindow
    // is the whole window in screen coordinates, matching m_ptCursor.
    m_rcClient = RECT{0, 0, std::max(client.width(), 0), std::max(client.height(), 0)};
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    m_rcWindow = RECT{origin.x(), origin.y(), origin.x() + w, origin.y() + h};
}

void CDrawFrame::computeBoxes()
{
    refreshRects();
    const int R = m_rcWindow.right;
    const int T = m_rcWindow.top;
    // Boxes are 20 x 20 and start 10 pixels below the top; the close box ends 15 pixels from the
    // right edge, and maximize and minimize follow to its left. Example: a window whose right edge
    // is at 800 has close at 765 to 785, maximize at 745 to 765 and minimize at 725 to 745. Other
    // styles leave the maximize and minimize rectangles as they were.
    m_rcClose = RECT{R - 35, T + 10, R - 15, T + 30};
    if (m_nCaptionStyle == FCS_SYSBOXES) {
        m_rcMax = RECT{R - 55, T + 10, R - 35, T + 30};
        m_rcMin = RECT{R - 75, T + 10, R - 55, T + 30};
    }
}

bool CDrawFrame::pointInBox(const RECT& box) const
{
    return box.PtInRect(m_ptCursor);
}

int CDrawFrame::hitTest(QPoint p) const
{
    const int w = width();
    const int h = height();
    // p is in the frame's own coordinates.
    if (!rect().contains(p))
        return HTNOWHERE;
    if (m_bResizable) {
        const bool left = p.x() < kFrameBorder;
        const bool right = p.x() >= w - kFrameBorder;
        const bool top = p.y() < kFrameBorder;
        const bool bottom = p.y() >= h - kFrameBorder;
        // Corners are tested before sides, so a point in two strips resizes diagonally.
        if (top && left)
            return HTTOPLEFT;
        if (top && right)
            return HTTOPRIGHT;
        if (bottom && left)
            return HTBOTTOMLEFT;
        if (bottom && right)
            return HTBOTTOMRIGHT;
        if (left)
            return HTLEFT;
        if (right)
            return HTRIGHT;
        if (top)
            return HTTOP;
        if (bottom)
            return HTBOTTOM;
    }
    // Below the caption, only the border strips are not covered by the client widget; they count
    // as border, which defaultNcHandling ignores.
    if (p.y() >= kFrameCaptionHeight)
        return HTBORDER;
    // The same box positions as computeBoxes, here in window coordinates: with w 400 the close box
    // spans x 365 to 384 and y 10 to 29.
    const bool inBoxRow = p.y() >= 10 && p.y() < 30;
    if (inBoxRow && (m_nCaptionStyle == FCS_SYSBOXES || m_nCaptionStyle == FCS_CLOSEONLY) &&
        p.x() >= w - 35 && p.x() < w - 15)
        return HTCLOSE;
    if (inBoxRow && m_nCaptionStyle == FCS_SYSBOXES && p.x() >= w - 55 && p.x() < w - 35)
        return HTMAXBUTTON;
    if (inBoxRow && m_nCaptionStyle == FCS_SYSBOXES && p.x() >= w - 75 && p.x() < w - 55)
        return HTMINBUTTON;
    return HTCAPTION;
}

void CDrawFrame::DrawCaption()
{
    if (!m_bHasCaption)
        return;
    refreshRects();
    // Only the caption band is repainted; paintCaption redraws it whole.
    update(QRect(0, 0, width(), kFrameCaptionHeight));
}

BOOL CDrawFrame::PreTranslateMessage(MSG* pMsg)
{
    // Key-downs of Esc and Enter are swallowed, so they neither close nor accept the dialog.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_RETURN))
        return TRUE;
    return CDialogEx::PreTranslateMessage(pMsg);
}

BOOL CDrawFrame::PreTranslateDefaultKeys(MSG* pMsg, const std::function<void()>& accept,
                                         const std::function<void()>& cancel)
{
    if (pMsg->message == WM_KEYDOWN) {
        switch (pMsg->wParam) {
            case VK_RETURN:
                accept();
                return TRUE;
            case VK_SPACE:
                accept();
                // Space runs accept but is not swallowed, so it also goes on to the normal key
                // handling.
                break;
            case VK_ESCAPE:
                cancel();
                return TRUE;
            default:
                break;
        }
    }
    return CDrawFrame::PreTranslateMessage(pMsg);
}

BOOL CDrawFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // System command ids are reposted as WM_SYSCOMMAND, so they run on a later turn through
    // WindowProc; FALSE is returned whatever the id.
    switch (LOWORD(DWORD(wParam))) {
        case SC_SIZE:
        case SC_MOVE:
        case SC_MINIMIZE:
        case SC_MAXIMIZE:
        case SC_CLOSE:
        case SC_RESTORE:
            PostMessage(this, WM_SYSCOMMAND, wParam, lParam);
            break;
        default:
            break;
    }
    return FALSE;
}

bool CDrawFrame::handleCaptionMouse(UINT message)
{
    // Captions without boxes consume only the double-click; their presses go on to
    // defaultNcHandling, so the caption still moves the window.
    if (m_nCaptionStyle == FCS_PLAIN || m_nCaptionStyle == FCS_VERSION)
        return message == WM_NCLBUTTONDBLCLK;

    computeBoxes();
    const bool sysBoxes = m_nCaptionStyle == FCS_SYSBOXES;
    // Close is tested first, then maximize, then minimize, so at most one box counts as hit.
    const bool inClose = pointInBox(m_rcClose);
    const bool inMax = sysBoxes && !inClose && pointInBox(m_rcMax);
    const bool inMin = sysBoxes && !inClose && !inMax && pointInBox(m_rcMin);
    const bool inBox = inClose || inMax || inMin;

    switch (message) {
        case WM_NCMOUSEMOVE:
            // Hover states are redrawn while the cursor is over a box, and once more when it
            // leaves the boxes.
            if (inBox) {
                m_nCloseState = inClose ? SBS_HOVER : SBS_NORMAL;
                m_nMaxState = inMax ? SBS_HOVER : SBS_NORMAL;
                m_nMinState = inMin ? SBS_HOVER : SBS_NORMAL;
                DrawCaption();
            } else if (m_nCloseState != SBS_NORMAL || m_nMaxState != SBS_NORMAL ||
                       m_nMinState != SBS_NORMAL) {
                m_nCloseState = m_nMaxState = m_nMinState = SBS_NORMAL;
                DrawCaption();
            }
            return false;
        case WM_NCLBUTTONDOWN:
            if (inBox) {
                // The press is captured, so mouseReleaseEvent reports the release as WM_LBUTTONUP
                // wherever it happens.
                m_bCaptured = true;
                if (inClose)
                    m_nCloseState = SBS_PRESSED;
                else if (inMax)
                    m_nMaxState = SBS_PRESSED;
                else
                    m_nMinState = SBS_PRESSED;
                DrawCaption();
                return true;
            }
            // A maximized window is neither moved nor sized through its frame.
            if (sysBoxes && m_bMaximized)
                return true;
            if (sysBoxes)
                m_nCloseState = m_nMaxState = m_nMinState = SBS_NORMAL;
            else
                m_nCloseState = SBS_NORMAL;
            return false;
        case WM_NCLBUTTONUP:
        case WM_LBUTTONUP:
            m_bCaptured = false;
            // A box acts only when the button comes up over the box that was pressed; a release
            // elsewhere clears the capture, and the next move outside the boxes resets the pressed
            // state.
            if (m_nCloseState == SBS_PRESSED && inClose) {
                m_nCloseState = SBS_NORMAL;
                // WM_CLOSE is posted, so it runs after this mouse event; WindowProc turns it into
                // reject().
                PostMessage(this, WM_CLOSE, 0, 0);
                DrawCaption();
            } else if (sysBoxes && m_nMaxState == SBS_PRESSED && inMax) {
                m_nMaxState = SBS_NORMAL;
                const BOOL wasMaximized = m_bMaximized;
                m_bMaximized = !m_bMaximized;
                if (wasMaximized)
                    showNormal();
                else
                    showMaximized();
                DrawCaption();
            } else if (sysBoxes && m_nMinState == SBS_PRESSED && inMin) {
                m_nMinState = SBS_NORMAL;
                showMinimized();
                DrawCaption();
            }
            return false;
        case WM_NCLBUTTONDBLCLK:
            // Only the flag is flipped here; returning false lets defaultNcHandling maximize or
            // restore the window for a caption hit.
            if (sysBoxes && !inBox)
                m_bMaximized = !m_bMaximized;
            return false;
        default:
            return false;
    }
}

void CDrawFrame::defaultNcHandling(UINT message, int hit)
{
    QWindow* window = windowHandle();
    if (message == WM_NCLBUTTONDOWN) {
        DrawCaption();
        if (!window)
            return;
        Qt::Edges edges;
        switch (hit) {
            case HTCAPTION:
                // The enter notice comes before the system move starts, and m_bInSizeMove marks
                // that an exit notice is owed; when the system refuses, the exit notice is sent at
                // once.
                OnFrameEnterSizeMove();
                m_bInSizeMove = true;
                if (!window->startSystemMove())
                    leaveSizeMove();
                return;
            case HTLEFT:
                edges = Qt::LeftEdge;
                break;
            case HTRIGHT:
                edges = Qt::RightEdge;
                break;
            case HTTOP:
                edges = Qt::TopEdge;
                break;
            case HTBOTTOM:
                edges = Qt::BottomEdge;
                break;
            case HTTOPLEFT:
                edges = Qt::TopEdge | Qt::LeftEdge;
                break;
            case HTTOPRIGHT:
                edges = Qt::TopEdge | Qt::RightEdge;
                break;
            case HTBOTTOMLEFT:
                edges = Qt::BottomEdge | Qt::LeftEdge;
                break;
            case HTBOTTOMRIGHT:
                edges = Qt::BottomEdge | Qt::RightEdge;
                break;
            default:
                return;
        }
        OnFrameEnterSizeMove();
        m_bInSizeMove = true;
        if (!window->startSystemResize(edges))
            leaveSizeMove();
    } else if (message == WM_NCLBUTTONDBLCLK && hit == HTCAPTION && m_nCaptionStyle == FCS_SYSBOXES) {
        if (isMaximized())
            showNormal();
        else
            showMaximized();
    }
}

void CDrawFrame::leaveSizeMove()
{
    // Sends the exit notice at most once per move or resize; the frame's next mouse move, press or
    // release calls this to end it.
    if (!m_bInSizeMove)
        return;
    m_bInSizeMove = false;
    OnFrameExitSizeMove();
}

LRESULT CDrawFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        case WM_NCMOUSEMOVE:
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONUP:
        case WM_NCLBUTTONDBLCLK:
        case WM_LBUTTONUP:
            // Caption mouse messages go to the box handling first; what it does not consume goes
            // on to the default handling of presses and double-clicks, and then to CDialogEx.
            if (m_bHasCaption && handleCaptionMouse(message))
                return 1;
            if (message == WM_NCLBUTTONDOWN || message == WM_NCLBUTTONDBLCLK)
                defaultNcHandling(message, int(wParam));
            break;
        case WM_ENTERSIZEMOVE:
            OnFrameEnterSizeMove();
            return 0;
        case WM_EXITSIZEMOVE:
            OnFrameExitSizeMove();
            return 0;
        case WM_COMMAND:
            OnCommand(wParam, lParam);
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits of a system command are masked off, as Windows uses them inside
            // system command values.
            switch (UINT(wParam) & 0xFFF0) {
                case SC_CLOSE:
                    SendMessage(this, WM_CLOSE, 0, 0);
                    break;
                case SC_MINIMIZE:
                    showMinimized();
                    break;
                case SC_MAXIMIZE:
                    showMaximized();
                    break;
                case SC_RESTORE:
                    showNormal();
                    break;
                default:
                    break;
            }
            return 0;
        case WM_CLOSE:
            // A dialog closed through its caption, its window or the system menu ends as cancelled.
            reject();
            return 0;
        default:
            break;
    }
    return CDialogEx::WindowProc(message, wParam, lParam);
}

void CDrawFrame::sendNc(UINT message, QMouseEvent* e)
{
    // m_ptCursor is kept in screen coordinates for the box tests.
    const QPoint global = e->globalPosition().toPoint();
    m_ptCursor = fromQPoint(global);
    const int hit = hitTest(e->position().toPoint());
    // A captured release carries MK_LBUTTON and the client widget's coordinates; every other
    // message carries the hit code and screen coordinates.
    if (message == WM_LBUTTONUP) {
        const QPoint client = m_pClientWidget->mapFromGlobal(global);
        WindowProc(message, MK_LBUTTON, MAKELPARAM(client.x(), client.y()));
    } else {
        WindowProc(message, WPARAM(hit), MAKELPARAM(global.x(), global.y()));
    }
}

void CDrawFrame::mouseMoveEvent(QMouseEvent* e)
{
    // Any mouse event on the frame ends a system move or resize that is still flagged.
    leaveSizeMove();
    // Only moves with no button held become WM_NCMOUSEMOVE, so hover states stay as they were
    // during a drag.
    if (e->buttons() == Qt::NoButton)
        sendNc(WM_NCMOUSEMOVE, e);
}

void CDrawFrame::mousePressEvent(QMouseEvent* e)
{
    leaveSizeMove();
    if (e->button() == Qt::LeftButton)
        sendNc(WM_NCLBUTTONDOWN, e);
}

void CDrawFrame::mouseReleaseEvent(QMouseEvent* e)
{
    leaveSizeMove();
    // A release after a press on a box becomes WM_LBUTTONUP.
    if (e->button() == Qt::LeftButton)
        sendNc(m_bCaptured ? WM_LBUTTONUP : WM_NCLBUTTONUP, e);
}

void CDrawFrame::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const int hit = hitTest(e->position().toPoint());
    // A quick second click on a box is a click on that box.
    if (hit == HTCLOSE || hit == HTMAXBUTTON || hit == HTMINBUTTON)
        sendNc(WM_NCLBUTTONDOWN, e);
    else
        sendNc(WM_NCLBUTTONDBLCLK, e);
}

void CDrawFrame::keyPressEvent(QKeyEvent* e)
{
    // QDialog would close on Esc and accept on Enter.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    CDialogEx::keyPressEvent(e);
}

void CDrawFrame::closeEvent(QCloseEvent* e)
{
    // m_bClosing lets a close() made while WM_CLOSE is being handled go through to QDialog instead
    // of sending WM_CLOSE again.
    if (m_bClosing) {
        CDialogEx::closeEvent(e);
        return;
    }
    // The window's own close goes the way of WM_CLOSE, so derived dialogs see it.
    e->ignore();
    m_bClosing = true;
    SendMessage(this, WM_CLOSE, 0, 0);
    m_bClosing = false;
}

void CDrawFrame::resizeEvent(QResizeEvent* e)
{
    CDialogEx::resizeEvent(e);
    // Keeps the client widget over the new client area.
    refreshRects();
}

void CDrawFrame::moveEvent(QMoveEvent* e)
{
    // The box rectangles are in screen coordinates, so a move refreshes them as a resize does.
    CDialogEx::moveEvent(e);
    refreshRects();
}

void CDrawFrame::changeEvent(QEvent* e)
{
    CDialogEx::changeEvent(e);
    // Repaints the caption when the window gains or loses activation.
    if (e->type() == QEvent::ActivationChange && m_bHasCaption)
        DrawCaption();
}

void CDrawFrame::paintCaption(QPainter& target)
{
    refreshRects();
    const int W = width();
    const int H = height();
    // Only the caption band is drawn off screen; below it the frame shows its border and whatever the
    // client does not cover, all in the caption's colour.
    const int band = std::min(H, kFrameCaptionHeight);
    // Drawn at the target's device pixel ratio, so the band stays sharp on high-density screens.
    OffscreenImage dc(W, band, g_ColorCaptionBack,
                      target.device() ? target.device()->devicePixelRatioF() : 1);
    QPainter& p = dc.painter();

    if (m_nCaptionStyle == FCS_VERSION) {
        p.setFont(CreateSkinFont(20, 600, m_strFaceName));
        p.setPen(toQColor(g_ColorText));
        // The version line is right-aligned in a box 185 pixels wide that ends 15 pixels from the
        // right edge; its height comes from the system's caption and frame metrics.
        RECT rc{W - 200, 7, W - 15, GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME) - 2};
        // The program's own version, the same in every language, after a caption in the UI language.
        m_strVersionText = programVersion();
        // One line centred in the caption's height, smaller when a face's glyphs reach past it.
        DrawFittedText(p, loadString(QStringLiteral("CaptionVersion")) + m_strVersionText, rc,
                       DT_RIGHT | DT_VCENTER | DT_SINGLELINE,
                       SmallestFontFor(QFontInfo(p.font()).pixelSize()));
    } else {
        const auto boxFill = [&](const RECT& box, int state) {
            if (state == SBS_HOVER)
                FillSolidRect(p, box, g_ColorHover);
            else if (state == SBS_PRESSED)
                FillSolidRect(p, box, g_ColorPressed);
        };
        const auto line = [&](int x1, int y1, int x2, int y2) { GdiLine(p, x1, y1, x2, y2, g_ColorText, 2); };
        if (m_nCaptionStyle == FCS_SYSBOXES || m_nCaptionStyle == FCS_CLOSEONLY) {
            const RECT b{W - 35, 10, W - 15, 30};
            boxFill(b, m_nCloseState);
            line(b.left + 5, b.top + 5, b.right - 5, b.bottom - 5);
            line(b.right - 5, b.top + 5, b.left + 5, b.bottom - 5);
        }
        if (m_nCaptionStyle == FCS_SYSBOXES) {
            const RECT b{W - 55, 10, W - 35, 30};
            boxFill(b, m_nMaxState);
            const int x1 = b.left + 5, x2 = b.right - 5, y1 = b.top + 5, y2 = b.bottom - 5;
            // A normal window shows one square with a thicker top; a maximized one shows two
            // offset squares, the back one drawn as two edges only.
            if (!m_bMaximized) {
                line(x1, y1, x2, y1);
                line(x2, y1, x2, y2);
                line(x2, y2, x1, y2);
                line(x1, y2, x1, y1);
                line(x1, y1 + 2, x2, y1 + 2);
            } else {
                line(x1, y1 + 3, x2 - 1, y1 + 3);
                line(x2 - 1, y1 + 3, x2 - 1, y2);
                line(x2 - 1, y2, x1, y2);
                line(x1, y2, x1, y1 + 3);
                line(x1 + 2, y1, x2 + 2, y1);
                line(x2 + 2, y1, x2 + 2, y2 - 2);
            }
            const RECT m{W - 75, 10, W - 55, 30};
            boxFill(m, m_nMinState);
            line(m.left + 5, m.bottom - 5, m.right - 5, m.bottom - 5);
        }
    }
    dc.copyTo(target, 0, 0);
    // Below the band the frame is filled in the caption colour; the client widget covers all of it
    // but the border.
    if (H > band)
        FillSolidRect(target, RECT{0, band, W, H}, g_ColorCaptionBack);

    // The logo's height is the caption and frame metrics less 9, and its width follows from
    // FrameLogoWidth; it is drawn 10 pixels in and 7 down, over the band already copied.
    const int h = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME) - 2 - 7;
    const int w = FrameLogoWidth(h);
    m_rcLogo = RECT{10, 7, 10 + w, 7 + h};
    // A logo that failed to load is left out.
    if (m_pLogo && !m_pLogo->IsEmpty()) {
        target.setRenderHint(QPainter::SmoothPixmapTransform, true);
        target.drawImage(toQRect(m_rcLogo), m_pLogo->Bitmap());
    }
}

void CDrawFrame::paintEvent(QPaintEvent*)
{
    // Without a caption, the client widget covers the whole window and the frame draws nothing.
    if (!m_bHasCaption)
        return;
    // The frame paints first and over the whole window, so its paint is the first write into a new
    // backing store.
    if (isWindow())
        populateBackingStore(*this);
    QPainter p(this);
    paintCaption(p);
}

QImage CDrawFrame::RenderFrame()
{
    // grab renders the window with its children, and the image is converted to 32-bit RGB.
    return grab().toImage().convertToFormat(QImage::Format_RGB32);
}
