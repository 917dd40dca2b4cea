#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <QtCore/QFileInfo>
#include <QtCore/QProcessEnvironment>

namespace {
const QString kKey = QString::fromLatin1(kPlayerRegistryKey);
}

TEST(Registry, IniLivesInTheUsersConfigFolder)
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_FALSE(config.isEmpty());
    EXPECT_TRUE(registryIniPath().startsWith(config + "/")) << registryIniPath().toStdString();
    ASSERT_TRUE(RegSetString(kKey, "SaveFilePathHD", "/home/me/Desktop"));
    EXPECT_TRUE(QFileInfo::exists(registryIniPath()));
}

TEST(Registry, StringsRoundTrip)
{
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
        QString read = "before";
        EXPECT_TRUE(RegGetString(kKey, "SaveFilePathHD", read)) << text.toStdString();
        EXPECT_EQ(read, text);
    }
}

TEST(Registry, FailuresLeaveTheCallersValue)
{
    ASSERT_TRUE(RegSetString(kKey, "Long", QString(260, 'y')));
    ASSERT_TRUE(RegSetString(kKey, "Longer", QString(300, 'y')));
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
    EXPECT_FALSE(RegGetString("Software\\Nobody", "Text", text));
    EXPECT_EQ(text, "kept");
}

TEST(Registry, DwordsRoundTripUnderAnyKey)
{
    const QString key =
        "Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";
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
    EXPECT_FALSE(RegGetString(kKey + "\\a", "b\\c", read));
}
