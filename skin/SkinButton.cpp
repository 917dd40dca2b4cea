/*
 * Works out, from a skin button's control id, its caption source, font, colours, glyph shapes and
 * caption box, and paints the button with them. A paint draws into an OffscreenImage in this
 * order: face fill, fitted caption, the triangle for one id, outline, then glyphs. Each shape is
 * drawn by the painter and again by m_graphics on the raw pixels. wholeCaptionSize finds the size
 * at which the button's captions fit whole and caches it under a key. rowCaptionSize takes the
 * smallest such size among the buttons lined up with this one, so a row shares one size. Mouse
 * events move the state between normal, hover and pressed; a left release inside posts a click to
 * the parent.
 */
#include "skin/SkinButton.h"

#include "platform/StringTable.h"
#include "platform/ui/ColorConvert.h"
#include "skin/GdiDraw.h"
#include "skin/OffscreenImage.h"
#include "skin/SkinPalette.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <unordered_map>

namespace {

const std::unordered_map<int, int>& captionTable()
{
    // Ids missing from this table and from the switch get no caption source.
    static const std::unordered_map<int, int> table = {
        {173, 246},  {176, 250},  {141, 214},  {168, 240},  {132, 201},  {169, 241},   {177, 251},
        {134, 205},  {183, 257},  {164, 236},  {137, 208},  {147, 219},  {178, 253},   {145, 217},
        {136, 207},  {135, 206},  {139, 211},  {171, 243},  {186, 306},  {170, 242},   {133, 204},
        {175, 249},  {146, 218},  {179, 254},  {148, 220},  {182, 256},  {138, 209},   {131, 200},
        {143, 216},  {142, 215},  {174, 247},  {158, 230},  {160, 232},  {161, 233},   {162, 234},
        {163, 235},  {150, 222},  {151, 223},  {152, 224},  {154, 226},  {155, 227},   {156, 228},
        {159, 231},  {1000, 259}, {149, 221},  {153, 225},  {157, 229},  {1021, 1016}, {1191, 166},
        {1190, 133}, {1164, 216}, {1168, 105}, {1174, 106}, {1162, 204}, {1175, 256},  {1176, 209},
        {1177, 252}, {1178, 108}, {1179, 107}, {1180, 200}, {1188, 109}, {1187, 140},
    };
    return table;
}

bool isKnobOrUnit(int id)
{
    return id == 184 || id == 165;
}

constexpr UINT kCaptionFlags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

// Whether two buttons stand in one row (the same top and height) or one column (the same left and
// width).
bool lineUp(const QRect& a, const QRect& b)
{
    // Two buttons with top 10 and height 20 line up however far apart they are horizontally.
    return (a.top() == b.top() && a.height() == b.height()) ||
           (a.left() == b.left() && a.width() == b.width());
}

}  // namespace

SkinCaptionSource SkinButtonCaptionSource(int id, int captionMode, bool toggled)
{
    SkinCaptionSource source;
    // A textIndex caption comes from SetText; a stringId caption comes from the string table.
    // Where toggled picks between two strings, the button shows the other caption in its other
    // state.
    switch (id) {
        case 185:
            source.textIndex = 0;
            break;
        case 184:
            source.textIndex = 20;
            break;
        case 172:
            source.stringId = toggled ? 244 : 245;
            break;
        case 140:
            source.stringId = toggled ? 258 : 212;
            break;
        case 166:
            source.stringId = toggled ? 147 : 150;
            break;
        case 167:
            source.stringId = toggled ? 252 : 239;
            break;
        default:
            if (auto it = captionTable().find(id); it != captionTable().end())
                source.stringId = it->second;
            break;
    }
    // Only these three ids depend on the caption mode.
    if (id != 144 && id != 180 && id != 181)
        return source;
    int byMode = -1;  // -1: the mode leaves the caption alone
    switch (captionMode) {
        case MBT_OK:
            byMode = id == 181 ? 242 : 0;
            break;
        case MBT_YESNO:
            byMode = id == 144 ? 0 : id == 180 ? 1056 : 1057;
            break;
        case MBT_OKCANCEL:
            byMode = id == 144 ? 0 : id == 180 ? 242 : 204;
            break;
        case MBT_FORMAT:
            byMode = id == 144 ? 213 : id == 180 ? 248 : 204;
            break;
        case MBT_SDCHECK:
            byMode = id == 144 ? 210 : id == 180 ? 255 : 204;
            break;
        default:
            break;
    }
    // A mode that sets byMode replaces whatever the id's switch chose.
    if (byMode >= 0)
        source = SkinCaptionSource{byMode, -1};
    return source;
}

SkinFontChoice SkinButtonFont(int id)
{
    if (id == 184)
        return {25, 100};
    if (id == 1162 || id == 1174)
        return {24, 400};
    return {15, 400};
}

SkinButtonColors SkinButtonFaceColors(int id, int state)
{
    // The knob and the unit keep the back colour and change only their text colour: accent when
    // normal, red when hovered or pressed. Other buttons change their fill by state and keep
    // accent text.
    if (isKnobOrUnit(id))
        return {g_ColorBack, state == SBS_NORMAL ? g_ColorAccent : g_ColorRed};
    const COLORREF fill = state == SBS_HOVER     ? g_ColorHover
                          : state == SBS_PRESSED ? g_ColorPressed
                                                 : g_ColorFace;
    return {fill, g_ColorAccent};
}

SkinGlyphs SkinButtonGlyphs(int id, const RECT& rc, bool playing)
{
    const int L = rc.left;
    const int R = rc.right;
    // Y is half the height measured from zero, not from rc.top, so glyphs assume a rectangle that
    // starts at the top. For a height of 24: Y = 12, S = 6, gt = 6 and gb = 18.
    const int Y = (rc.bottom - rc.top) / 2;
    const int S = (rc.bottom - rc.top - 6) / 3;
    const int gt = Y - S;
    const int gb = Y + S;
    const auto bar = [&](int x1, int x2) {
        // The outline's right edge is one pixel left of the fill's right edge.
        return SkinGlyphBar{RECT{x1, gt, x2, gb}, RECT{x1, gt, x2 - 1, gb}};
    };
    SkinGlyphs g;
    switch (id) {
        // With L = 0 and S = 6, this id gets a bar over x 3 to 6 and a left-pointing triangle
        // through (12,6), (6,12) and (12,18).
        case 173:
            g.bars.push_back(bar(L + 3, L + 6));
            g.triangles.push_back({{L + 6 + S, gt}, {L + 6, Y}, {L + 6 + S, gb}});
            break;
        case 176:
            g.triangles.push_back({{L + S + 3, gt}, {L + 3, Y}, {L + S + 3, gb}});
            g.triangles.push_back({{L + 2 * S + 2, gt}, {L + S + 2, Y}, {L + 2 * S + 2, gb}});
            break;
        case 172:
            // The toggled state draws two bars; otherwise a right-pointing triangle.
            if (playing) {
                g.bars.push_back(bar(L + 3, L + 6));
                g.bars.push_back(bar(L + 9, L + 12));
            } else {
                g.triangles.push_back({{L + 3, gt}, {L + 3 + S, Y}, {L + 3, gb}});
            }
            break;
        case 141:
            g.triangles.push_back({{R - S - 5, gt}, {R - 5, Y}, {R - S - 5, gb}});
            g.triangles.push_back({{R - 2 * S - 4, gt}, {R - S - 4, Y}, {R - 2 * S - 4, gb}});
            break;
        case 168:
            g.triangles.push_back({{R - S - 7, gt}, {R - 7, Y}, {R - S - 7, gb}});
            g.bars.push_back(bar(R - S, R - S + 3));
            break;
        default:
            break;
    }
    return g;
}

RECT SkinButtonTextRect(int id, const RECT& face, bool playing, const QFont& font, const QString& caption)
{
    // Flags 0 apply the prefix rule, so the advance is measured on the characters that are
    // actually shown.
    return SkinButtonTextRect(id, face, playing,
                              QFontMetricsF(font).horizontalAdvance(DrawTextShownText(caption, 0)));
}

RECT SkinButtonTextRect(int id, const RECT& face, bool playing, qreal width)
{
    // Inside the outline, with a margin on each side so that a caption never touches it.
    const int side = 1 + kSkinCaptionMargin;
    // The knob and the unit use the whole face. Other buttons are inset by 1 + kSkinCaptionMargin
    // at the sides and by 1 at the top and bottom.
    const RECT rc =
        isKnobOrUnit(id) ? face : RECT{face.left + side, face.top + 1, face.right - side, face.bottom - 1};
    const SkinGlyphs glyphs = SkinButtonGlyphs(id, face, playing);
    // The span starts inverted, so with no glyphs glyphLeft > glyphRight and rc is returned
    // unchanged.
    int glyphLeft = rc.right;
    int glyphRight = rc.left;
    const auto span = [&](int x) {
        glyphLeft = std::min(glyphLeft, x);
        glyphRight = std::max(glyphRight, x);
    };
    for (const std::vector<POINT>& tri : glyphs.triangles)
        for (const POINT& pt : tri)
            span(pt.x);
    for (const SkinGlyphBar& bar : glyphs.bars) {
        span(bar.fill.left);
        span(bar.fill.right);
    }
    if (glyphLeft > glyphRight)
        return rc;
    // The caption stays centred on the button while it clears the glyphs; a longer one is centred in
    // the room beside them.
    const qreal middle = (rc.left + rc.right) / 2.0;
    // The glyphs count as being on the side whose edge they lie nearer to.
    const bool glyphsLeft = glyphLeft - rc.left < rc.right - glyphRight;
    const int gap = 4;
    // With rc over x 0 to 100 and glyphs over 3 to 15 on the left: a width of 60 starts at 20 ≥ 19
    // and stays centred in rc; a width of 70 would start at 15, so the box becomes 19 to 100.
    if (glyphsLeft ? middle - width / 2 >= glyphRight + gap : middle + width / 2 <= glyphLeft - gap)
        return rc;
    return glyphsLeft ? RECT{glyphRight + gap, rc.top, rc.right, rc.bottom}
                      : RECT{rc.left, rc.top, glyphLeft - gap, rc.bottom};
}

std::vector<POINT> SkinKnobTriangle(const RECT& rc)
{
    // The triangle points right, centred on half the height from zero: a height of 20 gives
    // (left,5), (right,10) and (left,15).
    const int h = rc.bottom - rc.top;
    const int m = h / 2;
    const int q = h / 4;
    return {{rc.left, m - q}, {rc.right, m}, {rc.left, m + q}};
}

CSkinButton::CSkinButton(QWidget* parent, int id) : CWnd(parent)
{
    SetDlgCtrlID(id);
    // Filling kTextCount empty slots lets SetText assign by index and value() read any slot.
    for (int i = 0; i < kTextCount; ++i)
        m_texts << QString();
    setMouseTracking(true);
    // paintEvent covers every pixel with the copied image, so Qt need not clear the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CSkinButton::SetText(int index, const QString& text)
{
    // The range check guards the fixed table of 100 captions; a bad index changes nothing.
    if (index < 0 || index >= m_texts.size())
        return;
    m_texts[index] = text;
    update();
}

QString CSkinButton::CaptionText() const
{
    return captionIn(m_bToggled);
}

QString CSkinButton::captionIn(bool toggled) const
{
    // textIndex takes precedence over stringId; a stringId of 0 or less gives an empty caption.
    const SkinCaptionSource source = SkinButtonCaptionSource(GetDlgCtrlID(), m_nCaptionMode, toggled);
    if (source.textIndex >= 0)
        return m_texts.value(source.textIndex);
    if (source.stringId > 0)
        return loadString(UINT(source.stringId));
    return QString();
}

int CSkinButton::CaptionWidth(int pixelSize) const
{
    const int id = GetDlgCtrlID();
    const SkinFontChoice choice = SkinButtonFont(id);
    QFont font = CreateSkinFont(choice.height, choice.weight, g_UiFaceName);
    // pixelSize can only shrink the button's own font, never enlarge it.
    if (pixelSize > 0 && pixelSize < font.pixelSize())
        font.setPixelSize(pixelSize);
    const int h = height();
    int needed = 0;
    // The width fits the wider of the two captions, so toggling never pushes a caption out.
    for (bool toggled : {false, true}) {
        const QString caption = captionIn(toggled);
        if (caption.isEmpty())
            continue;
        // From the caption's advance up to where it clears the glyphs and the outline.
        const qreal advance = QFontMetricsF(font).horizontalAdvance(DrawTextShownText(caption, 0));
        const TextBoxFit fit(font, caption, kCaptionFlags);
        int w = int(advance);
        // The text box depends on the face width through the right-hand glyphs and the inset, so
        // the width grows one pixel at a time from the bare advance until the text fits, up to
        // 4096.
        while (w < 4096 && !fit.fits(SkinButtonTextRect(id, RECT{0, 0, w, h}, toggled, advance)))
            ++w;
        needed = std::max(needed, w);
    }
    return needed;
}

int CSkinButton::wholeCaptionSize() const
{
    const int id = GetDlgCtrlID();
    const SkinFontChoice choice = SkinButtonFont(id);
    // The key holds everything the result is computed from here except the id, so the search runs
    // again only when the face name, size or either caption changes.
    const QString key = QStringList{g_UiFaceName, QString::number(width()), QString::number(height()),
                                    captionIn(false), captionIn(true)}
                            .join('\n');
    if (key == m_wholeSizeKey)
        return m_wholeSize;
    const QFont font = CreateSkinFont(choice.height, choice.weight, g_UiFaceName);
    const RECT rc{0, 0, width(), height()};
    int size = -1;
    for (bool toggled : {false, true}) {
        const QString caption = captionIn(toggled);
        if (caption.isEmpty())
            continue;
        // FittedTextSize gives 0 when a caption does not fit even at the smallest size.
        const int fitted = FittedTextSize(font, caption, SkinButtonTextRect(id, rc, toggled, font, caption),
                                          kCaptionFlags, SmallestFontFor(font.pixelSize()));
        // Taking the minimum makes both captions fit at the result: 14 and 12 give 12, and one 0
        // gives 0. With no caption at all the result stays -1.
        size = size < 0 ? fitted : std::min(size, fitted);
    }
    m_wholeSizeKey = key;
    m_wholeSize = size;
    return size;
}

int CSkinButton::rowCaptionSize() const
{
    const QWidget* parent = parentWidget();
    // A result of 0 gives DrawFittedText no shared size to start from.
    if (!parent || isKnobOrUnit(GetDlgCtrlID()))
        return 0;
    // Buttons in a font of their own (a bigger one) keep their own size.
    const SkinFontChoice font = SkinButtonFont(GetDlgCtrlID());
    std::vector<const CSkinButton*> siblings;
    for (const QObject* child : parent->children()) {
        // Candidates are visible buttons of the same font choice that are neither the knob nor the
        // unit; this button is among them and is skipped below.
        const auto* b = dynamic_cast<const CSkinButton*>(child);
        if (b && !b->isHidden() && !isKnobOrUnit(b->GetDlgCtrlID()) &&
            SkinButtonFont(b->GetDlgCtrlID()) == font)
            siblings.push_back(b);
    }
    // The buttons lined up with this one, and those lined up with them in turn.
    std::vector<const CSkinButton*> row{this};
    // row grows while it is scanned, so the grouping is transitive: if A shares a row with B and B
    // a column with C, C joins A's group. A matched sibling is set to null so it is added only
    // once.
    for (size_t i = 0; i < row.size(); ++i) {
        for (const CSkinButton*& b : siblings) {
            if (b && b != this && lineUp(row[i]->geometry(), b->geometry())) {
                row.push_back(b);
                b = nullptr;
            }
        }
    }
    int size = 0;
    for (const CSkinButton* b : row) {
        // A caption that does not fit whole even at the smallest size does not set the row's.
        const int own = b->wholeCaptionSize();
        // Both -1 (no caption) and 0 (no whole fit) are skipped; if every button is skipped the
        // result is 0.
        if (own > 0)
            size = size == 0 ? own : std::min(size, own);
    }
    return size;
}

void CSkinButton::SetToggled(bool toggled)
{
    if (m_bToggled == toggled)
        return;
    m_bToggled = toggled;
    update();
}

void CSkinButton::setState(int state)
{
    if (m_nState == state)
        return;
    m_nState = state;
    update();
}

void CSkinButton::enterEvent(QEnterEvent*)
{
    // Entering moves to hover only from normal, so a button still held down stays pressed.
    if (m_nState == SBS_NORMAL)
        setState(SBS_HOVER);
}

void CSkinButton::leaveEvent(QEvent*)
{
    setState(SBS_NORMAL);
}

void CSkinButton::mouseMoveEvent(QMouseEvent* e)
{
    // Restores hover after a release outside has set the state to normal while the cursor is over
    // the button again.
    if (m_nState == SBS_NORMAL && e->buttons() == Qt::NoButton)
        setState(SBS_HOVER);
}

void CSkinButton::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    setState(SBS_PRESSED);
}

void CSkinButton::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_rcClient = GetClientRect();
    const QPoint p = e->position().toPoint();
    // The right and bottom edges count as inside.
    const bool outside = p.x() < m_rcClient.left || p.x() > m_rcClient.right || p.y() < m_rcClient.top ||
                         p.y() > m_rcClient.bottom;
    if (outside) {
        setState(SBS_NORMAL);
        return;
    }
    // The click is posted, so the parent handles it after this handler returns; the cursor is
    // still over the button, hence hover.
    PostMessage(parentWidget(), WM_USER, SN_BUTTON_CLICK, LPARAM(GetDlgCtrlID()));
    setState(SBS_HOVER);
}

void CSkinButton::moveEvent(QMoveEvent*)
{
    update();
}

void CSkinButton::drawFace(OffscreenImage& dc)
{
    const int id = GetDlgCtrlID();
    m_rcClient = GetClientRect();
    const RECT rc = m_rcClient;
    const SkinButtonColors colors = SkinButtonFaceColors(id, m_nState);
    const SkinFontChoice fontChoice = SkinButtonFont(id);

    QPainter& p = dc.painter();
    FillSolidRect(p, rc, colors.fill);
    p.setFont(CreateSkinFont(fontChoice.height, fontChoice.weight, g_UiFaceName));
    p.setPen(toQColor(colors.text));
    const QString caption = CaptionText();
    // rowCaptionSize caps the size so the row looks even; when the caption is cut, it becomes the
    // tooltip.
    const bool whole = DrawFittedText(p, caption, SkinButtonTextRect(id, rc, m_bToggled, p.font(), caption),
                                      kCaptionFlags, SmallestFontFor(p.font().pixelSize()), rowCaptionSize());
    setToolTip(whole ? QString() : caption);

    if (id == 165) {
        const COLORREF c = m_nState == SBS_HOVER     ? g_ColorRed
                           : m_nState == SBS_PRESSED ? g_ColorText
                                                     : g_ColorAccent;
        const std::vector<POINT> tri = SkinKnobTriangle(rc);
        GdiPolygon(dc.painter(), tri.data(), int(tri.size()), c, c);
        // pixels() ends the painter, so the next dc.painter() call begins a new one without this
        // font or pen. The calls after this one pass explicit colours.
        m_graphics.DrawPolygon(dc.pixels(), tri.data(), int(tri.size()), c);
    }
    if (!isKnobOrUnit(id))
        m_graphics.DrawRectOutline(dc.pixels(), rc.left, rc.top, rc.right - 1, rc.bottom - 1, g_ColorText);

    const SkinGlyphs glyphs = SkinButtonGlyphs(id, rc, m_bToggled);
    for (const std::vector<POINT>& tri : glyphs.triangles) {
        GdiPolygon(dc.painter(), tri.data(), int(tri.size()), g_ColorAccent, g_ColorAccent);
        m_graphics.DrawPolygon(dc.pixels(), tri.data(), int(tri.size()), g_ColorGrey);
    }
    for (const SkinGlyphBar& bar : glyphs.bars) {
        GdiRectangle(dc.painter(), bar.fill, g_ColorAccent, g_ColorAccent);
        m_graphics.DrawRectOutline(dc.pixels(), bar.outline.left, bar.outline.top, bar.outline.right,
                                   bar.outline.bottom, g_ColorGrey);
    }
}

QImage CSkinButton::Render()
{
    // A ratio of 1 gives one image pixel per widget pixel, whatever the screen's ratio is.
    OffscreenImage dc(width(), height(), 0, 1);
    drawFace(dc);
    return dc.pixels();
}

void CSkinButton::paintEvent(QPaintEvent*)
{
    // The screen's ratio makes the text draw at the screen's resolution before the copy.
    OffscreenImage dc(width(), height(), 0, devicePixelRatioF());
    drawFace(dc);
    QPainter screen(this);
    dc.copyTo(screen, 0, 0);
}
