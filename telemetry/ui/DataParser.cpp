/*
 * Paints the G-sensor graph into a fresh QImage on every paint event and turns mouse input into
 * seek requests for the parent. Render draws a black background, a frame with a centre line, the
 * traces chosen by the loaded layout, and then the cursor bar. Render and OnSize set m_clientRect,
 * and seekTo divides by that width. seekTo derives m_positionMs from m_cursorX, and OnSize derives
 * m_cursorX back from m_positionMs, both against m_totalMs. The number of samples drawn is capped
 * by g_SensorSampleCount.
 */
#include "telemetry/ui/DataParser.h"

#include "common/ProgramState.h"
#include "platform/LargePages.h"
#include "platform/ui/ColorConvert.h"
#include "platform/ui/WinMessage.h"
#include "skin/SkinCodes.h"
#include "skin/SkinPalette.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Sample values are clamped to ±2048, and this span fills half the graph's height in each
// direction from the centre line.
constexpr int kRange = 2048;

// Drawing as the window system's pens do: aliased, one pixel wide, a line without its end pixel so
// that joined strokes do not paint their joints twice.
class Canvas {
public:
    explicit Canvas(QImage& image) : m_image(image) {}

    void moveTo(int x, int y)
    {
        m_x = x;
        m_y = y;
    }
    // Uses Bresenham's algorithm with a combined error term. The loop stops before plotting (x,
    // y), so a zero-length line plots nothing, and the next stroke from this point paints the
    // joint exactly once.
    void lineTo(int x, int y, COLORREF color)
    {
        const QRgb rgb = toQColor(color).rgb();
        int x0 = m_x, y0 = m_y;
        const int dx = std::abs(x - x0), dy = -std::abs(y - y0);
        const int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
        int err = dx + dy;
        while (x0 != x || y0 != y) {
            plot(x0, y0, rgb);
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
        m_x = x;
        m_y = y;
    }
    // Right and bottom exclusive.
    void fill(int left, int top, int right, int bottom, COLORREF color)
    {
        // QRect(QPoint, QPoint) is inclusive, so one is taken off the exclusive right and bottom
        // before clipping to the image.
        const QRect r = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).intersected(m_image.rect());
        if (r.isEmpty())
            return;
        QPainter p(&m_image);
        p.fillRect(r, toQColor(color));
    }

private:
    // Pixels outside the image are dropped, so a stroke may run past the edges.
    void plot(int x, int y, QRgb rgb)
    {
        if (m_image.rect().contains(x, y))
            m_image.setPixel(x, y, rgb);
    }

    QImage& m_image;
    int m_x = 0;
    int m_y = 0;
};

// Client y of a sample value: positive values lie below the centre line.
struct Scale {
    double s;
    int half;
    // Example for a height of 200: s = 200/4096 and half = 100, so v = 1024 gives 50 + 100 = 150.
    int y(double v) const { return int(std::trunc(v * s)) + half; }
};

Scale scaleOf(int height)
{
    return Scale{double(height) / (2.0 * kRange), height / 2};
}

template <typename T>
int heldCount(const std::vector<T>& samples)
{
    return std::min<int>(g_SensorSampleCount, int(samples.size()));
}

int sampleAt(int x, int n, int width)
{
    // Maps a column proportionally onto the samples. The product is taken in 64 bits so that x·n
    // cannot overflow. Example: width 500 and n 1000 put column 250 on sample 500. Because x <
    // width, the index stays below n.
    return int(qint64(x) * n / width);
}

// The float and finf painters: X and Y as strokes within the column, Z joined to the column before.
template <typename T>
void paintRealSamples(QImage& image, const std::vector<T>& samples)
{
    const int width = image.width();
    const int n = heldCount(samples);
    if (width <= 0 || n < 1)
        return;
    Canvas canvas(image);
    const Scale scale = scaleOf(image.height());
    const COLORREF colors[3] = {g_ColorGraph1, g_ColorGraph2, g_ColorGraph3};
    double previous[3] = {0, 0, 0};
    for (int x = 2; x < width; ++x) {
        const T& sample = samples[size_t(sampleAt(x, n, width))];
        const double values[3] = {double(sample.x), double(sample.y), double(sample.z)};
        for (int axis = 0; axis < 3; ++axis) {
            // Float samples are in g. Scaling by 1000 makes 0.5 g plot like the integer value 500.
            const double v = std::clamp(values[axis] * 1000.0, -double(kRange), double(kRange));
            // X and Y are drawn as vertical strokes inside column x from the previous value to the
            // new one, while Z runs on a slant from column x-1. Since previous starts at 0, the
            // first strokes begin on the centre line.
            canvas.moveTo(axis < 2 ? x : x - 1, scale.y(previous[axis]));
            canvas.lineTo(x, scale.y(v), colors[axis]);
            previous[axis] = v;
        }
    }
}

// The integer painter over either sample form; norm is false for samples without one.
template <typename T>
void paintIntegerSamples(QImage& image, const std::vector<T>& samples, bool norm)
{
    const int width = image.width();
    const int height = image.height();
    const int n = heldCount(samples);
    if (width <= 0 || n < 1)
        return;
    Canvas canvas(image);
    const Scale scale = scaleOf(height);
    const COLORREF colors[4] = {g_ColorGraph1, g_ColorGraph2, g_ColorGraph3, g_ColorGraph4};
    int previous[4] = {0, 0, 0, 0};
    int last = 0;
    for (int x = 2; x < width; ++x) {
        const int i = sampleAt(x, n, width);
        // When there are more samples than columns, the index skips some. Example: n = 1000 over
        // 500 columns advances by 2, so sample last+1 is checked here for an event.
        if (i != last) {
            // Flagged samples that fall between two columns still get their bar.
            for (int j = std::min(i, last) + 1; j < std::max(i, last); ++j)
                if (samples[size_t(j)].event == 1)
                    canvas.fill(x - 4, 0, x + 6, height, g_ColorGraphMarker);
            last = i;
        }
        const T& sample = samples[size_t(i)];
        if (sample.event == 1)
            canvas.fill(x - 6, 0, x + 4, height, g_ColorGraphMarker);
        int values[4] = {sample.x, sample.y, sample.z, 0};
        // Only the sample form that has a norm member compiles this read. For the other form, the
        // fourth value stays 0.
        if constexpr (requires { sample.norm; })
            values[3] = sample.norm;
        for (int axis = 0; axis < (norm ? 4 : 3); ++axis) {
            canvas.moveTo(x - 1, scale.y(previous[axis]));
            // The clamped value is kept, so the next stroke starts where this one visibly ended.
            const int v = std::clamp(values[axis], -kRange, kRange);
            canvas.lineTo(x, scale.y(v), colors[axis]);
            previous[axis] = v;
        }
    }
}

}  // namespace

CDataParser::CDataParser(QWidget* parent, int id) : CWnd(parent)
{
    SetDlgCtrlID(id);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void CDataParser::Invalidate()
{
    update();
}

QImage CDataParser::Render()
{
    m_clientRect = RECT{0, 0, width(), height()};
    // The size is held at 1 or more so that a zero-sized widget still yields a usable image.
    QImage image(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    populatePages(image.constBits(), std::size_t(image.sizeInBytes()));
    // A fresh bitmap of the window system is black; a QImage is not.
    image.fill(Qt::black);
    PaintFrame(image);
    if (m_loaded) {
        // Layouts other than the two MP4 ones use the integer painter.
        switch (seriesLayout()) {
            case TelemetryLayout::Mp4Udta:
                PaintFloatSamples(image);
                break;
            case TelemetryLayout::Mp4Finf:
                PaintFinfSamples(image);
                break;
            default:
                PaintSensorSamples(image);
                break;
        }
    }
    // The bar covers m_cursorX-1 and m_cursorX, right edge exclusive. Because it is drawn last, it
    // lies over the traces.
    m_cursorRect = RECT{m_cursorX - 1, 0, m_cursorX + 1, height()};
    Canvas(image).fill(m_cursorRect.left, m_cursorRect.top, m_cursorRect.right, m_cursorRect.bottom,
                       g_ColorAccent);
    return image;
}

void CDataParser::paintEvent(QPaintEvent*)
{
    const QImage image = Render();
    QPainter p(this);
    p.drawImage(0, 0, image);
}

void CDataParser::PaintFrame(QImage& image) const
{
    Canvas canvas(image);
    const RECT& r = m_clientRect;
    canvas.moveTo(r.left, r.top);
    canvas.lineTo(r.left, r.bottom - 1, g_ColorText);
    canvas.lineTo(r.right - 1, r.bottom - 1, g_ColorText);
    canvas.lineTo(r.right - 1, r.top, g_ColorText);
    canvas.lineTo(r.left, r.top, g_ColorText);
    // The centre line sits at bottom/2, the same row as Scale's half, so it marks a value of zero.
    canvas.moveTo(0, r.bottom / 2);
    canvas.lineTo(r.right, r.bottom / 2, g_ColorText);
}

void CDataParser::PaintSensorSamples(QImage& image) const
{
    if (seriesLayout() == TelemetryLayout::AviNorm)
        paintIntegerSamples(image, m_normSamples, true);
    else
        paintIntegerSamples(image, m_sensorSamples, false);
}

void CDataParser::PaintFloatSamples(QImage& image) const
{
    paintRealSamples(image, m_floatSamples);
}

void CDataParser::PaintFinfSamples(QImage& image) const
{
    paintRealSamples(image, m_finfSamples);
}

void CDataParser::seekTo(int x)
{
    m_cursorX = x;
    const int width = m_clientRect.right - m_clientRect.left;
    // Without a width or a length there is nothing to divide: the start.
    m_positionMs = width > 0 && m_totalMs > 0 ? int(std::trunc(double(x) / width * m_totalMs)) : 0;
    PostMessage(parentWidget(), WM_USER, WPARAM(SN_GRAPH_SEEK), LPARAM(m_positionMs));
    update();
}

void CDataParser::OnLButtonDown(int x)
{
    if (!m_enabled)
        return;
    // The flag is set before seeking, so later mouse moves keep seeking until the button is
    // released.
    m_dragging = 1;
    seekTo(x);
}

void CDataParser::OnLButtonUp(int x)
{
    if (!m_enabled)
        return;
    m_dragging = 0;
    seekTo(x);
}

void CDataParser::OnMouseMove(int x, int y)
{
    // These fifteen empty strings clear every text of the value panel.
    static const QString empty[15];
    TelemetryHost* panel = host();
    if (!m_enabled || !m_loaded) {
        if (panel)
            panel->SetTexts(empty);
        return;
    }
    // While motion editing is active, both the hover texts and any drag seek are skipped.
    if (panel && panel->motionEditActive())
        return;
    if (g_SensorSampleCount < 1) {
        if (panel)
            panel->SetTexts(empty);
    } else {
        UpdateDisplayStrings(0, x, y);
        showValueTexts();
    }
    if (m_dragging && m_enabled)
        seekTo(x);
}

void CDataParser::OnSize()
{
    m_clientRect = RECT{0, 0, width(), height()};
    const int w = m_clientRect.right - m_clientRect.left;
    // This is the inverse of seekTo. Example: 15000 of 60000 ms at width 800 puts the cursor at
    // 200.
    m_cursorX =
        m_positionMs == 0 || m_totalMs == 0 ? 0 : int(std::trunc(double(m_positionMs) / m_totalMs * w));
    update();
}

void CDataParser::resizeEvent(QResizeEvent* e)
{
    CWnd::resizeEvent(e);
    OnSize();
}

void CDataParser::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonDown(int(e->position().x()));
    CWnd::mousePressEvent(e);
}

void CDataParser::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonUp(int(e->position().x()));
    CWnd::mouseReleaseEvent(e);
}

void CDataParser::mouseMoveEvent(QMouseEvent* e)
{
    OnMouseMove(int(e->position().x()), int(e->position().y()));
    CWnd::mouseMoveEvent(e);
}
