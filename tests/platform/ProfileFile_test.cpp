/*
 * Tests the INI functions: sections and keys match without regard to case or surrounding spaces,
 * the first copy of a key or section wins, one pair of matching quotes is stripped, values are cut
 * to the buffer size less one, and a missing key gives the default without trailing spaces. Files
 * are decoded by their byte order mark, else by a code page chosen from the country number, and
 * writes keep the file's encoding and everything else in it.
 */
#include "platform/ProfileFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QStringEncoder>

namespace {

// The buffer starts filled, so each test sees the value replaced, and the returned count must
// equal the length of the string produced.
QString read(const QString& file, const QString& section, const QString& key, DWORD size = 2048,
             const QString& def = QString(), int country = 1)
{
    QString value = "untouched";
    const DWORD n = GetPrivateProfileString(section, key, def, value, size, file, country);
    EXPECT_EQ(n, DWORD(value.size()));
    return value;
}

TEST(ProfileFile, ReadsByTheProfileRules)
{
    kcvtest::TempDir dir;
    // Lines end in CRLF up to the repeated section and LF after it, so both endings are read.
    const QString file = dir.write("a.ini",
                                   "top=outside any section\r\n"
                                   "[Item0]\r\n"
                                   "  Model  =  KCV-510HD  \r\n"
                                   "file=a, b; c\\d %PATH% \"x\"\r\n"
                                   "quoted=\"  padded  \"\r\n"
                                   "single='v'\r\n"
                                   "half=\"open\r\n"
                                   "novalue\r\n"
                                   "empty=\r\n"
                                   "model=second copy ignored\r\n"
                                   "eq=a=b\r\n"
                                   "[ item0 ]\n"
                                   "extra=later section of the same name is ignored\n"
                                   "[other]\n"
                                   "file=other\n");
    // An unmatched quote stays in the value, a line without '=' is not a key, and a key before any
    // section is never found.
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"item0", "model", "KCV-510HD"},
        {"ITEM0", "MODEL", "KCV-510HD"},
        {"item0", "file", "a, b; c\\d %PATH% \"x\""},
        {"item0", "quoted", "  padded  "},
        {"item0", "single", "v"},
        {"item0", "half", "\"open"},
        {"item0", "novalue", "dflt"},
        {"item0", "empty", ""},
        {"item0", "eq", "a=b"},
        {"item0", "extra", "dflt"},
        {"item0", "top", "dflt"},
        {"other", "file", "other"},
        {"missing", "file", "dflt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(file, c.section, c.key, 2048, "dflt"), c.expected) << c.section << "/" << c.key;
}

TEST(ProfileFile, CutsToTheBufferAndTrimsTheDefault)
{
    kcvtest::TempDir dir;
    const QString long2100(2100, u'x');
    const QString file =
        dir.write("a.ini", ("[s]\nk=" + long2100 + "\nexact=" + QString(2047, u'y') + "\n").toLatin1());
    // 2100 characters into a 2048 buffer keep 2047, one place going to the terminator; size 4
    // keeps 3 and size 0 keeps none.
    EXPECT_EQ(read(file, "s", "k").size(), 2047);
    EXPECT_EQ(read(file, "s", "exact"), QString(2047, u'y'));
    EXPECT_EQ(read(file, "s", "k", 4), "xxx");
    EXPECT_EQ(read(file, "s", "k", 0), "");
    // Trailing spaces are removed from the default.
    EXPECT_EQ(read(file, "s", "missing", 2048, "1.0.0  "), "1.0.0");
    EXPECT_EQ(read(dir.file("nofile.ini"), "s", "k", 2048, "1.0.0"), "1.0.0");
    // The default is cut to the buffer too: size 3 keeps "1.".
    EXPECT_EQ(read(dir.file("nofile.ini"), "s", "k", 3, "1.0.0"), "1.");
}

TEST(ProfileFile, DecodesByByteOrderMarkElseTheCountryCodePage)
{
    kcvtest::TempDir dir;
    const QString text = QString::fromUtf8("[s]\r\nk=\xED\x8E\x8C\xEC\x9B\xA8\xEC\x96\xB4 caf\xC3\xA9\r\n");
    const QString expected = QString::fromUtf8("\xED\x8E\x8C\xEC\x9B\xA8\xEC\x96\xB4 caf\xC3\xA9");
    // The same text written with a BOM in each of three encodings must read back the same.
    for (auto enc : {QStringConverter::Utf16LE, QStringConverter::Utf16BE, QStringConverter::Utf8}) {
        QStringEncoder encoder(enc, QStringEncoder::Flag::WriteBom);
        const QString file = dir.write("u.ini", encoder.encode(text));
        EXPECT_EQ(read(file, "s", "k"), expected) << int(enc);
    }
    // "펌웨어" in CP949, then Windows-1252 bytes for the other countries.
    const QString cp949 = dir.write("k.ini", QByteArray("[s]\nk=\xC6\xDF\xBF\xFE\xBE\xEE\n"));
    EXPECT_EQ(read(cp949, "s", "k", 2048, {}, 82), QString::fromUtf8("\xED\x8E\x8C\xEC\x9B\xA8\xEC\x96\xB4"));
    const QString cp1252 = dir.write("e.ini", QByteArray("[s]\nk=caf\xE9 \x80\n"));
    // 0x80 is the euro sign in Windows-1252 but not in Latin-1, so this shows that code page is
    // used for country 1.
    EXPECT_EQ(read(cp1252, "s", "k", 2048, {}, 1), QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC"));
}

TEST(ProfileFile, ReadsIntegers)
{
    kcvtest::TempDir dir;
    const QString file =
        dir.write("a.ini", "[VozirOrivava]\nitems= 12 \nneg=-3\nhex=0x1F\ntail=4abc\nword=abc\nempty=\n");
    // Numbers parse as in C: leading spaces pass, 0x means hex, digits stop at the first non-digit
    // and no digits give 0; an empty or missing key gives the default 7, and the section name
    // matches in any case.
    struct Case {
        const char* key;
        int expected;
    } cases[] = {{"items", 12}, {"neg", -3},  {"hex", 31}, {"tail", 4},
                 {"word", 0},   {"empty", 7}, {"none", 7}};
    for (const Case& c : cases)
        EXPECT_EQ(GetPrivateProfileInt("vozirorivava", c.key, 7, file, 1), c.expected) << c.key;
    EXPECT_EQ(GetPrivateProfileInt("s", "k", 5, dir.file("missing.ini"), 1), 5);
}

TEST(ProfileFile, WritesInPlaceAndKeepsTheRest)
{
    kcvtest::TempDir dir;
    const QString file = dir.write(
        "updater.ini", "; kept comment\r\n[Info]\r\nVersion=1.0.0\r\nother=x, y\r\n\r\n[Next]\r\na=1\r\n");
    // Section and key match in any case on write, and the stored key keeps its own spelling
    // Version.
    ASSERT_TRUE(WritePrivateProfileString("info", "version", "1.2.0", file, 1));
    // A new key goes after the last entry of its section, before the blank line that separates
    // sections.
    ASSERT_TRUE(WritePrivateProfileString("Info", "added", "z", file, 1));
    // A new section is appended after a blank line.
    ASSERT_TRUE(WritePrivateProfileString("New", "k", "v", file, 1));
    EXPECT_EQ(kcvtest::readAll(file),
              "; kept comment\r\n[Info]\r\nVersion=1.2.0\r\nother=x, y\r\nadded=z\r\n\r\n"
              "[Next]\r\na=1\r\n\r\n[New]\r\nk=v\r\n");

    // A null value deletes the key, a null key deletes the whole section with the blank line after
    // it, and deleting from an absent section succeeds without changing the file.
    ASSERT_TRUE(WritePrivateProfileString("Info", "other", QString(), file, 1));
    ASSERT_TRUE(WritePrivateProfileString("Next", QString(), QString(), file, 1));
    ASSERT_TRUE(WritePrivateProfileString("Gone", "k", QString(), file, 1));
    EXPECT_EQ(kcvtest::readAll(file),
              "; kept comment\r\n[Info]\r\nVersion=1.2.0\r\nadded=z\r\n\r\n[New]\r\nk=v\r\n");
    EXPECT_EQ(read(file, "INFO", "VERSION"), "1.2.0");
}

TEST(ProfileFile, WritesInTheFileEncoding)
{
    kcvtest::TempDir dir;
    const QString hangul = QString::fromUtf8("\xED\x8E\x8C");
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringEncoder::Flag::WriteBom);
    const QString wide = dir.write("w.ini", utf16.encode(QString("[s]\r\nk=1\r\n")));
    ASSERT_TRUE(WritePrivateProfileString("s", "k", hangul, wide, 1));
    // The UTF-16LE file keeps its BOM, FF FE, and '[' is stored as two bytes.
    EXPECT_TRUE(kcvtest::readAll(wide).startsWith("\xFF\xFE[\0"));
    EXPECT_EQ(read(wide, "s", "k"), hangul);

    const QString fresh = dir.file("sub-new.ini");
    // A new file gets no BOM, is written in the code page for country 82, and ends its lines with
    // CRLF.
    ASSERT_TRUE(WritePrivateProfileString("s", "k", hangul, fresh, 82));
    EXPECT_EQ(kcvtest::readAll(fresh), QByteArray("[s]\r\nk=\xC6\xDF\r\n"));
    EXPECT_EQ(read(fresh, "s", "k", 2048, {}, 82), hangul);

    // The folder does not exist, so the file cannot be made and the write reports failure.
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", dir.file("no/such/folder/a.ini"), 1));
}

}  // namespace
