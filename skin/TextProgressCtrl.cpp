/*
 * Implements the text progress bar. Every setter and getter goes through WindowProc, which keeps
 * range, position, step, colours, text settings and style in members and repaints at once after
 * most changes. paint lays out three bands along the bar (before, bar and after) and fills them.
 * It then draws the caption once per band, clipped to that band, in the band's text colour. The
 * marquee is a timer that moves the position one unit per tick between the minimum and an extended
 * upper limit, turning at each end by the process-wide direction.
 */
#include "skin/TextProgressCtrl.h"

#include "platform/StateReset.h"
#include "platform/ui/ColorConvert.h"
#include "platform/ui/SysColors.h"
#include "skin/GdiDraw.h"
#include "skin/MemoryDC.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPaintEvent>
#include <QtGui/QRegion>

#include <algorithm>
#include <cmath>

int g_MarqueeDirection = 1;

namespace {

// Hands StateReset a callback that puts the shared marquee direction back to 1.
StateReset reset([] { g_MarqueeDirection = 1; });

constexpr UINT_PTR kMarqueeTimer = 1;
// Windows raises shorter timer periods to this; a period of 0 would otherwise spin.
constexpr int kMinTimerPeriod = 10;

// kColorUnset means the system colour of sysColor, looked up on every call.
COLORREF resolve(COLORREF color, int sysColor)
{
    return color == kColorUnset ? GetSysColor(sysColor) : color;
}

bool isEmpty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

RECT intersect(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (isEmpty(r))
        return RECT{0, 0, 0, 0};
    return r;
}

}  // namespace

CTextProgressCtrl::CTextProgressCtrl(QWidget* parent) : CWnd(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

LRESULT CTextProgressCtrl::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return WindowProc(message, wParam, lParam);
}

int CTextProgressCtrl::upperLimit() const
{
    if (!(m_dwStyle & PBS_MARQUEE))
        return m_nMax;
    // A marquee may run past the maximum by its own length in percent, rounded. With maximum 100
    // and length 20 the limit is 120, the point where the bar has fully left the end.
    return int(std::trunc((double(m_nMarqueeLength + 100) * m_nMax + 0.5) / 100.0));
}

void CTextProgressCtrl::redraw()
{
    repaint();
}

LRESULT CTextProgressCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        case PBM_SETRANGE:
        case PBM_SETRANGE32: {
            const LRESULT old = MAKELPARAM(m_nMin, m_nMax);
            if (message == PBM_SETRANGE) {
                // PBM_SETRANGE carries two unsigned 16-bit values, so it cannot set a negative
                // limit. The position keeps its value under a new range.
                m_nMin = LOWORD(DWORD(lParam));
                m_nMax = HIWORD(DWORD(lParam));
            } else {
                m_nMin = int(wParam);
                m_nMax = int(lParam);
            }
            return old;
        }
        case PBM_GETRANGE:
            if (lParam) {
                auto* range = reinterpret_cast<PBRANGE*>(lParam);
                range->iLow = m_nMin;
                range->iHigh = m_nMax;
            }
            return wParam ? m_nMin : m_nMax;
        case PBM_SETPOS: {
            const int old = m_nPos;
            // std::max keeps the upper bound at least the minimum, as std::clamp needs: minimum 10
            // and maximum 5 pin the position to 10.
            m_nPos = std::clamp(int(wParam), m_nMin, std::max(m_nMin, upperLimit()));
            redraw();
            return old;
        }
        case PBM_DELTAPOS:
            return WindowProc(PBM_SETPOS, WPARAM(m_nPos + int(wParam)), 0);
        case PBM_SETSTEP: {
            const int old = m_nStep;
            m_nStep = int(wParam);
            return old;
        }
        case PBM_STEPIT: {
            // Steps wrap around instead of stopping. With range 0 to 100, position 95 and step 10
            // give 105, which wraps to 5; position 3 and step −10 give 93.
            int n = m_nPos + m_nStep;
            if (n < m_nMin)
                n = m_nMax - (m_nMin - n);
            else if (n > m_nMax)
                n = m_nMin + (n - m_nMax);
            return WindowProc(PBM_SETPOS, WPARAM(n), 0);
        }
        case PBM_GETPOS:
            return m_nPos;
        case PBM_SETBARCOLOR:
        case CCM_SETBKCOLOR: {
            // Setters return the old stored value, which may be kColorUnset, while the TPCM_GET
            // messages return the resolved colour.
            COLORREF& target = message == PBM_SETBARCOLOR ? m_clrBar : m_clrBk;
            const COLORREF old = target;
            target = COLORREF(lParam);
            redraw();
            return old;
        }
        case PBM_SETMARQUEE:
            // The percentage is switched off both when starting and when stopping the marquee.
            // Stopping leaves the position where the marquee left it.
            m_bShowText = FALSE;
            if (wParam) {
                m_dwStyle |= PBS_MARQUEE;
                SetTimer(kMarqueeTimer, UINT(std::max<LPARAM>(lParam, kMinTimerPeriod)));
            } else {
                KillTimer(kMarqueeTimer);
                m_dwStyle &= ~PBS_MARQUEE;
            }
            redraw();
            return LRESULT(wParam);
        case TPCM_GETBARCOLOR:
            return resolve(m_clrBar, COLOR_HIGHLIGHT);
        case TPCM_GETBKCOLOR:
            return resolve(m_clrBk, COLOR_BTNFACE);
        case TPCM_GETTEXTCOLOR:
            return resolve(m_clrText, COLOR_WINDOWTEXT);
        case TPCM_GETTEXTBKCOLOR:
            return resolve(m_clrTextBk, COLOR_WINDOW);
        case TPCM_SETTEXTCOLOR:
        case TPCM_SETTEXTBKCOLOR: {
            COLORREF& target = message == TPCM_SETTEXTCOLOR ? m_clrText : m_clrTextBk;
            const COLORREF old = target;
            target = COLORREF(lParam);
            redraw();
            return old;
        }
        case TPCM_SHOWTEXT: {
            const BOOL old = m_bShowText;
            m_bShowText = BOOL(wParam);
            redraw();
            return old;
        }
        case TPCM_SETTEXTPOS: {
            const int old = m_nTextPos;
            m_nTextPos = int(wParam);
            redraw();
            return old;
        }
        case TPCM_SETMARQUEELENGTH:
            m_nMarqueeLength = int(wParam);
            redraw();
            return 0;
        default:
            return CWnd::WindowProc(message, wParam, lParam);
    }
}

void CTextProgressCtrl::ModifyStyle(DWORD remove, DWORD add)
{
    m_dwStyle = (m_dwStyle & ~remove) | add;
    redraw();
}

void CTextProgressCtrl::SetWindowText(const QString& text)
{
    m_strText = text;
    redraw();
}

void CTextProgressCtrl::OnTimer(UINT_PTR id)
{
    if (id != kMarqueeTimer)
        return;
    // The direction turns before the step: with upper limit 120, the tick that finds 120 sets −1
    // and moves to 119.
    const int p = GetPos();
    if (g_MarqueeDirection == 1 && p >= upperLimit())
        g_MarqueeDirection = -1;
    else if (g_MarqueeDirection == -1 && p <= m_nMin)
        g_MarqueeDirection = 1;
    SetPos(p + g_MarqueeDirection);
}

void CTextProgressCtrl::paintEvent(QPaintEvent* e)
{
    // An empty or inverted range paints nothing, since paint's fraction needs m_nMax above m_nMin.
    if (m_nMin >= m_nMax)
        return;
    QPainter screen(this);
    CMemoryDC dc(screen, this, fromQRect(e->rect()));
    paint(dc.painter());
}

QImage CTextProgressCtrl::Render()
{
    // At ratio 1 there is one stored pixel per drawing pixel. copy() returns a deep copy,
    // independent of the offscreen buffer.
    OffscreenImage image(width(), height(), MemoryDCBackground(this), 1);
    if (m_nMin < m_nMax)
        paint(image.painter());
    return image.pixels().copy();
}

void CTextProgressCtrl::paint(QPainter& p)
{
    const COLORREF bar = resolve(m_clrBar, COLOR_HIGHLIGHT);
    const COLORREF back = resolve(m_clrBk, COLOR_BTNFACE);
    const COLORREF text = resolve(m_clrText, COLOR_WINDOWTEXT);
    const COLORREF textOnBar = resolve(m_clrTextBk, COLOR_WINDOW);
    const bool vertical = m_dwStyle & PBS_VERTICAL;
    const bool marquee = m_dwStyle & PBS_MARQUEE;

    const RECT client = GetClientRect();
    RECT r = client;
    DrawFlatSunkenEdge(p, r);
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    // The fraction goes above 1 while a marquee runs past the maximum. For range 0 to 200,
    // position 50 gives 0.25; with w = 100, e lies 25 pixels in.
    const double fraction = double(m_nPos - m_nMin) / double(m_nMax - m_nMin);

    // The three bands along the bar's direction: before the bar, the bar, after it.
    RECT before{0, 0, 0, 0};
    RECT barRect;
    RECT after;
    if (!vertical) {
        const int e = r.left + int(std::trunc(w * fraction));
        if (!marquee) {
            barRect = RECT{r.left, r.top, e, r.bottom};
            after = RECT{e, r.top, r.right, r.bottom};
        } else {
            // The marquee bar ends at e and reaches back its length in percent of the width,
            // rounded: w 200 and length 20 give 40 pixels.
            const int length = (w * m_nMarqueeLength + 50) / 100;
            barRect = RECT{e - length, r.top, e, r.bottom};
            before = RECT{r.left, r.top, e - length, r.bottom};
            after = RECT{e, r.top, r.right, r.bottom};
        }
    } else {
        const int e = r.bottom - int(std::trunc(h * fraction));
        if (!marquee) {
            barRect = RECT{r.left, e, r.right, r.bottom};
            after = RECT{r.left, r.top, r.right, e};
        } else {
            const int length = (h * m_nMarqueeLength + 50) / 100;
            barRect = RECT{r.left, e, r.right, e + length};
            before = RECT{r.left, e + length, r.right, r.bottom};
            after = RECT{r.left, r.top, r.right, e};
        }
    }
    // Clipping to r drops any part of a marquee bar that runs off an end. Outside marquee mode,
    // before stays all-zero and is skipped.
    before = intersect(before, r);
    barRect = intersect(barRect, r);
    after = intersect(after, r);
    if (!isEmpty(before))
        FillSolidRect(p, before, back);
    if (!isEmpty(barRect))
        FillSolidRect(p, barRect, bar);
    if (!isEmpty(after))
        FillSolidRect(p, after, back);

    const QString caption =
        m_bShowText ? QString::asprintf("%d%%", int(std::trunc(fraction * 100 + 0.5))) : m_strText;
    if (caption.isEmpty())
        return;

    const QFont font = this->font();
    const QFontMetrics metrics(font);
    const int tw = metrics.horizontalAdvance(caption);
    const int th = metrics.height();
    p.save();
    p.setFont(font);
    // The text's origin (top-left of its cell) and, for a vertical bar, its turn by 90 degrees
    // counter-clockwise so that it reads upwards.
    int x, y;
    if (!vertical) {
        if (m_nTextPos == 0)
            x = r.left + 2;
        else if (m_nTextPos == 2)
            x = r.right - tw - 3;
        else
            x = r.left + (w - tw) / 2;
        y = r.top + (h - th) / 2;
    } else {
        // After the turn, the text runs upward from (x, y) and its cell reaches th to the right,
        // so y is the cell's lower end. Position 0 starts 3 pixels above the bottom, 2 ends 2
        // pixels below the top, and the middle spans (h−tw)/2 to (h+tw)/2.
        x = r.left + (w - th) / 2;
        if (m_nTextPos == 0)
            y = r.bottom - 3;
        else if (m_nTextPos == 2)
            y = r.top + 2 + tw;
        else
            y = r.top + (h + tw) / 2;
    }
    const struct {
        RECT band;
        COLORREF color;
    } draws[] = {{before, text}, {barRect, textOnBar}, {after, text}};
    // Drawing the caption once per band, clipped to it, splits a letter that straddles the bar's
    // edge into the two colours.
    for (const auto& d : draws) {
        const RECT clip = intersect(d.band, client);
        if (isEmpty(clip))
            continue;
        p.save();
        p.setClipRect(toQRect(clip));
        p.setPen(toQColor(d.color));
        p.translate(x, y);
        if (vertical)
            p.rotate(-90);
        // The baseline sits ascent below the origin, so the origin marks the top of the text cell.
        p.drawText(0, metrics.ascent(), caption);
        p.restore();
    }
    p.restore();
}
