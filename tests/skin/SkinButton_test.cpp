/*
 * Checks the skinned button, both through the free functions that choose caption source, font,
 * face colours and glyph shapes from the control id, mode and state, and through CSkinButton's
 * text table, mouse handling and rendering. Mouse tests host the button in a shown
 * MessageRecorder, so that real events arrive and the WM_USER messages it posts can be read back.
 * Rendering tests either read pixels of the image Render returns or record every text drawn
 * through SetDrawnTextObserver.
 */
#include "skin/SkinButton.h"
#include "skin/GdiDraw.h"
#include "skin/SkinPalette.h"

#include "common/ProgramState.h"
#include "platform/ui/ColorConvert.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QFontMetricsF>
#include <QtTest/QTest>

namespace {

QRgb px(COLORREF c)
{
    // Turns a palette COLORREF into the QRgb form that QImage::pixel returns, so the two can be
    // compared.
    return toQColor(c).rgb();
}

// A shown recorder holding one button at (10, 10), so that real mouse events reach it.
struct ButtonFixture {
    kcvtest::MessageRecorder parent;
    CSkinButton* button;

    explicit ButtonFixture(int id, QSize size = QSize(40, 20))
    {
        parent.resize(200, 100);
        // Created with the recorder as its Qt parent, the button is freed with the fixture.
        button = new CSkinButton(&parent, id);
        button->setGeometry(QRect(QPoint(10, 10), size));
        parent.show();
        // Waiting for the window to be exposed lets the QTest mouse events reach a mapped window.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }
    QList<kcvtest::RecordedMessage> posted()
    {
        // Posted messages are only delivered once events are processed, so this must run before
        // the recorder is read.
        QCoreApplication::processEvents();
        return parent.withCode(WM_USER);
    }
};

}  // namespace

TEST(SkinButtonCaption, ByIdModeAndProgramFlags)
{
    struct Case {
        int id, mode;
        BOOL playing, motion;
        int listMap, led;
        // The second member matches the index of the button's own text that SetText uses in the
        // next test: 184 reads entry 20, 185 entry 0.
        SkinCaptionSource expected;
    };
    const Case cases[] = {
        {173, -1, FALSE, FALSE, 1, 0, {246, -1}},
        {1000, -1, FALSE, FALSE, 1, 0, {259, -1}},
        {172, -1, TRUE, FALSE, 1, 0, {244, -1}},
        {172, -1, FALSE, FALSE, 1, 0, {245, -1}},
        {140, -1, FALSE, TRUE, 1, 0, {258, -1}},
        {140, -1, FALSE, FALSE, 1, 0, {212, -1}},
        {166, -1, FALSE, FALSE, 1, 0, {147, -1}},
        {166, -1, FALSE, FALSE, 0, 0, {150, -1}},
        {167, -1, FALSE, FALSE, 1, 2, {252, -1}},
        {167, -1, FALSE, FALSE, 1, 0, {239, -1}},
        {185, -1, FALSE, FALSE, 1, 0, {0, 0}},
        {184, -1, FALSE, FALSE, 1, 0, {0, 20}},
        {999, -1, FALSE, FALSE, 1, 0, {0, -1}},
        // Message-box buttons by caption mode.
        {181, MBT_OK, FALSE, FALSE, 1, 0, {242, -1}},
        {180, MBT_OK, FALSE, FALSE, 1, 0, {0, -1}},
        {180, MBT_YESNO, FALSE, FALSE, 1, 0, {1056, -1}},
        {181, MBT_YESNO, FALSE, FALSE, 1, 0, {1057, -1}},
        {180, MBT_OKCANCEL, FALSE, FALSE, 1, 0, {242, -1}},
        {181, MBT_OKCANCEL, FALSE, FALSE, 1, 0, {204, -1}},
        {144, MBT_OKCANCEL, FALSE, FALSE, 1, 0, {0, -1}},
        {144, MBT_FORMAT, FALSE, FALSE, 1, 0, {213, -1}},
        {180, MBT_FORMAT, FALSE, FALSE, 1, 0, {248, -1}},
        {144, MBT_SDCHECK, FALSE, FALSE, 1, 0, {210, -1}},
        {180, MBT_SDCHECK, FALSE, FALSE, 1, 0, {255, -1}},
        {181, MBT_SDCHECK, FALSE, FALSE, 1, 0, {204, -1}},
        {181, MBT_NOBUTTONS, FALSE, FALSE, 1, 0, {0, -1}},
        {181, 7, FALSE, FALSE, 1, 0, {0, -1}},
        {170, MBT_OK, FALSE, FALSE, 1, 0, {242, -1}},  // the mode only concerns 144, 180 and 181
    };
    // For example, 172 with playing TRUE is toggled and expects 244, and with FALSE expects 245,
    // while 166 with listMap 0 is not toggled and expects 150.
    for (const Case& c : cases) {
        // The owner switches each two-caption button from the state it stands for.
        const bool toggled = c.id == 172   ? c.playing != FALSE
                             : c.id == 140 ? c.motion != FALSE
                             : c.id == 166 ? c.listMap != 0
                             : c.id == 167 ? c.led != 0
                                           : false;
        // The function sees only the id, the mode and the toggled flag, so the program flags are
        // reduced to that flag above.
        EXPECT_EQ(SkinButtonCaptionSource(c.id, c.mode, toggled), c.expected)
            << "id " << c.id << " mode " << c.mode;
    }
}

TEST(SkinButtonCaption, OwnTextsAreSetWithinTheTableOnly)
{
    CSkinButton unit(nullptr, 184);
    unit.SetText(20, "km/h");
    EXPECT_EQ(unit.CaptionText(), "km/h");
    // -1, 100 and 1000 all lie outside the table: its size stays kTextCount and the caption set
    // earlier remains.
    for (int bad : {-1, 100, 1000}) {
        unit.SetText(bad, "x");  // ignored, never out of bounds
        EXPECT_EQ(unit.m_texts.size(), CSkinButton::kTextCount);
    }
    EXPECT_EQ(unit.CaptionText(), "km/h");
    CSkinButton other(nullptr, 185);
    other.SetText(0, "first");
    EXPECT_EQ(other.CaptionText(), "first");
}

TEST(SkinButtonFace, FontsAndColoursByIdAndState)
{
    // The first member is the font height, as read back through .height further down.
    EXPECT_EQ(SkinButtonFont(184), (SkinFontChoice{25, 100}));
    EXPECT_EQ(SkinButtonFont(1174), (SkinFontChoice{24, 400}));
    EXPECT_EQ(SkinButtonFont(1162), (SkinFontChoice{24, 400}));
    EXPECT_EQ(SkinButtonFont(170), (SkinFontChoice{15, 400}));
    EXPECT_EQ(SkinButtonFaceColors(184, SBS_HOVER).text, g_ColorRed);
    EXPECT_EQ(SkinButtonFaceColors(165, SBS_NORMAL).text, g_ColorAccent);
    EXPECT_EQ(SkinButtonFaceColors(170, SBS_PRESSED).text, g_ColorAccent);
}

TEST(SkinButtonFace, GlyphGeometry)
{
    // Client 40 x 24: Y = 12, S = (24 - 6) / 3 = 6, glyph rows 6 to 18.
    const RECT rc{0, 0, 40, 24};
    using Tri = std::vector<POINT>;
    const auto barsOf = [](const SkinGlyphs& g) {
        std::vector<std::pair<RECT, RECT>> out;
        for (const auto& b : g.bars)
            out.push_back({b.fill, b.outline});
        return out;
    };
    SkinGlyphs g = SkinButtonGlyphs(173, rc, false);
    // The triangle is S = 6 wide, from x 6 to 12, with its tip at mid-height Y = 12; the bar left
    // of it fills x 3 to 6.
    EXPECT_EQ(g.triangles, (std::vector<Tri>{{{12, 6}, {6, 12}, {12, 18}}}));
    EXPECT_EQ(barsOf(g), (std::vector<std::pair<RECT, RECT>>{{{3, 6, 6, 18}, {3, 6, 5, 18}}}));
    g = SkinButtonGlyphs(176, rc, false);
    // The two triangles of 176 are the same shape, five pixels apart.
    EXPECT_EQ(g.triangles, (std::vector<Tri>{{{9, 6}, {3, 12}, {9, 18}}, {{14, 6}, {8, 12}, {14, 18}}}));
    g = SkinButtonGlyphs(172, rc, false);
    EXPECT_EQ(g.triangles, (std::vector<Tri>{{{3, 6}, {9, 12}, {3, 18}}}));
    EXPECT_TRUE(g.bars.empty());
    // Toggled, 172 swaps its triangle for two bars six pixels apart.
    g = SkinButtonGlyphs(172, rc, true);
    EXPECT_TRUE(g.triangles.empty());
    EXPECT_EQ(barsOf(g), (std::vector<std::pair<RECT, RECT>>{{{3, 6, 6, 18}, {3, 6, 5, 18}},
                                                             {{9, 6, 12, 18}, {9, 6, 11, 18}}}));
    g = SkinButtonGlyphs(141, rc, false);
    // 141 mirrors 176 against the right side, with its tips pointing right.
    EXPECT_EQ(g.triangles, (std::vector<Tri>{{{29, 6}, {35, 12}, {29, 18}}, {{24, 6}, {30, 12}, {24, 18}}}));
    g = SkinButtonGlyphs(168, rc, false);
    EXPECT_EQ(g.triangles, (std::vector<Tri>{{{27, 6}, {33, 12}, {27, 18}}}));
    EXPECT_EQ(barsOf(g), (std::vector<std::pair<RECT, RECT>>{{{34, 6, 37, 18}, {34, 6, 36, 18}}}));
    EXPECT_TRUE(SkinButtonGlyphs(170, rc, false).triangles.empty());
    // On a 12 x 40 knob the triangle spans the full width and the middle half of the height, rows
    // 10 to 30, with its tip at (12, 20).
    EXPECT_EQ(SkinKnobTriangle(RECT{0, 0, 12, 40}), (Tri{{0, 10}, {12, 20}, {0, 30}}));
}

TEST(SkinButtonMouse, ReleaseInsideOrOnTheEdgeClicksAndOutsideDoesNot)
{
    struct Case {
        QPoint release;
        bool clicks;
    };
    // The button is 40 x 20: x 40 and y 20 are the right and bottom edges, counted as inside.
    const Case cases[] = {{{5, 5}, true},   {{40, 20}, true}, {{40, 0}, true},  {{0, 20}, true},
                          {{41, 5}, false}, {{5, 21}, false}, {{-1, 5}, false}, {{5, -1}, false}};
    for (const Case& c : cases) {
        ButtonFixture f(170);
        // Every case presses at (5, 5) inside the button, so only where the release happens
        // decides the result.
        QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(f.button->m_nState, SBS_PRESSED);
        QTest::mouseRelease(f.button, Qt::LeftButton, {}, c.release);
        const auto posted = f.posted();
        if (c.clicks) {
            ASSERT_EQ(posted.size(), 1) << c.release.x() << "," << c.release.y();
            // Exactly one click notification, carrying the button id 170, is posted to the parent.
            EXPECT_EQ(posted[0], (kcvtest::RecordedMessage{WM_USER, SN_BUTTON_CLICK, 170}));
            // After a click the cursor is still over the button, so it shows hover; a release
            // outside returns it to normal.
            EXPECT_EQ(f.button->m_nState, SBS_HOVER);
        } else {
            EXPECT_TRUE(posted.isEmpty()) << c.release.x() << "," << c.release.y();
            EXPECT_EQ(f.button->m_nState, SBS_NORMAL);
        }
    }
}

TEST(SkinButtonMouse, DragOffAndReleaseReportsNothing)
{
    ButtonFixture f(133);
    QTest::mouseMove(f.button, QPoint(5, 5));
    QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(f.button, QPoint(90, 50));
    // Dragging off while the button is held keeps it pressed instead of dropping the state.
    EXPECT_EQ(f.button->m_nState, SBS_PRESSED);
    QTest::mouseRelease(f.button, Qt::LeftButton, {}, QPoint(90, 50));
    EXPECT_TRUE(f.posted().isEmpty());
    EXPECT_EQ(f.button->m_nState, SBS_NORMAL);
    // A right-button click reports nothing at all.
    QTest::mouseClick(f.button, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(f.posted().isEmpty());
}

TEST(SkinButtonFace, FillsAndFramePerState)
{
    struct Case {
        int id, state;
        COLORREF fill;
        bool framed;
    };
    // 999 is framed and filled by state, while 184 is drawn flat in the back colour with no frame
    // in any state.
    const Case cases[] = {
        {999, SBS_NORMAL, g_ColorFace, true},     {999, SBS_HOVER, g_ColorHover, true},
        {999, SBS_PRESSED, g_ColorPressed, true}, {184, SBS_NORMAL, g_ColorBack, false},
        {184, SBS_PRESSED, g_ColorBack, false},
    };
    for (const Case& c : cases) {
        CSkinButton b(nullptr, c.id);
        b.resize(40, 24);
        b.m_nState = c.state;
        const QImage img = b.Render();
        EXPECT_EQ(img.pixel(2, 2), px(c.fill)) << c.id << " state " << c.state;
        // On a 40 x 24 button the corners and the middle of the bottom edge lie on the frame, and
        // on a flat button they show the fill instead.
        EXPECT_EQ(img.pixel(0, 0), px(c.framed ? g_ColorText : c.fill));
        EXPECT_EQ(img.pixel(39, 23), px(c.framed ? g_ColorText : c.fill));
        EXPECT_EQ(img.pixel(20, 23), px(c.framed ? g_ColorText : c.fill));
    }
}

TEST(SkinButtonFace, PlayButtonShowsBarsWhilePlayingAndATriangleOtherwise)
{
    CSkinButton play(nullptr, 172);
    play.resize(60, 24);
    // (7, 12) lies between the two pause bars but inside the play triangle.
    play.SetToggled(true);
    QImage img = play.Render();
    EXPECT_EQ(img.pixel(4, 12), px(g_ColorAccent));
    EXPECT_EQ(img.pixel(7, 12), px(g_ColorFace));
    EXPECT_EQ(img.pixel(3, 12), px(g_ColorGrey));  // bar outline
    play.SetToggled(false);
    img = play.Render();
    EXPECT_EQ(img.pixel(7, 12), px(g_ColorAccent));
}

// Buttons lined up in a row, or in a column with one of them, draw their whole captions at one size:
// the size the longest needs. A caption too long even at the smallest size is shortened with "…" and
// sets no size for the others; a button not lined up with them keeps its own. Every caption keeps
// two pixels clear of its outline on either side.
TEST(SkinButtonFace, ButtonsLinedUpDrawTheirCaptionsAtOneSize)
{
    const QFont font = CreateSkinFont(SkinButtonFont(185).height, 400, g_UiFaceName);
    // natural is the pixel size a 185 button's font has before any shrinking.
    const int natural = font.pixelSize();
    // A little too narrow for the longest caption at its own size.
    const int w = int(QFontMetricsF(font).horizontalAdvance("Formatting") * 0.9) + 6;
    QWidget parent;
    parent.resize(6 * w, 200);
    const struct {
        QRect place;
        QString caption;
        bool inTheRow;
    } buttons[] = {
        {{0, 0, w, 24}, "OK", true},
        {{w + 8, 0, w, 24}, "Cancel", true},
        {{2 * w + 16, 0, w, 24}, "Formatting", true},
        {{3 * w + 24, 0, w, 24}, "A caption far too long for any button", true},
        {{0, 60, w, 24}, "Play", true},  // in a column with the first
        {{w, 120, 2 * w, 30}, "Stop", false},
    };
    std::vector<CSkinButton*> made;
    for (const auto& b : buttons) {
        auto* button = new CSkinButton(&parent, 185);
        button->setGeometry(b.place);
        button->SetText(0, b.caption);
        made.push_back(button);
    }
    QList<DrawnText> drawn;
    // The previous observer is kept and restored once rendering ends, so that later tests draw as
    // usual.
    const DrawnTextObserver before = SetDrawnTextObserver([&](const DrawnText& t) { drawn << t; });
    for (CSkinButton* button : made)
        button->Render();
    SetDrawnTextObserver(before);
    // One text is drawn per button in creation order, so drawn[i] belongs to buttons[i].
    ASSERT_EQ(drawn.size(), 6);

    // The size the row settles on is read from "Formatting", the longest caption that can still
    // fit.
    const int row = drawn[2].font.pixelSize();
    EXPECT_LT(row, natural);
    EXPECT_GE(row, SmallestFontFor(natural));
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(buttons[i].caption.toStdString());
        const DrawnText& t = drawn[i];
        EXPECT_EQ(t.elided, i == 3);
        if (t.elided)
            continue;
        EXPECT_EQ(t.text, buttons[i].caption);
        // "Stop" shares neither a row nor a column with the others and keeps its natural size.
        EXPECT_EQ(t.font.pixelSize(), buttons[i].inTheRow ? row : natural);
        const QFontMetricsF metrics(t.font);
        const QRectF laid = metrics.boundingRect(QRectF(t.box), t.flags, t.text);
        const QRectF ink = metrics.tightBoundingRect(t.text);
        // The laid-out box's left plus the ink's own offset gives the ink's left edge, which must
        // be at least 3 (the outline plus two clear pixels), allowing half a pixel.
        EXPECT_GE(laid.left() + ink.left(), 3 - 0.5);
        EXPECT_LE(laid.left() + ink.right(), buttons[i].place.width() - 3 + 0.5);
    }
}
