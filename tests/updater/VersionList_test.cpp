/*
 * Tests the version-list helpers against fixed lists and files written to a temporary folder.
 * IsNewerVersion is checked as a strict ordinal string comparison, and ReadVersionList against the
 * count, section and key rules, a single disk read, and Unicode or code page text.
 * SelectUpdaterItems and SelectPlayerUpdates are checked as filters over lists, and
 * DescribeVersion as one item's text. item and versionsOf build items and flatten results to
 * model:version strings, so whole lists compare in one expectation.
 */
#include "updater/VersionList.h"

#include "platform/DownloadLimits.h"
#include "platform/ProfileFile.h"
#include "platform/ProfileText.h"
#include "support/TempDir.h"

#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <QtCore/QStringEncoder>

namespace {

// Every field but model, version and file keeps its default, so described items show an empty
// SHA-1 unless a test sets it.
CVozirOrivavaVersionInfo item(const char* model, const char* version, const char* file = "f")
{
    CVozirOrivavaVersionInfo i;
    i.m_strModel = model;
    i.m_strVersion = version;
    i.m_strFile = file;
    return i;
}

QStringList versionsOf(const QList<CVozirOrivavaVersionInfo>& items)
{
    QStringList out;
    for (const auto& i : items)
        out.append(i.m_strModel + ":" + i.m_strVersion);
    return out;
}

TEST(VersionList, ComparesVersionsAsOrdinalStrings)
{
    // Worked cases: 1.10.0 is not newer than 1.9.0 because '1' sorts below '9' at the third
    // character; 1.4 is a prefix of 1.4.1 and so sorts below it; equal strings, two empty ones
    // included, are never newer; 'a' (0x61) beats 'B' (0x42).
    struct Case {
        const char* candidate;
        const char* current;
        bool newer;
    } cases[] = {
        {"1.10.0", "1.9.0", false}, {"1.9.0", "1.10.0", true},
        {"1.4.10", "1.4.1", true},  {"1.4.1", "1.4.1", false},
        {"1.4.1a", "1.4.1", true},  {"1.4", "1.4.1", false},
        {"1.0", "", true},          {"", "", false},
        {"a", "B", true},  // code units, not case-folded
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsNewerVersion(c.candidate, c.current), c.newer) << c.candidate << " vs " << c.current;
    // U+FF21 sorts above U+1F600 by UTF-16 code units (0xFF21 > 0xD83D), below it by code points.
    EXPECT_TRUE(IsNewerVersion(QString::fromUtf8("\xEF\xBC\xA1"), QString::fromUtf8("\xF0\x9F\x98\x80")));
}

TEST(VersionList, ReadsItemsByTheListRules)
{
    kcvtest::TempDir dir;
    const QString longValue(2100, u'v');
    // Sections and keys match without case (ITEM1, MODEL); item3 is absent, so reading stops there
    // and item4 and item5 are not read. The file value keeps its commas, semicolon and backslash.
    const QString list =
        dir.write("list.txt", ("[VozirOrivava]\r\nitems=5\r\n"
                               "[item0]\r\nmodel=Viewer\r\nfile=Player.bin_\r\ninfo=viewer info.txt\r\n"
                               "version=1.4.3\r\nsha-1=ABCDEF0123456789ABCDEF0123456789ABCDEF01\r\n"
                               "[ITEM1]\r\nMODEL=KCV-510HD\r\nfile=fw,1;2\\3.bin\r\nversion=2.1.0\r\n"
                               "[item2]\r\nmodel=KCV-5300HD\r\ninfo=" +
                               longValue +
                               "\r\nversion=1.0\r\n"
                               "[item4]\r\nmodel=KCV-7100FHD\r\nversion=9\r\n"
                               "[item5]\r\nmodel=beyond items\r\n")
                                  .toLatin1());
    const auto items = ReadVersionList(list, 1);
    ASSERT_EQ(versionsOf(items), (QStringList{"Viewer:1.4.3", "KCV-510HD:2.1.0", "KCV-5300HD:1.0"}));
    EXPECT_EQ(items[0].m_strFile, "Player.bin_");
    EXPECT_EQ(items[0].m_strInfo, "viewer info.txt");
    EXPECT_EQ(items[0].m_strSha1, "ABCDEF0123456789ABCDEF0123456789ABCDEF01");
    EXPECT_EQ(items[1].m_strFile, "fw,1;2\\3.bin");
    EXPECT_EQ(items[1].m_strInfo, "");
    // The 2100-character info value comes back cut to 2047 characters.
    EXPECT_EQ(items[2].m_strInfo, QString(2047, u'v'));
    EXPECT_TRUE(items[0].m_strDescription.isEmpty());

    // An empty model ends the list even before a missing section would.
    const QString ended = dir.write("ended.txt",
                                    "[VozirOrivava]\nitems=3\n[item0]\nmodel=Viewer\n[item1]\nmodel=\n"
                                    "[item2]\nmodel=KCV-510HD\n");
    // item0 has no version key, so its version is empty; item2 is never reached.
    EXPECT_EQ(versionsOf(ReadVersionList(ended, 1)), QStringList{"Viewer:"});
    // Without the [VozirOrivava] section the list is empty, and a missing file gives an empty list
    // rather than an error.
    EXPECT_TRUE(ReadVersionList(dir.write("none.txt", "[item0]\nmodel=Viewer\n"), 1).isEmpty());
    EXPECT_TRUE(ReadVersionList(dir.file("missing.txt"), 1).isEmpty());
}

// A list at the server's size bound is read from disk once, and each item is what the profile rules
// give for its keys one by one.
TEST(VersionList, AListAtItsSizeBoundIsReadOnce)
{
    kcvtest::TempDir dir;
    // The count is far above what fits, so the list ends at the first absent section and the loop
    // below decides how many items there are.
    QByteArray text = "[VozirOrivava]\r\nitems=99999\r\n";
    int written = 0;
    while (true) {
        const QByteArray n = QByteArray::number(written);
        // Every other item spells its section and keys in another case, and every fifth has a value
        // in quotes.
        const QByteArray section = written % 2 ? "ITEM" : "item";
        // For item 0 this gives [item0], model=KCV-510HD, FILE=fw0.bin, info="notes 0.txt",
        // version=2.0 and a SHA-1 of 40 A's, each line ending in CR LF.
        const QByteArray entry = "[" + section + n + "]\r\nmodel=KCV-510HD\r\nFILE=fw" + n +
                                 ".bin\r\ninfo=" + (written % 5 ? "" : "\"notes " + n + ".txt\"") +
                                 "\r\nversion=2." + n + "\r\nsha-1=" + QByteArray(40, 'A' + written % 6) +
                                 "\r\n";
        // An entry is added only while the whole text stays within kTextAnswerMaxBytes, so the
        // file sits at the bound without passing it.
        if (text.size() + entry.size() > kTextAnswerMaxBytes)
            break;
        text += entry;
        ++written;
    }
    const QString list = dir.write("list.txt", text);

    QStringList reads;
    // The hook records every file ProfileText loads from disk, and thousands of items must cause
    // one read. The previous hook is restored before the reference reads below, so they are not
    // counted.
    const auto previous = ProfileText::setReadHook([&](const QString& file) { reads << file; });
    const auto items = ReadVersionList(list, 1);
    ProfileText::setReadHook(previous);

    EXPECT_EQ(reads, QStringList{list});
    ASSERT_EQ(items.size(), written);
    ASSERT_GT(written, 5000);
    // Samples the first item, an upper-case section, a quoted value, the middle and the last; item
    // 5 also shows that the quotes are removed.
    for (int i : {0, 1, 5, written / 2, written - 1}) {
        const QString section = QStringLiteral("item%1").arg(i);
        const auto key = [&](const char* name) {
            QString value;
            // Reads one key at a time with the same 2048-character buffer and code page, giving
            // the reference each batched value must equal.
            GetPrivateProfileString(section, name, QString(), value, 2048, list, 1);
            return value;
        };
        EXPECT_EQ(items[i].m_strModel, key("model")) << i;
        EXPECT_EQ(items[i].m_strFile, key("file")) << i;
        EXPECT_EQ(items[i].m_strFile, QStringLiteral("fw%1.bin").arg(i));
        EXPECT_EQ(items[i].m_strInfo, key("info")) << i;
        EXPECT_EQ(items[i].m_strVersion, key("version")) << i;
        EXPECT_EQ(items[i].m_strSha1, key("sha-1")) << i;
    }
    EXPECT_EQ(items[5].m_strInfo, "notes 5.txt");
}

TEST(VersionList, ReadsUnicodeListsAndTheCountryCodePage)
{
    kcvtest::TempDir dir;
    const QString hangulInfo = QString::fromUtf8("\xEC\x84\xA4\xEB\xAA\x85.txt");  // "설명.txt"
    const QString text = "[VozirOrivava]\r\nitems=1\r\n[item0]\r\nmodel=KCV-510HD\r\ninfo=" + hangulInfo +
                         "\r\nversion=2.1\r\n";
    // Each encoding is written with its byte order mark, and both must give back the same Hangul
    // name.
    for (auto enc : {QStringConverter::Utf16LE, QStringConverter::Utf8}) {
        QStringEncoder encoder(enc, QStringEncoder::Flag::WriteBom);
        const auto items = ReadVersionList(dir.write("u.txt", encoder.encode(text)), 1);
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items[0].m_strInfo, hangulInfo);
    }
    // These bytes carry no mark; passing 82 instead of 1 must make the reader decode them to the
    // same Hangul name.
    const QByteArray cp949 = "[VozirOrivava]\nitems=1\n[item0]\nmodel=KCV-510HD\ninfo=\xBC\xB3\xB8\xED.txt\n";
    const auto korean = ReadVersionList(dir.write("k.txt", cp949), 82);
    ASSERT_EQ(korean.size(), 1);
    EXPECT_EQ(korean[0].m_strInfo, hangulInfo);
}

TEST(VersionList, UpdaterSelectsEveryQualifyingItemInListOrder)
{
    // Items are in no version order so results show list order; Updater 9.0 and the lower-case
    // kcv-5300hd 9.9 are never selected below.
    const QList<CVozirOrivavaVersionInfo> list = {
        item("Viewer", "1.4.3"),    item("Updater", "9.0"),    item("KCV-510HD", "3.0.0"),
        item("KCV-510HD", "2.1.0"), item("Viewer", "1.10.0"),  item("Viewer", "1.5.0"),
        item("KCV-5300HD", "1.3"),  item("KCV-5300HD", "1.1"), item("kcv-5300hd", "9.9"),
        item("Viewer", "1.4.2"),
    };
    // For viewer 1.4.2, items 1.4.3 and 1.5.0 qualify, 1.10.0 does not because it sorts below
    // 1.4.2, and 1.4.2 itself is not newer. For firmware 2.0.1, 3.0.0 is left out though it
    // compares newer. An empty version or empty names select nothing, and the mixed case keeps
    // list order.
    struct Case {
        const char* viewer;
        const char* viewerVersion;
        const char* model;
        const char* firmware;
        QStringList expected;
    } cases[] = {
        {"Viewer", "1.4.2", "", "", {"Viewer:1.4.3", "Viewer:1.5.0"}},
        {"Viewer", "1.9.0", "", "", {}},
        {"", "", "KCV-510HD", "2.0.1", {"KCV-510HD:2.1.0"}},
        {"", "", "KCV-510HD", "", {}},
        {"", "", "KCV-5300HD", "1.2", {"KCV-5300HD:1.3"}},
        {"", "", "KCV-5300HD", "1.0", {"KCV-5300HD:1.3", "KCV-5300HD:1.1"}},
        {"Viewer", "1.4.2", "KCV-510HD", "2.0.1", {"Viewer:1.4.3", "KCV-510HD:2.1.0", "Viewer:1.5.0"}},
        {"", "", "", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(versionsOf(SelectUpdaterItems(list, c.viewer, c.viewerVersion, c.model, c.firmware)),
                  c.expected)
            << c.viewer << "/" << c.viewerVersion << "/" << c.model << "/" << c.firmware;
}

TEST(VersionList, PlayerTakesTheLastQualifyingItem)
{
    // Each kind gets the last qualifying item in list order, not the highest: for KCV-5300HD at
    // 1.2 the list 1.5 then 1.3 gives 1.3, and viewer items 1.5.0, 1.4.9, 1.4.0 give 1.4.9 since
    // 1.4.0 is not newer than 1.4.2.
    struct Case {
        QList<CVozirOrivavaVersionInfo> list;
        const char* model;
        const char* firmware;
        QStringList expected;  // firmware, viewer, updater
    } cases[] = {
        {{item("KCV-5300HD", "1.5"), item("KCV-5300HD", "1.3")}, "KCV-5300HD", "1.2", {"1.3", "old", "old"}},
        {{item("KCV-510HD", "3.0"), item("KCV-510HD", "2.3")}, "KCV-510HD", "2.1", {"2.3", "old", "old"}},
        {{item("KCV-510HD", "3.0")}, "KCV-510HD", "2.1", {"old", "old", "old"}},
        {{item("Viewer", "1.5.0"), item("Viewer", "1.4.9"), item("Viewer", "1.4.0")},
         "",
         "",
         {"old", "1.4.9", "old"}},
        {{item("Updater", "1.2.0"), item("Updater", "1.0.0"), item("KCV-5300HD", "2.0")},
         "",
         "1.0",
         {"old", "old", "1.2.0"}},
        {{item("Viewer", "1.10.0")}, "", "", {"old", "old", "old"}},
    };
    for (const Case& c : cases) {
        // The outputs start as old, so a kind with no qualifying item shows the function left it
        // untouched.
        QString firmware = "old", viewer = "old", updater = "old";
        SelectPlayerUpdates(c.list, "Viewer", "1.4.2", "Updater", "1.1.0", c.model, c.firmware, firmware,
                            viewer, updater);
        EXPECT_EQ((QStringList{firmware, viewer, updater}), c.expected)
            << versionsOf(c.list).join(" ").toStdString();
    }
}

TEST(VersionList, DescribesAnItem)
{
    CVozirOrivavaVersionInfo viewer = item("Viewer", "1.4.3", "Player_");
    viewer.m_strSha1 = "AB12";
    // Fields are joined with CR LF and a blank line precedes the given text, whose %1 stays as is.
    // Player_ is shown as 'Player', while fw.bin and an empty file name appear unchanged in
    // quotes.
    EXPECT_EQ(DescribeVersion(viewer, "new %1 things", "Viewer"),
              "Model : Viewer\r\nVersion : 1.4.3\r\nFile : 'Player'\r\nSHA-1 : AB12\r\n\r\nnew %1 things");
    EXPECT_EQ(DescribeVersion(item("KCV-510HD", "2.1", "fw.bin"), "", "Viewer"),
              "Model : KCV-510HD\r\nVersion : 2.1\r\nFile : 'fw.bin'\r\nSHA-1 : \r\n\r\n");
    EXPECT_EQ(DescribeVersion(item("Viewer", "2", ""), "", "Viewer"),
              "Model : Viewer\r\nVersion : 2\r\nFile : ''\r\nSHA-1 : \r\n\r\n");
}

}  // namespace
