/*
 * Tests the Reg* functions that keep registry-style string and DWORD values in an INI file under
 * XDG_CONFIG_HOME: where the file lies, that values of many shapes read back unchanged, that a
 * failed read leaves the caller's variable alone, that key and value names are not split at
 * separators, and that a read sees the file as another process last wrote it. All tests share the
 * file registryIniPath gives and write each value before reading it.
 */
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcessEnvironment>

#include <cstdio>

namespace {
// The key most values are stored under.
const QString kKey = QString::fromLatin1(kPlayerRegistryKey);
}

TEST(Registry, IniLivesInTheUsersConfigFolder)
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The test environment must set XDG_CONFIG_HOME; without it the test stops here.
    ASSERT_FALSE(config.isEmpty());
    EXPECT_TRUE(registryIniPath().startsWith(config + "/")) << registryIniPath().toStdString();
    ASSERT_TRUE(RegSetString(kKey, "SaveFilePathHD", "/home/me/Desktop"));
    // Checked after a write, so the file has been written at least once.
    EXPECT_TRUE(QFileInfo::exists(registryIniPath()));
}

TEST(Registry, StringsRoundTrip)
{
    // The texts hold characters with a meaning in INI files, quotes, backslashes, an "@Variant("
    // prefix, non-ASCII text, surrounding blanks and an empty text; 259 characters is the longest
    // one, and FailuresLeaveTheCallersValue shows that 260 no longer reads back.
    const QString texts[] = {
        "",
        "/home/me/Desktop/",
        "a, b, c",
        "\"quoted\" and 'single'",
        "C:\\old\\path\\",
        "key=value; [section] #hash",
        "@Variant(not really)",
        QString::fromUtf8("바탕 화면/ビデオ"),
        "  padded  ",
        QString(259, 'x'),
    };
    for (const QString& text : texts) {
        ASSERT_TRUE(RegSetString(kKey, "SaveFilePathHD", text));
        // Preset to a different text so a read that did not fill the variable is caught by the
        // comparison.
        QString read = "before";
        EXPECT_TRUE(RegGetString(kKey, "SaveFilePathHD", read)) << text.toStdString();
        EXPECT_EQ(read, text);
    }
}

TEST(Registry, FailuresLeaveTheCallersValue)
{
    // Strings of 260 and 300 characters can be written, yet reading them fails; with the 259 of
    // StringsRoundTrip this puts the limit between 259 and 260.
    ASSERT_TRUE(RegSetString(kKey, "Long", QString(260, 'y')));
    ASSERT_TRUE(RegSetString(kKey, "Longer", QString(300, 'y')));
    // A DWORD is not read as a string and a string holding digits is not read as a DWORD: a read
    // of the wrong type fails.
    ASSERT_TRUE(RegSetDword(kKey, "Number", 11000));
    ASSERT_TRUE(RegSetString(kKey, "Text", "11000"));

    for (const char* name : {"Long", "Longer", "Number", "Missing"}) {
        QString text = "kept";
        EXPECT_FALSE(RegGetString(kKey, name, text)) << name;
        EXPECT_EQ(text, "kept") << name;
    }
    for (const char* name : {"Text", "Missing"}) {
        DWORD value = 7;
        EXPECT_FALSE(RegGetDword(kKey, name, &value)) << name;
        EXPECT_EQ(value, 7u) << name;
    }
    QString text = "kept";
    // A key that was never written fails the same way and leaves the text alone.
    EXPECT_FALSE(RegGetString("Software\\Nobody", "Text", text));
    EXPECT_EQ(text, "kept");
}

TEST(Registry, DwordsRoundTripUnderAnyKey)
{
    const QString key =
        "Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";
    // Both ends of the unsigned 32-bit range, 0 and 0xFFFFFFFF, must survive the file.
    for (DWORD v : {0u, 1u, 11000u, 0xFFFFFFFFu}) {
        ASSERT_TRUE(RegSetDword(key, "Kestrova Carvault PC Player.exe", v));
        DWORD read = 5;
        EXPECT_TRUE(RegGetDword(key, "Kestrova Carvault PC Player.exe", &read));
        EXPECT_EQ(read, v);
    }
    // Value names with separators stay one value.
    ASSERT_TRUE(RegSetString(kKey, "a/b\\c", "one"));
    QString read;
    EXPECT_TRUE(RegGetString(kKey, "a/b\\c", read));
    EXPECT_EQ(read, "one");
    // The backslash stays inside the value name: reading "b\\c" under the key kKey + "\\a" finds
    // nothing.
    EXPECT_FALSE(RegGetString(kKey + "\\a", "b\\c", read));
}

// The other program of the pair writes the same file: a value it changed is read at once, however the
// file was written (in place at the same size, replaced by a rename) or when it was removed.
TEST(Registry, ReadsSeeTheFileAsAnotherProgramLeftIt)
{
    enum class How { InPlace, Renamed, Removed };
    const struct {
        const char* name;
        How how;
    } cases[] = {{"in place", How::InPlace}, {"renamed", How::Renamed}, {"removed", How::Removed}};
    for (const auto& c : cases) {
        ASSERT_TRUE(RegSetString(kKey, "Language", "one"));
        QString read;
        ASSERT_TRUE(RegGetString(kKey, "Language", read));
        ASSERT_EQ(read, "one");
        const QString path = registryIniPath();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        // The file is expected to hold the value as "sz:one"; the replacement keeps the byte
        // count, so a reader that judges a change by size alone would miss it.
        text.replace("sz:one", "sz:two");

        // At the same size, a second later: what a write some time after the last read leaves.
        const QDateTime modified = QFileInfo(path).lastModified().addSecs(1);
        if (c.how == How::InPlace) {
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_EQ(file.write(text), text.size());
            ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
            file.close();
        } else if (c.how == How::Renamed) {
            QFile other(path + ".new");
            ASSERT_TRUE(other.open(QIODevice::WriteOnly) && other.write(text) == text.size());
            ASSERT_TRUE(other.setFileTime(modified, QFileDevice::FileModificationTime));
            other.close();
            // rename puts a new file in place of the old one, so a reader holding the old file
            // open or its identity must notice the swap.
            ASSERT_EQ(::rename(QFile::encodeName(other.fileName()).constData(),
                               QFile::encodeName(path).constData()),
                      0);
        } else {
            // Once the file is gone the read fails and must not fill in the last value it saw.
            ASSERT_TRUE(QFile::remove(path));
        }
        read = "kept";
        EXPECT_EQ(RegGetString(kKey, "Language", read), c.how == How::Removed ? FALSE : TRUE) << c.name;
        EXPECT_EQ(read, c.how == How::Removed ? "kept" : "two") << c.name;
    }
}
