#pragma once
// GDI-like drawing on a QPainter: shapes take RECTs whose right and bottom are excluded, fill and
// outline with a one-pixel pen and no antialiasing; text follows the DrawText flags the windows use,
// drawn transparently in the painter's current font and pen colour. Without DT_NOPREFIX, '&' is a
// prefix character as in DrawText: "&&" draws one '&' and a lone '&' is not drawn (the underline it
// would put under the next character is left out).

#include "platform/WinTypes.h"

#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtGui/QPainter>

#include <functional>

inline constexpr UINT DT_TOP = 0x0000;
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_EXPANDTABS = 0x0040;
inline constexpr UINT DT_NOCLIP = 0x0100;
inline constexpr UINT DT_CALCRECT = 0x0400;
inline constexpr UINT DT_NOPREFIX = 0x0800;
inline constexpr UINT DT_END_ELLIPSIS = 0x8000;

// The whole rectangle in one colour, no outline.
void FillSolidRect(QPainter& p, const RECT& rc, COLORREF color);
// Rectangle (RoundRect with zero corners): outline on the edge pixels inside rc, filled within.
void GdiRectangle(QPainter& p, const RECT& rc, COLORREF pen, COLORREF brush);
// A filled polygon with its one-pixel outline through the points.
void GdiPolygon(QPainter& p, const POINT* points, int count, COLORREF pen, COLORREF brush);
// The ellipse inscribed in rc, filled, with a one-pixel outline.
void GdiEllipse(QPainter& p, const RECT& rc, COLORREF pen, COLORREF brush);
// A line with a pen of the given width; square ends for widths above one.
void GdiLine(QPainter& p, int x1, int y1, int x2, int y2, COLORREF color, int width = 1);

// Draws text into rc by the DT_ flags and returns the height of the text. DT_VCENTER and DT_BOTTOM
// only act with DT_SINGLELINE; DT_END_ELLIPSIS ends a single line that is too wide with "…". With
// DT_CALCRECT nothing is drawn: rc's right and bottom are moved to fit the text (its width is kept
// for DT_WORDBREAK).
int DrawText(QPainter& p, const QString& text, RECT& rc, UINT format);
// Whether one line of text in this font fits the box when laid out by the DT_ flags: its advance
// within the width, and its ink (not the whole line box) within the height.
bool TextFitsBox(const QFont& font, const QString& text, const RECT& rc, UINT format);
// TextFitsBox for one text in one font tried in many boxes: the text is laid out once, and each box
// is compared with its measures.
class TextBoxFit {
public:
    TextBoxFit(const QFont& font, const QString& text, UINT format);
    bool fits(const RECT& rc) const;

private:
    QFont m_font;
    QString m_text;  // as shown: prefix marks taken out
    UINT m_format;
    bool m_wraps;  // laid out in the box's width, so measured for each box
    qreal m_width = 0;
    // The glyphs' ink and the line, measured for the first box the text is not too wide for.
    mutable bool m_measuredHeight = false;
    mutable qreal m_inkTop = 0;
    mutable qreal m_inkBottom = 0;
    mutable qreal m_ascent = 0;
    mutable qreal m_lineHeight = 0;
};
// Draws one line of text into rc in the painter's font or, when it does not fit, in the largest
// smaller pixel size down to floorPx that fits; when even floorPx is too wide, the text ends in "…",
// in the largest size down to floorPx whose glyphs fit rc's height. Returns true when the whole text
// shows (the caller offers it as a tooltip otherwise). largestPx, when given, is where the search
// starts below the font's own size: the size a row of captions shares.
bool DrawFittedText(QPainter& p, const QString& text, RECT rc, UINT format, int floorPx, int largestPx = 0);
// The size DrawFittedText draws the whole text in (the font's own, or largestPx when smaller, or the
// largest size down to floorPx that fits), or 0 when even floorPx is too wide.
int FittedTextSize(const QFont& font, const QString& text, const RECT& rc, UINT format, int floorPx,
                   int largestPx = 0);
// The smallest pixel size a text of this size is stepped down to: two thirds of it, and never below
// the readable size, 11 pixels at a scale of 1 (Hangul, kana and capitals about 9 to 10 pixels
// tall); a text drawn smaller than that by its own font is not shrunk at all.
inline constexpr int kSmallestLabelFont = 11;
int SmallestFontFor(int pixelSize);

// Draws a text with Qt's own flags, as DrawText does in the end, for windows that lay text out with
// Qt's flags; elided: the caller shortened the text to fit on purpose.
void DrawTextFlags(QPainter& p, const QRect& box, int flags, const QString& text, bool elided = false);

// A text as it was drawn: the characters shown (after the prefix rule and eliding), the font, the
// box and Qt alignment flags it was laid out in, in the coordinates of the device painted on, and
// that device's size. elided: the text was shortened with "…" to fit on purpose.
struct DrawnText {
    QString text;
    QFont font;
    QRect box;
    int flags = 0;
    QSize device;
    bool elided = false;
    // The font's own pixel size when DrawFittedText drew the text smaller to fit it, else 0.
    int fittedFromPx = 0;
    // The pixel ratio of the device the text was drawn on: a text for a screen of 2 drawn at 1 is
    // blurred when the copy scales it up.
    qreal pixelRatio = 1;
};
// Called with every text drawn through DrawText or DrawTextFlags, so that a check can measure it;
// none by default. Returns the observer it replaces.
using DrawnTextObserver = std::function<void(const DrawnText&)>;
DrawnTextObserver SetDrawnTextObserver(DrawnTextObserver observer);

// The characters DrawText shows of a text under the prefix rule above.
QString DrawTextShownText(const QString& text, UINT format);

// A font by the LOGFONT rules at 96 DPI: a positive height is the cell height (ascent plus
// descent), a negative one the character height, 0 a default size; weight 0 means 400.
QFont CreateSkinFont(int height, int weight, const QString& face);
