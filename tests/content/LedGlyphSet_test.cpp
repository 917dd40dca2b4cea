/*
 * Tests the LED glyph loader, the dot-column painter and the whole-file reader against glyph trees
 * built in temp folders. GlyphTree lays files out under plugins/led, addStandardSet fills it with
 * per-folder file counts and one telltale byte per file, and firstByte reads back which file a
 * code landed on. Each test builds its own tree, calls LoadGlyphSet on its base, then checks the
 * return value, IsComplete, m_error and Glyph(code) together.
 */
#include "content/LedGlyphSet.h"
#include "content/FileBlock.h"
#include "content/LedMessageTable.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QImage>

#include <map>
#include <numeric>

namespace {

// A glyph set on disk: per folder the file names, each file one distinct byte so that the code a
// file lands on can be told.
struct GlyphTree {
    // The temp folder lives as long as the tree, so each case's files go away when its GlyphTree
    // leaves scope.
    kcvtest::TempDir dir;
    QString base() const { return dir.path() + "/plugins/led/"; }
    void add(const QString& folder, const QString& name, const QByteArray& bytes) const
    {
        dir.write("plugins/led/" + folder + "/" + name, bytes);
    }
};

// counts overrides a folder's file count by folder name; the "orviablack" entry sets how many
// brand files are written. File i of folder f holds the byte f * 64 + i, so integer files read
// 0.., alphabet 64.. and symbol 128..; brand file b holds two bytes of 200 + b.
void addStandardSet(const GlyphTree& tree, std::map<QString, int> counts = {})
{
    const QString folders[] = {"integer", "alphabet", "symbol", "orviablack"};
    const int standard[] = {10, 27, 40, 9};
    // Only the first three folders get numbered g00, g01... files; the brand folder is written by
    // the loop below.
    for (int f = 0; f < 3; ++f) {
        const int n = counts.count(folders[f]) ? counts[folders[f]] : standard[f];
        for (int i = 0; i < n; ++i)
            tree.add(folders[f], QString::asprintf("g%02d.idf", i), QByteArray(1, char(f * 64 + i)));
    }
    // Brand files take their names from BrandFileNames in order, so a count of 8 leaves out the
    // last name.
    const int brands = counts.count("orviablack") ? counts["orviablack"] : 9;
    for (int b = 0; b < brands; ++b)
        tree.add("orviablack", LedGlyphSet::BrandFileNames[b], QByteArray(2, char(200 + b)));
}

// Gives -1 where Glyph returns null, so a missing code is told apart from a file whose first byte
// is 0.
int firstByte(const LedGlyphSet& set, int code)
{
    const FileBlock* glyph = set.Glyph(code);
    return glyph ? glyph->data[0] : -1;
}

}  // namespace

// Each case starts from the standard set, changes a folder's count or adds files, and expects the
// load result, IsComplete and an empty m_error to agree. The cases show that a folder one file
// short or over is refused, names without an .idf ending (in any case) are skipped, brand names
// must match exactly, and a glyph file needs 1 to 64 bytes.
TEST(LedGlyphSet, CompletenessOfTheFolders)
{
    struct Case {
        const char* what;
        std::map<QString, int> counts;
        std::function<void(const GlyphTree&)> extra;
        // BOOL to match LoadGlyphSet's return; bool(c.loads) converts it for IsComplete and the
        // m_error check.
        BOOL loads;
    };
    const std::vector<Case> cases = {
        {"10, 27, 40, 9 files", {}, nullptr, TRUE},
        {"39 symbols", {{"symbol", 39}}, nullptr, FALSE},
        {"8 brand files", {{"orviablack", 8}}, nullptr, FALSE},
        {"11 digits", {{"integer", 11}}, nullptr, FALSE},
        {"foreign files are ignored",
         {},
         [](const GlyphTree& t) {
             t.add("symbol", "readme.txt", "x");
             t.add("symbol", "old.idf.bak", "x");
             t.add("symbol", "idf", "x");
             // A directory whose name ends in .idf must not count as a glyph file either.
             QDir().mkpath(t.base() + "symbol/folder.idf");
         },
         TRUE},
        {"upper-case extensions count",
         {{"integer", 9}},
         [](const GlyphTree& t) { t.add("integer", "NINE.IDF", "\x1f"); },
         TRUE},
        {"brand name differing in case",
         {{"orviablack", 8}},
         [](const GlyphTree& t) { t.add("orviablack", "Orvia_icon.idf", "\x01"); },
         FALSE},
        {"brand file with a foreign name",
         {{"orviablack", 8}},
         [](const GlyphTree& t) { t.add("orviablack", "logo.idf", "\x01"); },
         FALSE},
        {"empty glyph file",
         {{"alphabet", 26}},
         [](const GlyphTree& t) { t.add("alphabet", "zz.idf", ""); },
         FALSE},
        {"glyph wider than the display",
         {{"alphabet", 26}},
         [](const GlyphTree& t) { t.add("alphabet", "zz.idf", QByteArray(65, '\x1f')); },
         FALSE},
        {"glyph exactly as wide as the display",
         {{"alphabet", 26}},
         [](const GlyphTree& t) { t.add("alphabet", "zz.idf", QByteArray(64, '\x1f')); },
         TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh tree per case, so no case sees another's extra files.
        GlyphTree tree;
        addStandardSet(tree, c.counts);
        if (c.extra)
            c.extra(tree);
        LedGlyphSet set;
        EXPECT_EQ(set.LoadGlyphSet(tree.base()), c.loads);
        EXPECT_EQ(set.IsComplete(), bool(c.loads));
        EXPECT_EQ(set.m_error.isEmpty(), bool(c.loads)) << set.m_error.toStdString();
    }
}

TEST(LedGlyphSet, MissingFolderIsRefused)
{
    GlyphTree tree;
    addStandardSet(tree);
    // With the symbol folder gone, the error text must name that folder.
    QDir(tree.base() + "symbol").removeRecursively();
    LedGlyphSet set;
    EXPECT_FALSE(set.LoadGlyphSet(tree.base()));
    EXPECT_TRUE(set.m_error.contains("symbol")) << set.m_error.toStdString();
    // After a refused load no glyph is served, even code 0, whose integer folder is still there.
    EXPECT_EQ(set.Glyph(0), nullptr);
}

TEST(LedGlyphSet, CodesFollowCaseInsensitiveOrderAndBrandNames)
{
    GlyphTree tree;
    // The alphabet count is 0 so that only the files added below fill it.
    addStandardSet(tree, {{"alphabet", 0}});
    // Byte order would put the upper-case names first; the set takes them in case-folded order,
    // so "ZZ" is the 27th file and becomes the spacer.
    const QStringList names = {"ZZ.idf", "b.idf", "A.idf", "c.IDF"};
    for (int i = 0; i < names.size(); ++i)
        tree.add("alphabet", names[i], QByteArray(1, char(100 + i)));
    // The 23 fillers bring the alphabet to the 27 files it needs: A, b, c, m00 to m22, then ZZ in
    // case-folded order, i.e. codes 10 to 36.
    for (int i = 0; i < 23; ++i)
        tree.add("alphabet", QString::asprintf("m%02d.idf", i), QByteArray(1, char(i)));

    LedGlyphSet set;
    ASSERT_TRUE(set.LoadGlyphSet(tree.base())) << set.m_error.toStdString();
    EXPECT_EQ(firstByte(set, 10), 102);                       // A
    EXPECT_EQ(firstByte(set, 11), 101);                       // b
    EXPECT_EQ(firstByte(set, 12), 103);                       // c
    EXPECT_EQ(firstByte(set, 13), 0);                         // m00
    EXPECT_EQ(firstByte(set, LedGlyphSet::SpacerCode), 100);  // ZZ
    EXPECT_EQ(firstByte(set, 0), 0);
    // Code 37 is the first symbol file, which holds 2 * 64 + 0 = 128.
    EXPECT_EQ(firstByte(set, 37), 128);
    // Brand codes 77 to 85 follow the order of BrandFileNames, not the sorted order of the files.
    for (int b = 0; b < 9; ++b)
        EXPECT_EQ(firstByte(set, 77 + b), 200 + b) << LedGlyphSet::BrandFileNames[b];
    // 86 is one past the last code, and -1 lies below the first; neither has a glyph.
    EXPECT_EQ(set.Glyph(86), nullptr);
    EXPECT_EQ(set.Glyph(-1), nullptr);
}

// Loads the glyph set built into the binary folder and checks every glyph stays in the display's
// rows, that only the spacer and Space are blank, and that both default messages from
// CreateDefaults fit the 64 columns whole.
TEST(LedGlyphSet, GeneratedSetLoadsAndDefaultsFit)
{
    LedGlyphSet set;
    ASSERT_TRUE(set.LoadGlyphSet(QStringLiteral(KCV_BIN_DIR) + "/plugins/led/")) << set.m_error.toStdString();

    // The spacer and Space are blank; the spacer is the one-column gap.
    EXPECT_EQ(set.GlyphWidth(LedGlyphSet::SpacerCode), 1);
    EXPECT_EQ(set.Glyph(LedGlyphSet::SpacerCode)->data[0], 0);
    // The loop dereferences each glyph, so it relies on the load having filled every code.
    for (int code = 0; code < LedGlyphSet::GlyphCount; ++code) {
        const FileBlock* glyph = set.Glyph(code);
        for (int i = 0; i < glyph->size; ++i)
            EXPECT_EQ(glyph->data[i] & 0xE0, 0) << "code " << code << " uses a row below the display";
        const bool blank =
            std::none_of(glyph->data.get(), glyph->data.get() + glyph->size, [](auto b) { return b; });
        EXPECT_EQ(blank, code == LedGlyphSet::SpacerCode || code == LedGlyphSet::SpaceCode)
            << "code " << code;
    }

    // Both default messages fit the display whole: nothing is cut at the field.
    LedMessageTable table{};
    table.CreateDefaults(set);
    // CreateDefaults fills records 0 and 1; the summed glyph widths must be at most 64 and equal
    // the stored column count.
    for (int r = 0; r < 2; ++r) {
        const LedMessageRecord& record = table.records[r];
        int width = 0;
        for (int i = 0; i < record.GlyphCount(); ++i)
            width += set.GlyphWidth(record.glyphCodes[i]);
        EXPECT_LE(width, 64);
        EXPECT_EQ(record.StoredColumnCount(), width);
    }
}

// The glyph is drawn from x 20 in 10-pixel cells: column 0 covers x 20 to 29, column 1 x 30 to 39,
// so two columns report 20.
TEST(DrawDotColumns, DrawsSetBitsBlackAndReportsWidth)
{
    QImage dc(60, 50, QImage::Format_RGB32);
    dc.fill(Qt::red);
    FileBlock glyph;
    glyph.size = 2;
    glyph.data.reset(new unsigned char[2]{0x11, 0x00});

    EXPECT_EQ(DrawDotColumns(10, &glyph, &dc, 20), 20);
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    // 0x11 sets bits 0 and 4, so rows 0 and 4 are black; a bit n lights row n from the top, and an
    // unset bit paints white.
    const QRgb expectedRows[5] = {black, white, white, white, black};
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(dc.pixel(25, row * 10 + 5), expectedRows[row]) << "row " << row;
        EXPECT_EQ(dc.pixel(35, row * 10 + 5), white) << "row " << row;
    }
    EXPECT_EQ(dc.pixel(15, 5), qRgb(255, 0, 0));  // left of x untouched
    EXPECT_EQ(dc.pixel(45, 5), qRgb(255, 0, 0));  // right of the glyph untouched

    FileBlock empty;
    // Without an image the call returns 0, a null glyph gives -1 and an empty block -2.
    EXPECT_EQ(DrawDotColumns(10, &glyph, nullptr, 0), 0);
    EXPECT_EQ(DrawDotColumns(10, nullptr, &dc, 0), -1);
    EXPECT_EQ(DrawDotColumns(10, &empty, &dc, 0), -2);
}

// ReadWholeFile returns the bytes, refuses empty, missing and directory paths with a reason, and
// treats its limit as inclusive: 65 bytes fail at 64 but pass at 65.
TEST(ReadWholeFile, RefusesWhatIsNoUsableFile)
{
    kcvtest::TempDir dir;
    const QString good = dir.write("good.bin", "abc");
    const QString empty = dir.write("empty.bin", "");
    const QString large = dir.write("large.bin", QByteArray(65, 'x'));
    QDir().mkpath(dir.file("folder"));

    auto block = ReadWholeFile(good);
    ASSERT_TRUE(block);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(block->data.get()), block->size), "abc");
    QString reason;
    for (const QString& path : {empty, dir.file("missing.bin"), dir.file("folder")}) {
        // Cleared per path, so each failure must set its own reason.
        reason.clear();
        EXPECT_EQ(ReadWholeFile(path, 64, &reason), nullptr) << path.toStdString();
        EXPECT_FALSE(reason.isEmpty());
    }
    EXPECT_EQ(ReadWholeFile(large, 64, &reason), nullptr);
    EXPECT_TRUE(ReadWholeFile(large, 65));
}
