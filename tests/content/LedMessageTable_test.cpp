/*
 * Tests reading and writing the led.ksv message file: start-up loading with its defaults, the
 * default records, Fill's bounds, damaged input, failed writes that must keep the old file, and
 * card paths in any case. header builds a 4-byte header with the count in byte 0, record a
 * 155-byte record, and fileOf joins them one byte short, so a file of n records is 3 + 155 * n
 * bytes. LoadMessageFile also turns the folder it is given into the file's path, which
 * SaveMessageFile then takes.
 */
#include "content/LedMessageTable.h"
#include "common/ProgramState.h"
#include "content/LedGlyphSet.h"
#include "platform/AtomicFile.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "support/TreeSnapshot.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>

#include <cerrno>

namespace {

// Glyph code c is (c % 5) + 1 columns wide, each column the byte c.
LedGlyphSet makeGlyphs()
{
    // Code c is c % 5 + 1 columns of the byte c, except the spacer's one zero column; code 28,
    // say, gives 4 columns of 0x1C.
    LedGlyphSet set;
    for (int code = 0; code < LedGlyphSet::GlyphCount; ++code) {
        auto block = std::make_unique<FileBlock>();
        block->size = code == LedGlyphSet::SpacerCode ? 1 : code % 5 + 1;
        block->data.reset(new unsigned char[size_t(block->size)]);
        std::fill_n(block->data.get(), block->size, code == LedGlyphSet::SpacerCode ? 0 : code);
        set.m_glyphs[code] = std::move(block);
    }
    return set;
}

// Offsets in a record: the default mark at 0, the name from 1, the glyph count at 21 and 22 and
// the column count at 88 and 89, both low byte first.
QByteArray record(BYTE isDefault, const QByteArray& name, int glyphCount, int columnCount)
{
    QByteArray bytes(LedMessageRecord::Size, '\0');
    bytes[0] = char(isDefault);
    bytes.replace(1, int(name.size()), name);
    bytes[21] = char(glyphCount & 0xFF);
    bytes[22] = char(glyphCount >> 8);
    bytes[88] = char(columnCount & 0xFF);
    bytes[89] = char(columnCount >> 8);
    return bytes;
}

QByteArray header(int count)
{
    return QByteArray("\0\x41\0\0", 4).replace(0, 1, QByteArray(1, char(count)));
}

// A file as the device tools write it: the last record without its spare byte.
QByteArray fileOf(const QList<QByteArray>& records)
{
    QByteArray bytes = header(int(records.size()));
    for (const QByteArray& r : records)
        bytes += r;
    // Three records give 4 + 465 - 1 = 468 bytes.
    bytes.chop(1);
    return bytes;
}

struct Card {
    kcvtest::TempDir dir;
    QString setupFolder() const { return dir.path() + "/Setup/"; }
    QString ledPath() const { return dir.path() + "/Setup/led.ksv"; }
};

}  // namespace

// A header count of 0, or a 3-byte file, gets the two defaults written at once (3 + 2 * 155 = 313
// bytes) on model 304, but not on 305. Writing drops an empty last message: 5 loaded records write
// 3 + 4 * 155 = 623 bytes, and 305 with one empty record writes the bare 3 bytes.
TEST(LedMessageTable, StartUpAndWriteCases)
{
    const LedGlyphSet glyphs = makeGlyphs();
    const QByteArray user = record(0, "mine", 2, 3);
    const QByteArray empty = record(0, "new", 0, 0);
    struct Case {
        const char* what;
        int model;
        QByteArray file;
        int expectedCount;     // after start-up
        qsizetype fileLength;  // after start-up (the defaults are written then), -1: unchanged
        bool writeAgain;       // the confirmation's write
        qsizetype lengthAfterWrite;
    };
    const std::vector<Case> cases = {
        {"header count 0 gets the defaults", 304, fileOf({}) + QByteArray(10, '\0'), 2, 313, false, 0},
        {"3-byte file gets the defaults", 304, header(0).left(3), 2, 313, false, 0},
        {"model 305 gets no defaults", 305, header(0).left(3), 0, -1, false, 0},
        {"three messages write 468 bytes", 304, fileOf({user, user, user}), 3, -1, true, 468},
        {"an empty last message is dropped", 304, fileOf({user, user, user, user, empty}), 5, -1, true, 623},
        {"model 305 without messages writes the bare header", 305, fileOf({empty}), 1, -1, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // g_ModelCode is global and set before each load, since defaults depend on it.
        g_ModelCode = c.model;
        Card card;
        card.dir.write("Setup/led.ksv", c.file);

        LedMessageTable table;
        QString folder = card.setupFolder();
        QString error;
        ASSERT_EQ(table.LoadMessageFile(folder, glyphs, &error), LedMessageTable::LoadOk)
            << error.toStdString();
        EXPECT_EQ(folder, card.ledPath());
        EXPECT_EQ(table.Count(), c.expectedCount);
        const QByteArray afterStart = kcvtest::readAll(card.ledPath());
        EXPECT_EQ(afterStart.size(), c.fileLength < 0 ? c.file.size() : c.fileLength);
        // Only the two default cases check the bytes written: both records carry the mark 1 and
        // their names lie at 5 and 160.
        if (c.expectedCount == 2 && c.fileLength == 313) {
            EXPECT_EQ(afterStart.left(4), QByteArray("\x02\x41\x00\x01", 4));
            EXPECT_EQ(afterStart[4], 1);
            EXPECT_EQ(afterStart[4 + 155], 1);
            EXPECT_EQ(afterStart.mid(5, 18), QByteArray("Security LED \xBC\xB3\xC1\xA4\0", 18));
            EXPECT_EQ(afterStart.mid(160, 12), QByteArray("ORVIA BLACK\0", 12));
        }
        if (!c.writeAgain)
            continue;
        ASSERT_EQ(table.SaveMessageFile(folder, FALSE, glyphs, &error), 1) << error.toStdString();
        const QByteArray written = kcvtest::readAll(card.ledPath());
        EXPECT_EQ(written.size(), c.lengthAfterWrite);
        // The written count byte and the table's count are both derived from the length: (623 - 3)
        // / 155 = 4.
        EXPECT_EQ(BYTE(written[0]), (c.lengthAfterWrite - 3) / 155);
        EXPECT_EQ(table.Count(), (c.lengthAfterWrite - 3) / 155);
    }
}

TEST(LedMessageTable, DefaultRecordsByTheFillRule)
{
    const LedGlyphSet glyphs = makeGlyphs();
    LedMessageTable table{};
    table.CreateDefaults(glyphs);
    const LedMessageRecord& security = table.records[0];
    EXPECT_EQ(security.isDefault, 1);
    EXPECT_EQ(security.NameBytes(), QByteArray("Security LED \xBC\xB3\xC1\xA4"));
    // Country code 82 makes Name read the stored bytes as Korean.
    g_CountryCode = 82;
    EXPECT_EQ(security.Name(), QStringLiteral("Security LED 설정"));
    ASSERT_EQ(security.GlyphCount(), 16);
    EXPECT_EQ(security.glyphCodes[0], 28);
    EXPECT_EQ(security.glyphCodes[15], 36);
    // S (28) is 4 columns of 28, then the spacer's one blank column, then E (14) 5 columns.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(security.columns), 10),
              QByteArray("\x1c\x1c\x1c\x1c\0\x0e\x0e\x0e\x0e\x0e", 10));
    const LedMessageRecord& brand = table.records[1];
    EXPECT_EQ(brand.GlyphCount(), 14);
    EXPECT_EQ(brand.glyphCodes[0], 85);
    // The brand message's widths add up to 27 columns.
    EXPECT_EQ(brand.StoredColumnCount(), 1 + 1 + 1 + 1 + 4 + 1 + 3 + 1 + 5 + 1 + 5 + 1 + 1 + 1);
}

// The three records sit side by side filled with 0xAA, so a write past the middle one would show
// in its neighbours. 80 codes of 84, 5 columns each, are cut to 65 codes and 64 columns, and the
// 30-byte name to 19 bytes and a zero.
TEST(LedMessageRecord, FillNeverLeavesItsFields)
{
    const LedGlyphSet glyphs = makeGlyphs();
    LedMessageRecord records[3];
    std::memset(records, 0xAA, sizeof(records));
    // 80 codes of 5 columns each: far more than the 65 codes and 64 columns of the record.
    const QList<int> codes(80, 84);
    records[1].Fill(0, QByteArray(30, 'n'), codes, glyphs);

    EXPECT_EQ(records[1].GlyphCount(), 65);
    EXPECT_EQ(records[1].StoredGlyphCount(), 65);
    EXPECT_EQ(records[1].StoredColumnCount(), 64);
    EXPECT_EQ(records[1].NameBytes(), QByteArray(19, 'n'));
    EXPECT_EQ(records[1].name[19], 0);
    EXPECT_EQ(records[1].spare, 0);
    EXPECT_EQ(records[1].columns[63], 84);
    EXPECT_EQ(records[0].spare, 0xAA);
    EXPECT_EQ(records[2].isDefault, 0xAA);
}

// A count of 200 is cut to 20, a name without its zero reads as all 20 bytes, and the counts of
// 0xFFFF and 0x7F7F in the filler are cut to 65 glyphs and 64 columns. Saving then writes 3 + 20 *
// 155 = 3103 bytes.
TEST(LedMessageTable, DamagedFilesStayWithinTheTable)
{
    const LedGlyphSet glyphs = makeGlyphs();
    Card card;
    // Count 200, a name without its zero, counts far beyond their fields, and more bytes than
    // twenty records.
    QByteArray bytes = header(200) + record(0, QByteArray(20, 'x'), 0xFFFF, 0xFFFF);
    bytes += QByteArray(5000, '\x7f');
    card.dir.write("Setup/led.ksv", bytes);

    LedMessageTable table;
    QString folder = card.setupFolder();
    ASSERT_EQ(table.LoadMessageFile(folder, glyphs, nullptr), LedMessageTable::LoadOk);
    EXPECT_EQ(table.Count(), 20);
    EXPECT_EQ(table.header[0], 20);
    EXPECT_EQ(table.records[0].NameBytes(), QByteArray(20, 'x'));
    EXPECT_EQ(table.records[0].GlyphCount(), 65);
    EXPECT_EQ(table.records[0].ColumnCount(), 64);
    EXPECT_EQ(table.records[19].ColumnCount(), 64);

    ASSERT_EQ(table.SaveMessageFile(folder, FALSE, glyphs, nullptr), 1);
    EXPECT_EQ(kcvtest::readAll(card.ledPath()).size(), 3 + 20 * 155);
}

TEST(LedMessageTable, MissingOrUnwritableFileEndsTheEditor)
{
    const LedGlyphSet glyphs = makeGlyphs();
    g_ModelCode = 304;
    {
        Card card;
        QDir().mkpath(card.setupFolder());
        LedMessageTable table;
        QString folder = card.setupFolder();
        // Without led.ksv on a 304 card the editor ends, and no file is created.
        EXPECT_EQ(table.LoadMessageFile(folder, glyphs, nullptr), LedMessageTable::LoadEndDialog);
        EXPECT_FALSE(QFile::exists(card.ledPath()));
    }
    {
        // The defaults cannot be written: the text to show comes back.
        Card card;
        const QByteArray old = header(0).left(3);
        card.dir.write("Setup/led.ksv", old);
        LedMessageTable table;
        QString folder = card.setupFolder();
        QString error;
        {
            // FileSizeLimit(16) is far below the 313 bytes of the defaults, so their write fails;
            // the limit ends with its scope.
            FileSizeLimit limit(16);
            EXPECT_EQ(table.LoadMessageFile(folder, glyphs, &error), LedMessageTable::LoadEndDialog);
        }
        EXPECT_TRUE(error.contains("led.ksv")) << error.toStdString();
        EXPECT_LE(error.size(), 500);
        EXPECT_EQ(kcvtest::readAll(card.ledPath()), old);
    }
}

// A limit of 100 bytes refuses the 468-byte file: the old file stays and no other file, hidden
// ones included, is left in the folder. Then each step of the replacement fails in turn with
// ENOSPC, and the tree must be the same after as before.
TEST(LedMessageTable, FailedWriteKeepsTheOldFile)
{
    const LedGlyphSet glyphs = makeGlyphs();
    g_ModelCode = 304;
    Card card;
    const QByteArray old = fileOf({record(1, "a", 1, 1), record(1, "b", 1, 1), record(0, "c", 1, 1)});
    card.dir.write("Setup/led.ksv", old);
    LedMessageTable table;
    QString folder = card.setupFolder();
    ASSERT_EQ(table.LoadMessageFile(folder, glyphs, nullptr), LedMessageTable::LoadOk);
    table.records[2].Fill(0, "changed", {1, 36}, glyphs);

    QString error;
    {
        FileSizeLimit limit(100);
        EXPECT_EQ(table.SaveMessageFile(folder, FALSE, glyphs, &error), 0);
    }
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(kcvtest::readAll(card.ledPath()), old);
    EXPECT_EQ(QDir(card.setupFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"led.ksv"});

    // Each step of the replacement fails in turn.
    using Step = AtomicFileFaults::Step;
    for (const Step step : {Step::Create, Step::Write, Step::Flush, Step::Rename}) {
        SCOPED_TRACE(int(step));
        const kcvtest::TreeSnapshot before = kcvtest::snapshotTree(card.dir.path());
        error.clear();
        AtomicFileFaults::clear();
        AtomicFileFaults::failAt(step, 1, ENOSPC);
        EXPECT_EQ(table.SaveMessageFile(folder, FALSE, glyphs, &error), 0);
        // Cleared again so later saves run without faults.
        AtomicFileFaults::clear();
        EXPECT_TRUE(error.contains("led.ksv")) << error.toStdString();
        EXPECT_EQ(kcvtest::treeDifferences(before, kcvtest::snapshotTree(card.dir.path())), QString());
    }

    // A folder that is a regular file cannot take the file at all.
    card.dir.write("file", "x");
    error.clear();
    // The path runs through a regular file, so no file can be made there.
    EXPECT_EQ(table.SaveMessageFile(card.dir.path() + "/file/led.ksv", FALSE, glyphs, &error), 0);
    EXPECT_FALSE(error.isEmpty());
}

// The file sits at SETUP/LED.KSV yet is found from /Setup/, and folder comes back with the case
// found on disk.
TEST(LedMessageTable, CardNamesMatchInAnyCase)
{
    const LedGlyphSet glyphs = makeGlyphs();
    g_ModelCode = 304;
    Card card;
    const QByteArray old = fileOf({record(1, "a", 1, 1), record(1, "b", 1, 1), record(0, "c", 1, 1)});
    card.dir.write("SETUP/LED.KSV", old);
    LedMessageTable table;
    QString folder = card.dir.path() + "/Setup/";
    ASSERT_EQ(table.LoadMessageFile(folder, glyphs, nullptr), LedMessageTable::LoadOk);
    EXPECT_EQ(folder, card.dir.path() + "/SETUP/LED.KSV");
    EXPECT_EQ(table.Count(), 3);
}
