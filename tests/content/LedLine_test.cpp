/*
 * Tests LedLine, the editor's model of one LED message line, and the LedStrip painting helpers,
 * over a glyph folder whose widths are chosen per code. LedLineTest writes that folder for each
 * test and loads it in SetUp; lineOf builds a line by setting its codes, column total, length and
 * caret directly, so each edit starts from a known state without going through Edit. Edit cases
 * then check codes, caret, length, column total and bitmap width together, while the strip test
 * paints on a green canvas and reads single pixels.
 */
#include "content/LedLine.h"
#include "content/LedGlyphFolder.h"
#include "content/LedGlyphSet.h"
#include "content/LedMessageRecord.h"
#include "content/LedStrip.h"

#include <gtest/gtest.h>

#include <QtGui/QPainter>

namespace {

// The 27th alphabet code, the one-column blank gap that follows each glyph.
constexpr int kSpacer = 36;
constexpr int kA = 10;     // 4 columns
constexpr int kWide = 2;   // 60 columns
constexpr int kDigit = 5;  // 3 columns, like every other glyph

// Widths by code: the spacer is 1 blank column, A a 4-column diagonal, code 2 is 60 full columns,
// and every other code 3 columns lighting rows 0 and 4.
QByteArray columnsOf(int code)
{
    if (code == kSpacer)
        return QByteArray(1, '\0');
    if (code == kA)
        return QByteArray("\x01\x02\x04\x08", 4);
    if (code == kWide)
        return QByteArray(60, '\x1f');
    return QByteArray(3, '\x11');
}

class LedLineTest : public testing::Test {
protected:
    // The ASSERT stops the test at once when the folder does not load, printing the loader's
    // error.
    void SetUp() override { ASSERT_TRUE(glyphs.LoadGlyphSet(folder.base())) << qPrintable(glyphs.m_error); }

    // A line built from codes with the caret at the given entry.
    LedLine lineOf(const QList<int>& codes, int caret)
    {
        // The fields are set by hand and must agree: m_lineColumns is the sum of the codes' glyph
        // widths and m_lineLength their count.
        LedLine line(&glyphs);
        for (int code : codes) {
            line.m_lineCodes << QString::number(code);
            line.m_lineColumns += glyphs.GlyphWidth(code);
        }
        line.m_lineLength = int(codes.size());
        line.m_caret = caret;
        return line;
    }

    // Each test gets its own temp glyph folder, written in its constructor from columnsOf.
    kcvtest::LedGlyphFolder folder{columnsOf};
    LedGlyphSet glyphs;
};

// n digits, each followed by its spacer: 4 columns a pair.
QList<int> pairs(int n)
{
    // A digit and its spacer take 3 + 1 = 4 columns, so pairs(15) fills 60.
    QList<int> codes;
    for (int i = 0; i < n; ++i)
        codes << kDigit << kSpacer;
    return codes;
}

}  // namespace

// Adding at the end, a glyph that ends exactly at column 64 goes in without a spacer: 60 + 4 = 64.
// In the middle the glyph and its spacer must both fit: A needs 4 + 1 = 65 and is refused, while a
// digit needs 3 + 1 = 64 and fits. Edit reports true for every add, even one that changes nothing.
TEST_F(LedLineTest, EditsKeepTheSpacerRuleAndTheLimit)
{
    struct Case {
        const char* what;
        QList<int> codes;
        int caret;
        LineEditKind kind;
        int code;
        QList<int> after;
        int caretAfter;
        bool changed;
    };
    const QList<int> full60 = pairs(15);
    QList<int> exact64 = full60;
    exact64 << kA;
    // Inserted at entries 2 and 3: the digit and spacer a caret at 2 adds, 64 columns in all.
    QList<int> middle = full60;
    middle.insert(2, kDigit);
    middle.insert(3, kSpacer);
    // 7 columns; adding the 60-column glyph at its end would make 67, so only the missing spacer
    // goes in, giving 8.
    const QList<int> glyphWithoutSpacer = {kDigit, kSpacer, kDigit};
    const std::vector<Case> cases = {
        {"A on an empty line", {}, 0, LE_ADD, kA, {kA, kSpacer}, 2, true},
        {"glyph ending exactly at 64 keeps no spacer", full60, 30, LE_ADD, kA, exact64, 31, true},
        {"nothing more after 64 columns", exact64, 31, LE_ADD, kDigit, exact64, 31, true},
        {"exactly 64 refused in the middle", full60, 2, LE_ADD, kA, full60, 2, true},
        {"63 in the middle fits with its spacer", full60, 2, LE_ADD, kDigit, middle, 4, true},
        {"a refused glyph still adds a missing spacer",
         glyphWithoutSpacer,
         3,
         LE_ADD,
         kWide,
         {kDigit, kSpacer, kDigit, kSpacer},
         4,
         true},
        {"code without glyph adds nothing", {}, 0, LE_ADD, 90, {}, 0, true},
        {"Backspace after a spacer takes its glyph too",
         {kA, kSpacer, kDigit, kSpacer},
         4,
         LE_BACKSPACE,
         0,
         {kA, kSpacer},
         2,
         true},
        {"Backspace after a glyph takes it alone",
         {kA, kSpacer, kDigit},
         3,
         LE_BACKSPACE,
         0,
         {kA, kSpacer},
         2,
         true},
        {"Backspace at 0 does nothing", {kA, kSpacer}, 0, LE_BACKSPACE, 0, {kA, kSpacer}, 0, false},
        {"Delete on a glyph takes the next entry too",
         {kA, kSpacer, kDigit, kSpacer},
         0,
         LE_DELETE,
         0,
         {kDigit, kSpacer},
         0,
         true},
        {"Delete on a spacer takes it alone",
         {kA, kSpacer, kDigit, kSpacer},
         1,
         LE_DELETE,
         0,
         {kA, kDigit, kSpacer},
         1,
         true},
        {"Delete on the last glyph", {kA, kSpacer, kDigit}, 2, LE_DELETE, 0, {kA, kSpacer}, 2, true},
        {"Delete at the end does nothing", {kA, kSpacer}, 2, LE_DELETE, 0, {kA, kSpacer}, 2, false},
    };
    for (const Case& c : cases) {
        LedLine line = lineOf(c.codes, c.caret);
        EXPECT_EQ(line.Edit(c.kind, c.code), c.changed) << c.what;
        EXPECT_EQ(line.Codes(), c.after) << c.what;
        EXPECT_EQ(line.m_caret, c.caretAfter) << c.what;
        // A refused edit keeps the old length; a made one must match the new code list.
        EXPECT_EQ(line.m_lineLength, c.changed ? c.after.size() : c.codes.size()) << c.what;
        int columns = 0;
        for (int code : c.after)
            columns += glyphs.GlyphWidth(code);
        EXPECT_EQ(line.m_lineColumns, columns) << c.what;
        // Each column is 10 pixels wide in the line bitmap.
        EXPECT_EQ(line.m_lineBitmapWidth, 10 * columns) << c.what;
        EXPECT_LE(line.m_lineColumns, 64) << c.what;
    }
}

// Typing 15 digits gives 60 columns, A reaches 64 with no spacer after it, and once the line is
// full neither a digit nor a spacer adds anything, with the caret left at the end.
TEST_F(LedLineTest, TypingUntilTheDisplayIsFull)
{
    LedLine line(&glyphs);
    for (int i = 0; i < 15; ++i)
        line.Edit(LE_ADD, kDigit);
    EXPECT_EQ(line.m_lineColumns, 60);
    line.Edit(LE_ADD, kA);
    EXPECT_EQ(line.m_lineColumns, 64);
    EXPECT_EQ(line.Codes().last(), kA);
    const QList<int> full = line.Codes();
    line.Edit(LE_ADD, kDigit);
    line.Edit(LE_ADD, kSpacer);
    EXPECT_EQ(line.Codes(), full);
    EXPECT_EQ(line.m_caret, full.size());
}

// Left and Right step over a glyph and its spacer together, two entries; Left from entry 1 stays
// put, and Right from the second-to-last entry stops at the end.
TEST_F(LedLineTest, CaretMovesAndTheirLimits)
{
    struct Case {
        const char* what;
        QList<int> codes;
        int caret;
        // A pointer to member lets each case name the move to make.
        void (LedLine::*move)();
        int after;
    };
    const QList<int> two = {kA, kSpacer, kDigit, kSpacer};
    const std::vector<Case> cases = {
        {"Left from 2 over a spacer", two, 2, &LedLine::Left, 0},
        {"Left at 1", two, 1, &LedLine::Left, 1},
        {"Left over a glyph", {kA, kSpacer, kDigit}, 3, &LedLine::Left, 2},
        {"Left on a one-entry line", {kA}, 1, &LedLine::Left, 1},
        {"Right by two", two, 0, &LedLine::Right, 2},
        {"Right from the second-to-last stops at the end", two, 3, &LedLine::Right, 4},
        {"Right at the end", two, 4, &LedLine::Right, 4},
        {"Home", two, 3, &LedLine::Home, 0},
        {"End", two, 1, &LedLine::End, 4},
    };
    for (const Case& c : cases) {
        LedLine line = lineOf(c.codes, c.caret);
        (line.*c.move)();
        EXPECT_EQ(line.m_caret, c.after) << c.what;
    }
}

// Pixel ranges: A x 0 to 39, spacer 40 to 49, digit 50 to 79, spacer 80 to 89. Clicks below 40 put
// the caret at 0, from 40 to 79 at 2, from 80 on at the end, and a negative x at the end too.
TEST_F(LedLineTest, ClickMapping)
{
    // A (40 px from the strip's edge), spacer (10 px), digit (30 px), spacer (10 px).
    const QList<int> codes = {kA, kSpacer, kDigit, kSpacer};
    struct Case {
        int x;
        int caret;
    };
    const Case cases[] = {
        {0, 0},  {29, 0},  {39, 0},  // before A's last column: before A
        {40, 2}, {49, 2},            // A's last column, drawn 10 further right, is the spacer's range
        {50, 2}, {79, 2},  {80, 4},  // the digit, then its spacer
        {90, 4}, {500, 4}, {-5, 4},  // past the line, or left of the strip: the end
    };
    for (const Case& c : cases) {
        // The caret starts at 1 each time, a value none of the cases expect.
        LedLine line = lineOf(codes, 1);
        line.ClickAt(c.x);
        EXPECT_EQ(line.m_caret, c.caret) << "x " << c.x;
    }
}

// Code 200 has no glyph: the line's 9 columns are 4 + 1 + 3 + 1, and Load puts the caret after all
// 5 entries.
TEST_F(LedLineTest, CodesWithoutGlyphCountNothing)
{
    LedMessageRecord record{};
    record.Clear();
    const BYTE codes[] = {BYTE(kA), BYTE(kSpacer), 200, BYTE(kDigit), BYTE(kSpacer)};
    std::copy(std::begin(codes), std::end(codes), record.glyphCodes);
    record.SetGlyphCount(5);
    record.SetColumnCount(9);
    LedLine line(&glyphs);
    line.Load(record);
    EXPECT_EQ(line.m_caret, 5);
    EXPECT_EQ(line.m_lineColumns, 9);
    EXPECT_EQ(line.ColumnsBeforeCaret(), 9);

    line.Redraw();
    EXPECT_EQ(line.m_lineBitmapWidth, 90);
    // The digit follows the spacer directly: nothing was drawn for code 200.
    EXPECT_EQ(line.m_lineBitmap.pixelColor(55, 5), QColor(Qt::black));

    line.ClickAt(55);  // first pixel column of the digit's range
    // The caret lands before the digit, at entry 3, one past the glyph-less entry 2.
    EXPECT_EQ(line.m_caret, 3);

    line.m_caret = 3;
    // Backspace at 3 takes entry 2, code 200, alone: caret 2, and the column total stays 9.
    EXPECT_TRUE(line.Edit(LE_BACKSPACE));  // code 200 removed, no width to subtract
    EXPECT_EQ(line.Codes(), QList<int>({kA, kSpacer, kDigit, kSpacer}));
    EXPECT_EQ(line.m_caret, 2);
    EXPECT_EQ(line.m_lineColumns, 9);
}

// A and its spacer are 5 columns, so the bitmap is 5 * 10 pixels wide and 5 rows of 10 pixels
// high.
TEST_F(LedLineTest, RenderedLineHasSquaresAndGrid)
{
    LedLine line = lineOf({kA, kSpacer}, 2);
    line.Redraw();
    ASSERT_EQ(line.m_lineBitmapWidth, 50);
    ASSERT_EQ(line.m_lineBitmapHeight, 50);
    const QImage& image = line.m_lineBitmap;
    ASSERT_EQ(image.size(), QSize(50, 50));
    const auto black = [&](int x, int y) { return image.pixelColor(x, y) == QColor(Qt::black); };
    // A's columns are the diagonal 0x01, 0x02, 0x04, 0x08.
    for (int col = 0; col < 5; ++col) {
        for (int row = 0; row < 5; ++row) {
            // A's dot for column col is on row col; column 4 is the spacer and stays blank, and
            // the +1 and +5 checks show a dot fills its cell.
            const bool dot = col < 4 && row == col;
            EXPECT_EQ(black(col * 10 + 5, row * 10 + 5), dot) << col << "," << row;
            EXPECT_EQ(black(col * 10 + 1, row * 10 + 1), dot) << col << "," << row;
        }
    }
    // Pixels on x multiples of 10 at y 35, and on y multiples of 10 at x 45, are grid lines, black
    // even in blank cells.
    for (int x : {0, 10, 20, 30, 40})
        EXPECT_TRUE(black(x, 35)) << x;
    for (int y : {0, 10, 20, 30, 40})
        EXPECT_TRUE(black(45, y)) << y;

    // A line with no codes has bitmap width 0 and a null image.
    LedLine empty(&glyphs);
    empty.Redraw();
    EXPECT_EQ(empty.m_lineBitmapWidth, 0);
    EXPECT_TRUE(empty.m_lineBitmap.isNull());
}

TEST(LedStrip, FieldGridLineAndCaret)
{
    const RECT strip{20, 10, 680, 80};  // 660 x 70
    QImage line(40, 50, QImage::Format_RGB32);
    line.fill(Qt::black);
    // Paints the strip with the line lineWidth pixels wide, then the caret LedCaretOffset places
    // after columnsBeforeCaret columns.
    const auto paint = [&](int columnsBeforeCaret, bool on, int lineWidth) {
        QImage image(700, 100, QImage::Format_RGB32);
        image.fill(Qt::green);
        QPainter p(&image);
        PaintLedStrip(p, strip, line, lineWidth);
        const int a = LedCaretOffset(columnsBeforeCaret);
        // The last argument is 0 when no columns lie before the caret, and the caret's offset
        // otherwise.
        PaintLedCaret(p, strip, LedCaretRect(strip, a), on, columnsBeforeCaret == 0 ? 0 : a);
        return image;
    };
    const QColor white(Qt::white), black(Qt::black), red(255, 0, 0);

    const QImage plain = paint(0, false, 0);
    // The strip's top-left corner is white margin; the grid starts 10 pixels further in, at x 30
    // and y 20.
    EXPECT_EQ(plain.pixelColor(20, 10), white);   // the margin
    EXPECT_EQ(plain.pixelColor(679, 79), white);  // the strip's last pixel
    EXPECT_EQ(plain.pixelColor(19, 10), QColor(Qt::green));
    // 65 vertical lines, from x 30 to 670; the 6 horizontal ones run from y 20 to 70.
    for (int c = 0; c <= 64; ++c)
        EXPECT_EQ(plain.pixelColor(30 + 10 * c, 45), black) << c;
    for (int r = 0; r <= 5; ++r)
        EXPECT_EQ(plain.pixelColor(35, 20 + 10 * r), black) << r;
    EXPECT_EQ(plain.pixelColor(671, 45), white);  // right of the grid
    EXPECT_EQ(plain.pixelColor(35, 71), white);   // below it
    EXPECT_EQ(plain.pixelColor(35, 25), white);   // inside a cell

    const QImage withLine = paint(0, false, 40);
    // The 40-pixel line covers x 30 to 69 from the grid's origin.
    EXPECT_EQ(withLine.pixelColor(35, 25), black);  // the line sits at the grid's origin
    EXPECT_EQ(withLine.pixelColor(75, 25), white);

    // Caret after 3 columns: a = 30, the bar from x 56 to 59, y 20 to 69.
    EXPECT_EQ(LedCaretRect(strip, 30), (RECT{56, 20, 60, 70}));
    const QImage on = paint(3, true, 0);
    EXPECT_EQ(on.pixelColor(56, 25), red);
    EXPECT_EQ(on.pixelColor(59, 69), red);
    EXPECT_EQ(on.pixelColor(60, 25), black);  // the grid line at the column boundary stays
    EXPECT_EQ(on.pixelColor(55, 25), white);
    const QImage off = paint(3, false, 40);
    // With the caret off, the bar's area is painted white even over the line's black pixels, then
    // the horizontal grid lines are drawn again through it.
    EXPECT_EQ(off.pixelColor(57, 25), white);  // over the line's last column
    EXPECT_EQ(off.pixelColor(57, 30), black);  // with the horizontal lines drawn again

    // After all 64 columns the bar stands right of the grid's last line.
    EXPECT_EQ(LedCaretOffset(64), 645);
    EXPECT_EQ(LedCaretOffset(63), 630);
    const QImage full = paint(64, true, 0);
    EXPECT_EQ(full.pixelColor(670, 45), black);
    EXPECT_EQ(full.pixelColor(671, 45), red);
    EXPECT_EQ(full.pixelColor(674, 45), red);
    EXPECT_EQ(full.pixelColor(675, 45), white);
    const QImage fullOff = paint(64, false, 0);
    EXPECT_EQ(fullOff.pixelColor(672, 30), white);  // no lines beyond the grid

    const QImage start = paint(0, true, 0);
    // At the start the bar covers x 26 to 29, leaving the grid line at x 30.
    EXPECT_EQ(start.pixelColor(26, 45), red);
    EXPECT_EQ(start.pixelColor(30, 45), black);
}
