/*
 * Implements a slider with four modes. Stepped, inner-stepped and two-thumb range modes are drawn
 * as a track with ticks; the continuous mode is drawn as a wedge with a mute label and a
 * percentage. Free functions map a mouse x to a step value or pick a range thumb; the mouse
 * handlers feed them the client rect and store the result in m_nPos, m_nFirst or m_nSecond. Each
 * change is posted to the parent as WM_USER / SN_SLIDER_MOVED. paintTo draws the whole face into
 * an offscreen image, which both paintEvent and Render use.
 */
#include "skin/SkinSlider.h"

#include "platform/StringTable.h"
#include "platform/ui/ColorConvert.h"
#include "skin/GdiDraw.h"
#include "skin/OffscreenImage.h"

#include <algorithm>
#include "skin/SkinPalette.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <cmath>
#include <cstdlib>

namespace {
// These bound the mute label's hit box in client pixels from the top-left corner, bounds included.
// The box matches the Korean label box that paintWedge draws.
constexpr int kLabelRight = 24;
constexpr int kLabelBottom = 14;
// This is how far, in pixels, a press may land from a range thumb's position and still pick that
// thumb.
constexpr int kPickDistance = 4;
}  // namespace

std::optional<int> SliderStepAt(double x, double d, int from, int to)
{
    // Step i owns the open interval of width d centred on i*d, so a point exactly on a boundary
    // belongs to no step. Example with d = 20: x = 45 lies in (30, 50) and gives 2, while x = 50
    // gives nothing.
    for (int i = std::max(from, 0); i < to; ++i) {
        if (i * d - d / 2 < x && x < i * d + d / 2)
            return i;
    }
    return std::nullopt;
}

std::optional<int> SliderStepValue(int mode, int x, int width, int min, int max)
{
    // Zero width or an empty range gives no value instead of dividing by zero.
    if (width <= 0 || max == min)
        return std::nullopt;
    const double d = double(width) / (max - min);
    const bool inner = mode == SKS_INNER_STEPPED;
    // The outer half steps snap to the ends. Example with width 60, min 0 and max 6: d is 10, so x
    // = 57 exceeds 55 and gives 6, x = 3 gives 0, and x = 23 gives min + 2.
    if (x > width - d / 2)
        return inner ? max - 1 : max;
    if (x < d / 2)
        return inner ? min + 1 : min;
    const std::optional<int> step = SliderStepAt(x, d, 0, max - min);
    if (!step)
        return std::nullopt;
    // In inner-stepped mode the ends give max - 1 and min + 1, and an inner step comes back as the
    // bare step index, not offset by min.
    return inner ? *step : min + *step;
}

std::optional<int> SliderRangeValue(int thumb, int x, int width, int min, int max, int first, int second)
{
    if (width <= 0 || max == min)
        return std::nullopt;
    const double d = double(width) / (max - min);
    if (thumb == 0) {
        // The first thumb stays below the second, because its upper snap zone begins (10 - second)
        // steps early. Example with width 100, min 0, max 10 and second 7: d is 10 and the zone
        // starts at 65, so x = 70 gives 6.
        if (x > width - d / 2 - (10 - second) * d)
            return second - 1;
        if (x < d / 2)
            return min + 1;
        return SliderStepAt(x, d, 0, second);
    }
    if (thumb == 1) {
        if (x > width - d / 2)
            return max - 1;
        // The second thumb stays above the first: anything left of the first thumb plus half a
        // step gives first + 1.
        if (x < d / 2 + first * d)
            return first + 1;
        return SliderStepAt(x, d, first, max - min);
    }
    // Any other thumb, including 2 for none, yields no value.
    return std::nullopt;
}

int SliderRangeThumbAt(int x, int y, int width, int height, int first, int second)
{
    // Thumbs sit at multiples of a tenth of the width, as paintSteps draws them in range mode.
    // When both thumbs lie within kPickDistance, the first one wins.
    const int w10 = width / 10;
    // A press outside the control's rows picks no thumb, which is 2.
    if (y < 0 || y >= height)
        return 2;
    if (std::abs(x - first * w10) <= kPickDistance)
        return 0;
    if (std::abs(x - second * w10) <= kPickDistance)
        return 1;
    return 2;
}

bool CSkinSlider::InLabelBox(int x, int y)
{
    return x >= 0 && x <= kLabelRight && y >= 0 && y <= kLabelBottom;
}

CSkinSlider::CSkinSlider(QWidget* parent, int id) : CWnd(parent)
{
    SetDlgCtrlID(id);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool CSkinSlider::usable() const
{
    return m_rcClient.right - m_rcClient.left > 0 && m_nMax != m_nMin;
}

BOOL CSkinSlider::SetPos(int pos)
{
    // An out-of-range position is refused with FALSE and leaves the slider as it was; a disabled
    // slider refuses every position.
    if (!m_bEnabled || pos < m_nMin || pos > m_nMax)
        return FALSE;
    m_nPos = pos;
    // The fraction drives the wedge; an empty range keeps it at 0 instead of dividing by zero.
    m_fFraction = m_nMax == m_nMin ? 0.0 : double(pos - m_nMin) / (m_nMax - m_nMin);
    update();
    return TRUE;
}

void CSkinSlider::SetThumbs(int value, int span, BOOL twoThumbs)
{
    // value and span are divided by 10: value 30 with span 40 gives first 3 and second 7. With one
    // thumb, m_nSecond keeps its old value.
    m_nFirst = value / 10;
    if (twoThumbs) {
        m_nSecond = (value + span) / 10;
        m_nMode = SKS_RANGE;
    } else {
        m_nMode = SKS_INNER_STEPPED;
    }
    // The fraction follows the thumb that ends the range.
    const int level = twoThumbs ? m_nSecond : m_nFirst;
    m_fFraction = m_nMax == m_nMin ? 0.0 : double(level - m_nMin) / (m_nMax - m_nMin);
    update();
}

void CSkinSlider::post(LPARAM value)
{
    // Continuous mode posts the level itself. Other modes post the address of m_valueNotify or
    // m_rangeNotify, members that each post overwrites.
    PostMessage(parentWidget(), WM_USER, SN_SLIDER_MOVED, value);
}

void CSkinSlider::setLevelFromX(int x)
{
    const int w = m_rcClient.right - m_rcClient.left;
    // An x left of the control gives min, and one right of it gives max. Example with min 0, max
    // 50 and width 100: x = 37 gives a fraction of 0.37 and a position of trunc(18.5) = 18.
    if (x < 0) {
        m_nPos = m_nMin;
        m_fFraction = 0;
    } else if (x > w) {
        m_nPos = m_nMax;
        m_fFraction = 1;
    } else {
        m_fFraction = double(x) / w;
        m_nPos = m_nMin + int(std::trunc((m_nMax - m_nMin) * m_fFraction));
    }
}

void CSkinSlider::applyStep(int x, bool press)
{
    const int w = m_rcClient.right - m_rcClient.left;
    if (m_nMode == SKS_STEPPED || m_nMode == SKS_INNER_STEPPED) {
        const std::optional<int> value = SliderStepValue(m_nMode, x, w, m_nMin, m_nMax);
        if (!value)
            return;
        if (m_nMode == SKS_STEPPED) {
            m_nPos = *value;
            m_valueNotify = SliderValueNotify{m_nPos, GetDlgCtrlID()};
            post(LPARAM(&m_valueNotify));
        } else {
            m_nFirst = *value;
            m_rangeNotify = SliderRangeNotify{m_nFirst, 0, 0, GetDlgCtrlID()};
            post(LPARAM(&m_rangeNotify));
        }
    } else if (m_nMode == SKS_RANGE && !press) {
        // A move with no thumb picked, or where no step matches, still posts the unchanged pair.
        if (const std::optional<int> value =
                SliderRangeValue(m_nActiveThumb, x, w, m_nMin, m_nMax, m_nFirst, m_nSecond)) {
            (m_nActiveThumb == 0 ? m_nFirst : m_nSecond) = *value;
        }
        m_rangeNotify = SliderRangeNotify{m_nFirst, m_nSecond, 1, GetDlgCtrlID()};
        post(LPARAM(&m_rangeNotify));
    }
    update();
}

void CSkinSlider::mousePressEvent(QMouseEvent* e)
{
    if (!m_bEnabled || e->button() != Qt::LeftButton)
        return;
    m_rcClient = GetClientRect();
    // An empty client rect or an empty range leaves m_bDragging clear, so later moves do nothing.
    if (!usable())
        return;
    m_bDragging = TRUE;
    m_fStep = double(m_rcClient.right - m_rcClient.left) / (m_nMax - m_nMin);
    const QPoint pt = e->position().toPoint();
    switch (m_nMode) {
        case SKS_RANGE:
            m_nActiveThumb = SliderRangeThumbAt(pt.x(), pt.y(), width(), height(), m_nFirst, m_nSecond);
            break;
        case SKS_CONTINUOUS:
            // A press on the label toggles mute. Muting saves the level and drops it to min; the
            // next label press restores it and clears the saved values.
            if (InLabelBox(pt.x(), pt.y())) {
                if (!m_bMuted) {
                    m_fSavedFraction = m_fFraction;
                    m_nSavedPos = m_nPos;
                    m_nPos = m_nMin;
                    m_fFraction = 0;
                    m_bMuted = TRUE;
                } else {
                    m_fFraction = m_fSavedFraction;
                    m_nPos = m_nSavedPos;
                    m_fSavedFraction = 0;
                    m_nSavedPos = 0;
                    m_bMuted = FALSE;
                }
            } else if (!m_bMuted) {
                setLevelFromX(pt.x());
            }
            post(m_nPos);
            break;
        default:
            applyStep(pt.x(), true);
            break;
    }
    update();
}

void CSkinSlider::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_bEnabled)
        return;
    const QPoint pt = e->position().toPoint();
    if (m_nMode == SKS_CONTINUOUS) {
        // With mouse tracking on, moves arrive without a button held, so the hover flag follows
        // the pointer even when nothing is being dragged.
        m_bLabelHover = InLabelBox(pt.x(), pt.y());
        update();
        // A muted slider does not drag.
        if (m_bMuted)
            return;
    }
    if (!m_bDragging || !usable())
        return;
    if (m_nMode == SKS_CONTINUOUS) {
        setLevelFromX(pt.x());
        post(m_nPos);
        update();
    } else {
        applyStep(pt.x(), false);
    }
}

void CSkinSlider::mouseReleaseEvent(QMouseEvent* e)
{
    if (!m_bEnabled || e->button() != Qt::LeftButton)
        return;
    m_bDragging = FALSE;
    // 2 means no thumb, so a move before the next press changes no range value.
    m_nActiveThumb = 2;
}

void CSkinSlider::leaveEvent(QEvent*)
{
    if (m_bLabelHover) {
        m_bLabelHover = FALSE;
        update();
    }
}

void CSkinSlider::resizeEvent(QResizeEvent*)
{
    m_rcClient = GetClientRect();
}

void CSkinSlider::moveEvent(QMoveEvent*)
{
    update();
}

QImage CSkinSlider::Render()
{
    m_rcClient = GetClientRect();
    // The image is at least 1 by 1, so the offscreen image is never empty.
    OffscreenImage dc(std::max(width(), 1), std::max(height(), 1), 0, 1);
    paintTo(dc);
    return dc.pixels().convertToFormat(QImage::Format_RGB32);
}

void CSkinSlider::paintEvent(QPaintEvent*)
{
    m_rcClient = GetClientRect();
    OffscreenImage dc(std::max(width(), 1), std::max(height(), 1), 0, devicePixelRatioF());
    paintTo(dc);
    QPainter p(this);
    dc.copyTo(p, 0, 0);
}

void CSkinSlider::paintTo(OffscreenImage& dc)
{
    FillSolidRect(dc.painter(), m_rcClient, m_bShaded ? g_ColorPressed : g_ColorBack);
    if (m_rcClient.right - m_rcClient.left <= 0 || m_rcClient.bottom - m_rcClient.top <= 0)
        return;
    if (m_nMode == SKS_CONTINUOUS)
        paintWedge(dc);
    else
        paintSteps(dc);
}

void CSkinSlider::paintSteps(OffscreenImage& dc)
{
    const int w = m_rcClient.right - m_rcClient.left;
    const int m = (m_rcClient.bottom - m_rcClient.top) / 2;
    // Every part is a filled box outlined in the text colour by m_graphics; a box with no width is
    // skipped.
    const auto box = [&](int left, int top, int right, int bottom, COLORREF color) {
        if (right <= left)
            return;
        FillSolidRect(dc.painter(), RECT{left, top, right, bottom}, color);
        m_graphics.DrawRectOutline(dc.pixels(), left, top, right, bottom, g_ColorText);
    };
    const auto track = [&](int x1, int x2, COLORREF color) { box(x1, m - 4, x2, m, color); };
    const auto tick = [&](int x, COLORREF color) { box(x - 4, m - 8, x + 4, m + 4, color); };
    // A thumb at either end of the track stays whole inside the control.
    const auto thumb = [&](int x, COLORREF color) {
        // Example: x = 0 becomes 4, so the thumb spans 0 to 8; x = w becomes w - 5, so the thumb
        // ends one pixel inside the right edge.
        x = std::clamp(x, 4, std::max(4, w - 5));
        box(x - 4, m - 12, x + 4, m + 8, color);
    };
    const bool range = m_nMax != m_nMin;

    // Stepped mode divides the width into 6 units and the other modes into 10. Example with w =
    // 120 in stepped mode and m_nPos 3: u is 20, the red track runs from 0 to 60 and the thumb
    // from 56 to 64.
    const int u = w / (m_nMode == SKS_STEPPED ? 6 : 10);
    track(0, w, g_ColorAccentText);
    for (int i = m_nMin + 1; i <= m_nMax - 1; ++i)
        tick(i * u, g_ColorAccentText);
    switch (m_nMode) {
        case SKS_STEPPED:
            track(0, m_nPos * u, g_ColorRed);
            // The knob shows at the ends as well: the maximum is a value like any other.
            if (range && m_nMin <= m_nPos && m_nPos <= m_nMax)
                thumb(m_nPos * u, g_ColorRed);
            break;
        case SKS_INNER_STEPPED:
            track(0, m_nFirst * u, g_ColorRed);
            if (range && m_nMin <= m_nFirst && m_nFirst <= m_nMax)
                thumb(m_nFirst * u, g_ColorRed);
            break;
        case SKS_RANGE: {
            const int x1 = m_nFirst * u;
            const int x2 = m_nSecond * u;
            track(0, x1, g_ColorGraph1);
            // In range mode a thumb at min or max is not drawn, and the next track then starts at
            // the thumb's position instead of past its right half.
            const bool firstThumb = range && m_nMin < m_nFirst && m_nFirst < m_nMax;
            if (firstThumb)
                thumb(x1, g_ColorGraph1);
            track(firstThumb ? x1 + 4 : x1, x2, g_ColorAccentText);
            const bool secondThumb = range && m_nFirst < m_nSecond && m_nSecond < m_nMax;
            if (secondThumb)
                thumb(x2, g_ColorAccentText);
            track(secondThumb ? x2 + 4 : x2, w, g_ColorAccent);
            break;
        }
        default:
            break;
    }
}

void CSkinSlider::paintWedge(OffscreenImage& dc)
{
    const RECT& rc = m_rcClient;
    const int w = rc.right - rc.left;
    const int h = rc.bottom - rc.top;
    const POINT triangle[3] = {{rc.right, rc.top}, {rc.left, rc.bottom}, {rc.right, rc.bottom}};
    GdiPolygon(dc.painter(), triangle, 3, g_ColorAccent, g_ColorAccent);
    m_graphics.DrawPolygon(dc.pixels(), triangle, 3, g_ColorGrey);

    // D is the level's x offset and yD the slope's height there. The polygon from D to the right
    // paints the unfilled part in AccentText, which leaves the accent fill only to the left of D.
    const int D = int(std::trunc(w * m_fFraction));
    const int yD = rc.bottom - int(std::trunc(double(h) * D / w));
    if (m_bEnabled) {
        const POINT rest[4] = {{rc.right, rc.top}, {D, yD}, {D, rc.bottom}, {rc.right, rc.bottom}};
        GdiPolygon(dc.painter(), rest, 4, g_ColorAccentText, g_ColorAccentText);
        m_graphics.DrawPolygon(dc.pixels(), rest, 4, g_ColorAccentText);
    } else {
        // A disabled slider covers the whole wedge, so no level shows.
        GdiPolygon(dc.painter(), triangle, 3, g_ColorAccentText, g_ColorAccentText);
        m_graphics.DrawPolygon(dc.pixels(), triangle, 3, g_ColorAccentText);
    }
    m_graphics.DrawLine(dc.pixels(), rc.left, rc.bottom - 1, rc.right - 1, rc.top, g_ColorText);
    m_graphics.DrawLine(dc.pixels(), rc.left, rc.bottom - 1, rc.right - 1, rc.bottom - 1, g_ColorText);
    m_graphics.DrawLine(dc.pixels(), rc.right - 1, rc.top, rc.right - 1, rc.bottom - 1, g_ColorText);

    QPainter& p = dc.painter();
    p.save();
    // The label keeps to the corner above the wedge's slope: two syllables in Korean, a word of six
    // letters in English. The corner holds the word in the face of its own language: English
    // messages on a Korean system would not fit in that system's wider face.
    p.setFont(CreateSkinFont(14, 400, UiFaceNameFor(uiLanguage() == UiLanguage::Korean ? 82 : 1)));
    p.setPen(toQColor(m_bLabelHover ? g_ColorRed : m_bMuted ? g_ColorText : g_ColorAccent));
    const bool korean = uiLanguage() == UiLanguage::Korean;
    // The Korean box equals the label's hit box; the English box is 35 by 12.
    const RECT label = korean ? RECT{rc.left, rc.top, 24, 14} : RECT{rc.left, rc.top, 35, 12};
    DrawFittedText(p, loadString(QStringLiteral("VolumeLabel")), label, DT_SINGLELINE,
                   SmallestFontFor(p.font().pixelSize()));

    int percent = 0;
    if (m_bEnabled)
        percent = m_nPos == -1 ? int(std::trunc(double(D) / w * 200)) : 2 * m_nPos;
    const QString text = QString::asprintf("%d%%", percent);
    // The percentage stands in the wedge below its slope, its ink in the corner inside the border,
    // in the largest size from the face's own whose ink keeps clear of the slope: on the slope its
    // first digit was lost in the line and the ground above it ("100%" read "00%").
    // Figures are figures in every language: they take the narrower Latin face, which the wedge holds
    // at a readable size where a Hangul face's wide figures would not fit.
    const QString face = UiFaceNameFor(1);
    const int naturalPx = face == "Verdana" ? 12 : 14;
    // A pixel clear of the border's lines (the last column and row), a pixel and a half of the slope
    // (across it, given as a height under it).
    const double inkRight = rc.right - 2;
    const double inkBottom = rc.bottom - 2;
    // The 1.5-pixel gap is measured across the slope and turned into a vertical distance. With w
    // 100 and h 50 it is 1.5 * 111.8 / 100, about 1.68 pixels.
    const double clearBelow = 1.5 * std::hypot(double(w), double(h)) / w;
    QFont font = CreateSkinFont(naturalPx, 700, face);
    QRectF ink;
    double advance = 0;
    // The size shrinks one pixel at a time until the ink fits between inkBottom and the slope
    // above the text's left edge plus the clearance, or until it reaches SmallestFontFor of the
    // natural size.
    for (int px = naturalPx;; --px) {
        font.setPixelSize(px);
        const QFontMetricsF metrics(font);
        ink = metrics.tightBoundingRect(text);
        advance = metrics.horizontalAdvance(text);
        // The text's left edge (its advance's start) is the corner nearest the slope.
        const double slopeY = rc.bottom - double(h) * (inkRight - advance - rc.left) / w;
        if (inkBottom - ink.height() >= slopeY + clearBelow || px <= SmallestFontFor(naturalPx))
            break;
    }
    p.setFont(font);
    const QFontMetricsF metrics(font);
    // The box that puts the text there, drawn from its top-left corner.
    const int left = int(std::ceil(inkRight - advance));
    // The top is chosen so the ink ends at inkBottom: the ink's offset from the baseline and the
    // font's ascent are both subtracted.
    const int top = int(std::ceil(inkBottom - ink.height() - ink.top() - metrics.ascent()));
    RECT box{left, top, left + int(std::ceil(advance)) + 1, top + int(std::ceil(metrics.height()))};
    // The text is drawn twice under two clips. Left of D it is AccentText over the accent level
    // fill; right of D it is the accent colour over the AccentText rest, so each part contrasts
    // with what lies behind it.
    p.setClipRect(QRect(rc.left, rc.top, D - rc.left, h));
    p.setPen(toQColor(g_ColorAccentText));
    RECT levelPart = box;
    DrawText(p, text, levelPart, DT_SINGLELINE);
    p.setClipRect(QRect(rc.left + D, rc.top, w - D, h));
    p.setPen(toQColor(g_ColorAccent));
    RECT restPart = box;
    DrawText(p, text, restPart, DT_SINGLELINE);
    p.restore();
}
