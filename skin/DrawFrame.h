#pragma once
// The skinned base of the top-level dialogs: a frameless window that draws its own black 30-pixel
// caption with the logo and the boxes of its caption style (or a version text) and a 2-pixel
// border, handles the mouse over those boxes itself, and keeps Enter and Esc from closing the
// dialog. The dialog's controls live on a client widget at (2, 30) of size (W-4, H-32), so their
// positions are client coordinates; a frame without caption gives the client widget the whole
// window. Mouse input over the caption reaches WindowProc as the non-client messages below, with
// the cursor's screen position in lParam; derived dialogs handle what they need and call the
// frame's WindowProc last.

#include "platform/ui/DialogEx.h"
#include "platform/ui/Wnd.h"
#include "skin/GdiPlusBitmapResource.h"
#include "skin/SkinCodes.h"

#include <QtGui/QPainter>

#include <functional>

inline constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr UINT WM_NCLBUTTONUP = 0x00A2;
inline constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
inline constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
inline constexpr UINT WM_EXITSIZEMOVE = 0x0232;

inline constexpr UINT SC_SIZE = 0xF000;
inline constexpr UINT SC_MOVE = 0xF010;
inline constexpr UINT SC_MINIMIZE = 0xF020;
inline constexpr UINT SC_MAXIMIZE = 0xF030;
inline constexpr UINT SC_CLOSE = 0xF060;
inline constexpr UINT SC_RESTORE = 0xF120;

// Hit codes carried in wParam of the non-client mouse messages.
inline constexpr int HTNOWHERE = 0;
inline constexpr int HTCLIENT = 1;
inline constexpr int HTCAPTION = 2;
inline constexpr int HTMINBUTTON = 8;
inline constexpr int HTMAXBUTTON = 9;
inline constexpr int HTLEFT = 10;
inline constexpr int HTRIGHT = 11;
inline constexpr int HTTOP = 12;
inline constexpr int HTTOPLEFT = 13;
inline constexpr int HTTOPRIGHT = 14;
inline constexpr int HTBOTTOM = 15;
inline constexpr int HTBOTTOMLEFT = 16;
inline constexpr int HTBOTTOMRIGHT = 17;
inline constexpr int HTBORDER = 18;
inline constexpr int HTCLOSE = 20;

inline constexpr int kFrameCaptionHeight = 30;
inline constexpr int kFrameBorder = 2;

// Which system-menu commands are offered in a window state (maximized, minimized or neither).
struct SystemMenuStates {
    bool size;
    bool move;
    bool minimize;
    bool maximize;
    bool restore;
    friend bool operator==(const SystemMenuStates&, const SystemMenuStates&) = default;
};
SystemMenuStates SystemMenuStatesFor(bool zoomed, bool iconic);

// The width of the 356 x 56 logo scaled to the caption's logo height h.
int FrameLogoWidth(int h);

class CDrawFrame : public CDialogEx {
public:
    explicit CDrawFrame(UINT templateId, QWidget* parent = nullptr, bool hasCaption = true);
    ~CDrawFrame() override;

    // The parent of the dialog's controls, in client coordinates.
    CWnd* GetClientWidget() const { return m_pClientWidget; }
    // Resizes the window so that the client area gets this size.
    void SetClientSize(int width, int height);
    bool HasCaption() const { return m_bHasCaption; }
    // The face of the caption's font; the skin's UI face unless the owner gives another.
    void SetCaptionFace(const QString& face);
    const QString& CaptionFace() const { return m_strFaceName; }
    // The text after "Version: " in the version caption style when the string table has no version.
    void SetVersionText(const QString& text);
    UINT TemplateId() const { return m_nTemplateId; }

    // Repaints the caption and border.
    void DrawCaption();

    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Re-posts the system-menu commands as WM_SYSCOMMAND.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);

    virtual void OnFrameEnterSizeMove() {}
    virtual void OnFrameExitSizeMove() {}

    RECT m_rcClient{};
    RECT m_rcWindow{};
    CGdiPlusBitmapResource* m_pLogo = nullptr;
    RECT m_rcLogo{};
    int m_nCaptionStyle = FCS_SYSBOXES;
    BOOL m_bMaximized = FALSE;
    int m_nCloseState = SBS_NORMAL;
    int m_nMaxState = SBS_NORMAL;
    int m_nMinState = SBS_NORMAL;
    RECT m_rcClose{};
    RECT m_rcMax{};
    RECT m_rcMin{};
    // Set by a dialog whose border resizes it.
    BOOL m_bResizable = FALSE;

    // The whole window as the frame paints it now (caption, border and client background).
    QImage RenderFrame();

protected:
    // For a dialog with one default action: Enter and Space take it, Esc cancels. Enter and Esc end
    // there; Space, like every other message, then goes the frame's way.
    BOOL PreTranslateDefaultKeys(MSG* pMsg, const std::function<void()>& accept,
                                 const std::function<void()>& cancel);

    // Paints the client area, in client coordinates, over the dialog background (g_ColorBack).
    virtual void paintClient(QPainter& dc) {}
    // Input that reaches the client area itself (not one of its controls); true when handled.
    virtual bool clientEvent(QEvent* event) { return false; }

    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void changeEvent(QEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    class ClientWidget;
    friend class ClientWidget;

    void refreshRects();
    void computeBoxes();
    int hitTest(QPoint local) const;
    bool pointInBox(const RECT& box) const;
    bool handleCaptionMouse(UINT message);
    void defaultNcHandling(UINT message, int hit);
    void paintCaption(QPainter& p);
    void sendNc(UINT message, QMouseEvent* e);
    void leaveSizeMove();

    UINT m_nTemplateId = 0;
    bool m_bHasCaption = true;
    QString m_strFaceName;
    QString m_strVersionText;
    CWnd* m_pClientWidget = nullptr;
    POINT m_ptCursor{};
    bool m_bCaptured = false;
    bool m_bInSizeMove = false;
    bool m_bClosing = false;
};
