#pragma once
// A progress bar that paints itself: a flat sunken frame, the filled part and the rest in their own
// colours, and a text (the percentage unless switched off) that takes the other colour where the
// bar passes under it. It answers the standard progress-bar messages and the TextProgressMessage
// codes through WindowProc, so a posted or sent message and a direct call act alike. It also runs
// a bouncing marquee. Driven on the UI thread only; a worker posts its messages.

#include "platform/ui/Wnd.h"
#include "skin/SkinCodes.h"

#include <QtCore/QString>

inline constexpr UINT PBM_SETRANGE = WM_USER + 1;
inline constexpr UINT PBM_SETPOS = WM_USER + 2;
inline constexpr UINT PBM_DELTAPOS = WM_USER + 3;
inline constexpr UINT PBM_SETSTEP = WM_USER + 4;
inline constexpr UINT PBM_STEPIT = WM_USER + 5;
inline constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
inline constexpr UINT PBM_GETRANGE = WM_USER + 7;
inline constexpr UINT PBM_GETPOS = WM_USER + 8;
inline constexpr UINT PBM_SETBARCOLOR = WM_USER + 9;
inline constexpr UINT PBM_SETMARQUEE = WM_USER + 10;
inline constexpr UINT CCM_SETBKCOLOR = 0x2001;
inline constexpr UINT PBM_SETBKCOLOR = CCM_SETBKCOLOR;

inline constexpr DWORD PBS_VERTICAL = 0x04;
inline constexpr DWORD PBS_MARQUEE = 0x08;

struct PBRANGE {
    int iLow;
    int iHigh;
};

// The direction (+1 or -1) every marquee bar of the process moves in; bars running at the same
// time steer each other.
extern int g_MarqueeDirection;

class CTextProgressCtrl : public CWnd {
public:
    explicit CTextProgressCtrl(QWidget* parent = nullptr);

    // Handles the message now, as a sent message would be.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void SetRange(int lower, int upper) { SendMessage(PBM_SETRANGE32, WPARAM(lower), LPARAM(upper)); }
    int SetPos(int pos) { return int(SendMessage(PBM_SETPOS, WPARAM(pos))); }
    int GetPos() { return int(SendMessage(PBM_GETPOS)); }
    int OffsetPos(int delta) { return int(SendMessage(PBM_DELTAPOS, WPARAM(delta))); }
    int SetStep(int step) { return int(SendMessage(PBM_SETSTEP, WPARAM(step))); }
    int StepIt() { return int(SendMessage(PBM_STEPIT)); }
    COLORREF SetBarColor(COLORREF c) { return COLORREF(SendMessage(PBM_SETBARCOLOR, 0, LPARAM(c))); }
    COLORREF SetBkColor(COLORREF c) { return COLORREF(SendMessage(CCM_SETBKCOLOR, 0, LPARAM(c))); }
    COLORREF SetTextColor(COLORREF c) { return COLORREF(SendMessage(TPCM_SETTEXTCOLOR, 0, LPARAM(c))); }
    COLORREF SetTextBkColor(COLORREF c) { return COLORREF(SendMessage(TPCM_SETTEXTBKCOLOR, 0, LPARAM(c))); }
    COLORREF GetBarColor() { return COLORREF(SendMessage(TPCM_GETBARCOLOR)); }
    COLORREF GetBkColor() { return COLORREF(SendMessage(TPCM_GETBKCOLOR)); }
    COLORREF GetTextColor() { return COLORREF(SendMessage(TPCM_GETTEXTCOLOR)); }
    COLORREF GetTextBkColor() { return COLORREF(SendMessage(TPCM_GETTEXTBKCOLOR)); }
    BOOL SetShowText(BOOL show) { return BOOL(SendMessage(TPCM_SHOWTEXT, WPARAM(show))); }
    int SetTextPos(int position) { return int(SendMessage(TPCM_SETTEXTPOS, WPARAM(position))); }
    void SetMarqueeLength(int percent) { SendMessage(TPCM_SETMARQUEELENGTH, WPARAM(percent)); }
    BOOL SetMarquee(BOOL on, int periodMs)
    {
        return BOOL(SendMessage(PBM_SETMARQUEE, WPARAM(on), LPARAM(periodMs)));
    }

    DWORD GetStyle() const { return m_dwStyle; }
    // Changes the style bits (PBS_VERTICAL, PBS_MARQUEE) without starting or stopping the marquee.
    void ModifyStyle(DWORD remove, DWORD add);
    // The text shown instead of the percentage when the percentage is switched off.
    void SetWindowText(const QString& text);
    QString GetWindowText() const { return m_strText; }

    // The control as it paints now, client size, over the background a CMemoryDC starts with.
    QImage Render();

protected:
    void OnTimer(UINT_PTR id) override;
    void paintEvent(QPaintEvent*) override;

private:
    void paint(QPainter& p);
    int upperLimit() const;
    void redraw();

    BOOL m_bShowText = TRUE;
    COLORREF m_clrBar = kColorUnset;
    COLORREF m_clrBk = kColorUnset;
    COLORREF m_clrText = kColorUnset;
    COLORREF m_clrTextBk = kColorUnset;
    int m_nTextPos = 1;
    int m_nPos = 0;
    int m_nStep = 10;
    int m_nMin = 0;
    int m_nMax = 100;
    int m_nMarqueeLength = 20;
    DWORD m_dwStyle = 0;
    QString m_strText;
};
