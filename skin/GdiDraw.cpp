#include "skin/GdiDraw.h"
#include "platform/ui/ColorConvert.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTextBoundaryFinder>
#include <QtGui/QFontInfo>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QPen>

#include <algorithm>

namespace {

// A cosmetic one-pixel pen covers the pixels from x to x + w of QRect(x, y, w, h); the last
// included pixel of a RECT is right - 1.
QRect outlineRect(const RECT& rc)
{
    return QRect(rc.left, rc.top, rc.right - rc.left - 1, rc.bottom - rc.top - 1);
}

void prepare(QPainter& p, COLORREF pen, COLORREF brush)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen qpen(toQColor(pen));
    qpen.setWidth(1);
    qpen.setCosmetic(true);
    p.setPen(qpen);
    p.setBrush(toQColor(brush));
}

int textFlags(UINT format)
{
    int flags = 0;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    // Word-broken lines centre in the box as a block, as one line does.
    if ((format & (DT_SINGLELINE | DT_WORDBREAK)) && (format & DT_VCENTER))
        flags |= Qt::AlignVCenter;
    else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
        flags |= Qt::AlignBottom;
    else
        flags |= Qt::AlignTop;
    if (format & DT_SINGLELINE)
        flags |= Qt::TextSingleLine;
    else if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (format & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    if (format & DT_NOCLIP)
        flags |= Qt::TextDontClip;
    return flags;
}

DrawnTextObserver& observer()
{
    static DrawnTextObserver instance;
    return instance;
}

// The natural size of the text DrawFittedText is drawing smaller, for the observer.
int g_fittedFromPx = 0;

// The size of a painted device in the coordinates its painter draws in: an image made for a screen of
// a pixel ratio above 1 (OffscreenImage) holds more pixels than that.
QSize drawingSize(const QPaintDevice* device)
{
    if (!device)
        return {};
    if (device->devType() == QInternal::Image)
        return static_cast<const QImage*>(device)->deviceIndependentSize().toSize();
    return QSize(device->width(), device->height());
}

void drawObserved(QPainter& p, const QRect& box, int flags, const QString& text, bool elided, QRect* used)
{
    p.drawText(box, flags, text, used);
    if (const DrawnTextObserver& o = observer())
        o(DrawnText{text, p.font(), p.transform().mapRect(box), flags, drawingSize(p.device()), elided,
                    g_fittedFromPx, p.device() ? p.device()->devicePixelRatioF() : 1});
}

// Whether a line may begin with the character at the start of text by the Unicode line-breaking
// rules: whether they allow a break between an ideograph and it. Closing punctuation, "!", "?", small
// kana and the prolonged sound mark may not begin a line.
bool mayBeginLine(QStringView text)
{
    const QString probe = QChar(0x4E00) + text.toString();
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, probe);
    lines.setPosition(1);
    return lines.isAtBoundary();
}

// part with a break opportunity (a zero-width space) at each place the Unicode line-breaking rules
// allow one, and, in a run between two of them still wider than width, between its characters too,
// except before one that may not begin a line: a line then ends where the rules let it, and breaks
// inside a word only where the word is longer than the line.
QString breakableAtOpportunities(const QFontMetricsF& metrics, const QString& part, int width)
{
    QString out;
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, part);
    qsizetype from = 0;
    for (qsizetype to = lines.toNextBoundary(); to > 0; to = lines.toNextBoundary()) {
        if (from > 0)
            out += QChar(0x200B);
        const QString run = part.mid(from, to - from);
        if (metrics.horizontalAdvance(run) <= width) {
            out += run;
        } else {
            QList<qsizetype> inside;
            QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, run);
            for (qsizetype at = graphemes.toNextBoundary(); at > 0 && at < run.size();
                 at = graphemes.toNextBoundary())
                inside << at;
            // A run of characters none of which may begin a line still breaks somewhere.
            QList<qsizetype> breaks;
            for (qsizetype at : inside) {
                if (mayBeginLine(QStringView(run).mid(at)))
                    breaks << at;
            }
            if (breaks.isEmpty())
                breaks = inside;
            qsizetype at = 0;
            for (qsizetype next : breaks) {
                out += run.mid(at, next - at) + QChar(0x200B);
                at = next;
            }
            out += run.mid(at);
        }
        from = to;
    }
    return out;
}

// The text with break opportunities in every word (a run without blanks) wider than width, so that
// word wrapping breaks such a word at the line's end instead of letting it run past the box: after
// each folder separator of a path, and in a part still wider than width where the line-breaking rules
// allow (between the words of a Japanese sentence), or, where they do not, between its characters;
// other words stay as they are.
QString breakableLongWords(const QFontMetricsF& metrics, const QString& text, int width)
{
    if (width <= 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !text.at(end).isSpace())
            ++end;
        const QString word = text.mid(start, end - start);
        if (metrics.horizontalAdvance(word) <= width) {
            out += word;
        } else {
            // Each part ends with its separator, so that a line ends in "/" rather than in a name.
            qsizetype from = 0;
            while (from < word.size()) {
                qsizetype to = from;
                while (to < word.size() && word.at(to) != u'/' && word.at(to) != u'\\')
                    ++to;
                if (to < word.size())
                    ++to;
                const QString part = word.mid(from, to - from);
                if (from > 0)
                    out += QChar(0x200B);
                out += metrics.horizontalAdvance(part) <= width
                           ? part
                           : breakableAtOpportunities(metrics, part, width);
                from = to;
            }
        }
        while (end < text.size() && text.at(end).isSpace())
            out += text.at(end++);
        start = end;
    }
    return out;
}

}  // namespace

DrawnTextObserver SetDrawnTextObserver(DrawnTextObserver o)
{
    std::swap(observer(), o);
    return o;
}

void DrawTextFlags(QPainter& p, const QRect& box, int flags, const QString& text, bool elided)
{
    drawObserved(p, box, flags, text, elided, nullptr);
}

void FillSolidRect(QPainter& p, const RECT& rc, COLORREF color)
{
    if (rc.IsRectEmpty())
        return;
    p.fillRect(toQRect(rc), toQColor(color));
}

void GdiRectangle(QPainter& p, const RECT& rc, COLORREF pen, COLORREF brush)
{
    if (rc.IsRectEmpty())
        return;
    p.save();
    prepare(p, pen, brush);
    p.drawRect(outlineRect(rc));
    p.restore();
}

void GdiPolygon(QPainter& p, const POINT* points, int count, COLORREF pen, COLORREF brush)
{
    if (!points || count <= 0)
        return;
    QPolygon polygon;
    for (int i = 0; i < count; ++i)
        polygon << toQPoint(points[i]);
    p.save();
    prepare(p, pen, brush);
    p.drawPolygon(polygon);
    p.restore();
}

void GdiEllipse(QPainter& p, const RECT& rc, COLORREF pen, COLORREF brush)
{
    if (rc.IsRectEmpty())
        return;
    p.save();
    prepare(p, pen, brush);
    p.drawEllipse(outlineRect(rc));
    p.restore();
}

void GdiLine(QPainter& p, int x1, int y1, int x2, int y2, COLORREF color, int width)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(toQColor(color));
    pen.setWidth(std::max(width, 1));
    pen.setCapStyle(width > 1 ? Qt::SquareCap : Qt::FlatCap);
    p.setPen(pen);
    p.drawLine(x1, y1, x2, y2);
    p.restore();
}

QString DrawTextShownText(const QString& text, UINT format)
{
    if ((format & DT_NOPREFIX) || !text.contains(u'&'))
        return text;
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') {
            shown += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == u'&') {
            shown += u'&';
            ++i;
        }
    }
    return shown;
}

int DrawText(QPainter& p, const QString& rawText, RECT& rc, UINT format)
{
    QString text = DrawTextShownText(rawText, format);
    QRect box = toQRect(rc);
    // Word breaking breaks lines between words only, as the desktop's own text drawing does; Qt's
    // would also break after a hyphen ("VU-" above "VOVEREVO") and after a dot before a digit
    // ("libvlc.so." above "5"). A word joiner keeps such a word whole. A word wider than the line (a
    // folder path) breaks inside itself rather than run past the box.
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
        static const QRegularExpression innerDot(QStringLiteral("\\.(?=\\S)"));
        text.replace(u'-', QStringLiteral("-\u2060"));
        text.replace(innerDot, QStringLiteral(".\u2060"));
        text = breakableLongWords(QFontMetricsF(p.font(), p.device()), text, box.width());
    }
    const int flags = textFlags(format);
    if (format & DT_CALCRECT) {
        // Without word breaking the box only gives the starting corner.
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE))
            box.setWidth(1 << 20);
        const QRect needed = p.fontMetrics().boundingRect(
            box, flags & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom), text);
        rc.right = rc.left + needed.width();
        rc.bottom = rc.top + needed.height();
        return needed.height();
    }
    QString shown = text;
    bool elided = false;
    if ((format & DT_END_ELLIPSIS) && (format & DT_SINGLELINE)) {
        shown = p.fontMetrics().elidedText(text, Qt::ElideRight, box.width());
        elided = shown != text;
    }
    QRect used;
    drawObserved(p, box, flags, shown, elided, &used);
    return used.height();
}

bool TextFitsBox(const QFont& font, const QString& rawText, const RECT& rc, UINT format)
{
    return TextBoxFit(font, rawText, format).fits(rc);
}

TextBoxFit::TextBoxFit(const QFont& font, const QString& rawText, UINT format)
    : m_font(font),
      m_text(DrawTextShownText(rawText, format)),
      m_format(format),
      m_wraps(textFlags(format) & (Qt::TextWordWrap | Qt::TextWrapAnywhere))
{
    // One line's width does not depend on the box it is laid out in, unless it wraps.
    if (!m_text.isEmpty() && !m_wraps)
        m_width = QFontMetricsF(font)
                      .boundingRect(QRectF(0, 0, 1, 1), textFlags(format) | Qt::TextSingleLine, m_text)
                      .width();
}

bool TextBoxFit::fits(const RECT& rc) const
{
    if (m_text.isEmpty())
        return true;
    const qreal width = rc.right - rc.left;
    const qreal height = rc.bottom - rc.top;
    // Laid out as DrawText lays it out, which may take a little more than the sum of the advances.
    const qreal laidOut = m_wraps ? QFontMetricsF(m_font)
                                        .boundingRect(QRectF(0, 0, width, height),
                                                      textFlags(m_format) | Qt::TextSingleLine, m_text)
                                        .width()
                                  : m_width;
    if (laidOut > width + 0.5)
        return false;
    if (!m_measuredHeight) {
        const QFontMetricsF metrics(m_font);
        const QRectF ink = metrics.tightBoundingRect(m_text);
        m_inkTop = ink.top();
        m_inkBottom = ink.bottom();
        m_ascent = metrics.ascent();
        m_lineHeight = metrics.ascent() + metrics.descent();
        m_measuredHeight = true;
    }
    qreal baseline = m_ascent;
    if ((m_format & DT_SINGLELINE) && (m_format & DT_VCENTER))
        baseline += (height - m_lineHeight) / 2;
    else if ((m_format & DT_SINGLELINE) && (m_format & DT_BOTTOM))
        baseline += height - m_lineHeight;
    return baseline + m_inkTop >= -0.5 && baseline + m_inkBottom <= height + 0.5;
}

int SmallestFontFor(int pixelSize)
{
    return std::min(pixelSize, std::max(kSmallestLabelFont, pixelSize * 2 / 3));
}

namespace {

// The font's pixel size on screen, for a font given in points too.
int pixelSizeOf(const QFont& font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

QFont withPixelSize(const QFont& font, int natural, int px)
{
    if (px == natural)
        return font;
    QFont f = font;
    f.setPixelSize(px);
    return f;
}

}  // namespace

int FittedTextSize(const QFont& font, const QString& text, const RECT& rc, UINT format, int floorPx,
                   int largestPx)
{
    const int natural = pixelSizeOf(font);
    for (int size = largestPx > 0 ? std::min(natural, largestPx) : natural;
         size >= std::min(floorPx, natural); --size) {
        if (TextFitsBox(withPixelSize(font, natural, size), text, rc, format))
            return size;
    }
    return 0;
}

bool DrawFittedText(QPainter& p, const QString& text, RECT rc, UINT format, int floorPx, int largestPx)
{
    const QFont original = p.font();
    // A font given in points steps down in pixels from the size it has on screen.
    const int natural = pixelSizeOf(original);
    const int first = largestPx > 0 ? std::min(natural, std::max(largestPx, floorPx)) : natural;
    const auto sized = [&](int px) { return withPixelSize(original, natural, px); };
    // Each size is measured once: the size the search stops at is the one whose answer it keeps.
    int size = first;
    bool fits = TextFitsBox(sized(size), text, rc, format);
    while (!fits && size > floorPx)
        fits = TextFitsBox(sized(--size), text, rc, format);
    if (!fits) {
        // Shortened anyway: in the largest size whose glyphs fit the box's height.
        const RECT unbounded{rc.left, rc.top, rc.left + (1 << 20), rc.bottom};
        size = natural;
        while (size > floorPx && !TextFitsBox(sized(size), text, unbounded, format))
            --size;
    }
    p.setFont(sized(size));
    g_fittedFromPx = size < natural ? natural : 0;
    DrawText(p, text, rc, format | (fits ? 0 : DT_SINGLELINE | DT_END_ELLIPSIS));
    g_fittedFromPx = 0;
    p.setFont(original);
    return fits;
}

QFont CreateSkinFont(int height, int weight, const QString& face)
{
    QFont font(face);
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(QFont::Weight(std::clamp(weight == 0 ? 400 : weight, 1, 1000)));
    if (height < 0) {
        font.setPixelSize(-height);
    } else if (height > 0) {
        font.setPixelSize(height);
        const QFontMetricsF fm(font);
        const qreal cell = fm.ascent() + fm.descent();
        if (cell > 0)
            font.setPixelSize(std::max(1, qRound(height * height / cell)));
    }
    return font;
}
