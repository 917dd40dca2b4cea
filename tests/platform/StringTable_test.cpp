/*
 * Tests the player's and updater's string tables built into the program and their lookups. The
 * tables are tab-separated with columns id, en, ko and ja; the checks cover their format, the
 * language order of a lookup, texts present in all three languages, the absence of version
 * numbers, blanks and escapes kept, agreement of single lookups with the whole table parsed, the
 * separation of the two tables, the mapping of locale names and the parser's error reports.
 * setUiLanguage sets the language that lookups without one use, so each test that relies on it
 * sets it first.
 */
#include "platform/StringTable.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

namespace {

// On a failed open the test is marked failed and the bytes come back empty, which the callers' own
// checks then catch.
QByteArray resourceBytes(const char* path)
{
    QFile file(QString::fromLatin1(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return file.readAll();
}

}  // namespace

TEST(StringTable, TablesAreCompiledInAndWellFormed)
{
    // Each table must have Unix line ends, end in a newline, parse without errors, hold each id
    // once, use ids that are numbers or start with a letter, and give every row an English text.
    for (const char* path : {kStringTablePath, kUpdaterStringTablePath}) {
        const QByteArray data = resourceBytes(path);
        ASSERT_FALSE(data.isEmpty()) << path;
        EXPECT_FALSE(data.contains('\r')) << path;
        EXPECT_TRUE(data.endsWith('\n')) << path;
        QStringList errors;
        const QList<StringRow> rows = parseStringTable(data, &errors);
        EXPECT_TRUE(errors.isEmpty()) << path << ": " << errors.join("; ").toStdString();
        QSet<QString> keys;
        for (const StringRow& row : rows) {
            EXPECT_FALSE(keys.contains(row.key)) << path << ": duplicate id " << row.key.toStdString();
            keys.insert(row.key);
            bool numeric = false;
            row.key.toUInt(&numeric);
            EXPECT_TRUE(numeric || row.key.front().isLetter()) << row.key.toStdString();
            // No text is shown in one language only: the English entry is the fallback of every other.
            EXPECT_FALSE(row.en.isEmpty()) << path << ": " << row.key.toStdString();
        }
    }
}

TEST(StringTable, LookupFollowsTheUiLanguageThenEnglishThenAnyLanguage)
{
    struct Case {
        UINT id;
        UiLanguage language;
        QString expected;
    };
    // Ids 600 and 4242 show the edges: a single blank is a real English text and is not replaced,
    // and an id found in no row gives an empty text.
    const Case cases[] = {
        {242, UiLanguage::English, "OK"},
        {1056, UiLanguage::Korean, QString::fromUtf8("예")},
        {150, UiLanguage::English, "View Map"},
        {150, UiLanguage::Korean, QString::fromUtf8("지도보기")},
        {150, UiLanguage::Japanese, QString::fromUtf8("地図表示")},
        // A blank is a text of its own and is not replaced by another language's page.
        {600, UiLanguage::English, " "},
        {600, UiLanguage::Korean, "/_mapapi/map_daum.html"},
        {4242, UiLanguage::English, ""},
    };
    for (const Case& c : cases) {
        setUiLanguage(c.language);
        EXPECT_EQ(loadString(c.id), c.expected) << c.id;
        // Looking up by the id as text with an explicit language must give what the numeric lookup
        // gives under setUiLanguage.
        EXPECT_EQ(loadString(QString::number(c.id), c.language), c.expected) << c.id;
    }
    // The update program's texts follow the same language.
    EXPECT_EQ(loadUpdaterString(QStringLiteral("UpdateRestartOnly"), UiLanguage::English),
              "Restart the PC player.");
    EXPECT_NE(loadUpdaterString(QStringLiteral("UpdateRestartOnly"), UiLanguage::Japanese),
              "Restart the PC player.");
}

// The player shows each of its texts in the UI language: none of them leaves a language to the
// English fallback, so that no screen mixes two languages.
TEST(StringTable, EveryPlayerTextHasAllThreeLanguages)
{
    // The Korean and Japanese columns must be filled in every row of both tables.
    for (const char* table : {kStringTablePath, kUpdaterStringTablePath}) {
        for (const StringRow& row : parseStringTable(resourceBytes(table))) {
            EXPECT_FALSE(row.ko.isEmpty()) << table << " " << row.key.toStdString();
            EXPECT_FALSE(row.ja.isEmpty()) << table << " " << row.key.toStdString();
        }
    }
    setUiLanguage(UiLanguage::Japanese);
    EXPECT_EQ(loadString(QStringLiteral("VolumeLabel")), QString::fromUtf8("音量"));
    setUiLanguage(UiLanguage::Korean);
    EXPECT_EQ(loadString(QStringLiteral("LedDefaultIndex")), QString::fromUtf8("기본"));
}

// The programs' version is their own, the same in every language: no text of either table carries a
// version number a translation could let drift (a Korean table once said 1.4.2 of a 1.0.0 player).
TEST(StringTable, NoTextCarriesAVersionNumber)
{
    // Matches three dot-separated numbers standing as a whole, as in "1.4.2"; "1.0" or "%d.%d"
    // does not match.
    const QRegularExpression version(QStringLiteral("\\b\\d+\\.\\d+\\.\\d+\\b"));
    for (const char* path : {kStringTablePath, kUpdaterStringTablePath}) {
        for (const StringRow& row : parseStringTable(resourceBytes(path))) {
            for (const QString& text : {row.en, row.ko, row.ja})
                EXPECT_FALSE(text.contains(version)) << path << ": " << row.key.toStdString();
        }
    }
}

TEST(StringTable, TextsKeepTheirBlanksAndEscapes)
{
    // Trailing blanks are kept, and the escaped line breaks of 650 become real newlines.
    EXPECT_EQ(loadString(652), "Unable to use this feature while setting the motion detection area.  ");
    EXPECT_EQ(loadString(106), "OK ");
    EXPECT_EQ(loadString(914), "Video Playback for Rear camera is complete.");
    EXPECT_EQ(loadString(650), "Model: %s\n\nFirmware Version: %d.%d\n\nViewer Version: %s");
    EXPECT_EQ(loadString(619), "Select SD Card");
}

// A lookup decodes its row when asked; it gives, for every row of both tables and every language, what
// the whole table decoded gives: the UI language's text, else the English, Korean or Japanese one.
TEST(StringTable, LookupsAgreeWithTheDecodedTables)
{
    const UiLanguage languages[] = {UiLanguage::English, UiLanguage::Korean, UiLanguage::Japanese};
    for (const char* path : {kStringTablePath, kUpdaterStringTablePath}) {
        const bool player = path == kStringTablePath;
        for (const StringRow& row : parseStringTable(resourceBytes(path))) {
            for (const UiLanguage language : languages) {
                // The expected text starts from the asked language's column.
                QString expected = language == UiLanguage::Korean     ? row.ko
                                   : language == UiLanguage::Japanese ? row.ja
                                                                      : row.en;
                // An empty expected text takes the first non-empty one of en, ko and ja in that
                // order: with ja asked and empty, en empty and ko "x", the answer is "x".
                for (const QString& fallback : {row.en, row.ko, row.ja})
                    expected = expected.isEmpty() ? fallback : expected;
                const QString found =
                    player ? loadString(row.key, language) : loadUpdaterString(row.key, language);
                EXPECT_EQ(found, expected) << path << " " << row.key.toStdString();
            }
            // hasString looks only in the player table, which is why the updater's ids are not
            // checked here and "2008" is not found.
            if (player) {
                EXPECT_TRUE(hasString(row.key)) << row.key.toStdString();
            }
        }
    }
    EXPECT_FALSE(hasString(QStringLiteral("no such text")));
}

TEST(StringTable, UpdaterTableIsSeparate)
{
    setUiLanguage(UiLanguage::English);
    // Both tables have an id 101 with different texts, so each lookup must read its own table.
    EXPECT_EQ(loadUpdaterString(2008), "OK");
    EXPECT_EQ(loadUpdaterString(2008, UiLanguage::Korean), QString::fromUtf8("확인"));
    EXPECT_EQ(loadUpdaterString(2009, UiLanguage::Korean), QString::fromUtf8("취소"));
    EXPECT_EQ(loadUpdaterString(101, UiLanguage::Korean), QString::fromUtf8("KCV Updater 정보(&A)..."));
    EXPECT_EQ(loadUpdaterString(QStringLiteral("UpdateRestartOnly"), UiLanguage::English),
              "Restart the PC player.");
    EXPECT_EQ(loadString(101), "Kestrova Carvault PC Player Information(&A)...");
    EXPECT_FALSE(hasString("2008"));
}

TEST(StringTable, UiLanguageFromLocaleName)
{
    // Only the language part before '_' or '-' counts: any ko or ja region maps to Korean or
    // Japanese, "kok" is not "ko", and unknown, "C" or empty names give English.
    const std::pair<const char*, UiLanguage> cases[] = {
        {"ko_KR", UiLanguage::Korean},   {"ko", UiLanguage::Korean},      {"ja-JP", UiLanguage::Japanese},
        {"ja_US", UiLanguage::Japanese}, {"en_US", UiLanguage::English},  {"de_DE", UiLanguage::English},
        {"C", UiLanguage::English},      {"kok_IN", UiLanguage::English}, {"", UiLanguage::English},
    };
    for (const auto& [name, language] : cases)
        EXPECT_EQ(uiLanguageFromName(QString::fromLatin1(name)), language) << name;
}

TEST(StringTable, ParserReportsMalformedLines)
{
    // Row 1 is valid with \t, \\, \n escapes and a trailing blank; row 2 has three fields, row 3
    // an unknown escape, the last row no id.
    const QByteArray data =
        "id\ten\tko\tja\n"
        "1\ta\\tb\\\\c\\n\tk\tj \n"
        "2\tonly three\tfields\n"
        "3\tbad \\x escape\tk\tj\n"
        "\tno id\tk\tj\n";
    QStringList errors;
    const QList<StringRow> rows = parseStringTable(data, &errors);
    // Rows with errors are dropped, so only row 1 remains.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].en, "a\tb\\c\n");
    EXPECT_EQ(rows[0].ja, "j ");
    ASSERT_EQ(errors.size(), 3);
    EXPECT_TRUE(errors[0].startsWith("line 3"));

    QStringList headerErrors;
    // A header whose language columns are in another order is one error.
    parseStringTable("id\ten\tja\tko\n", &headerErrors);
    EXPECT_EQ(headerErrors.size(), 1);
}
