/*
 * Tests the updater's command-line text. A '/'-separated string is split into five global fields,
 * where the first four end at a '/' and the card root takes everything left. UpdaterCommandLine
 * must build text that splits back to the same fields. FieldTextFromArguments joins argv after the
 * program name with single blanks.
 */
#include "updater/CommandLine.h"

#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

namespace {

// Lists the globals in field order, so expected lists read position by position.
QStringList fields()
{
    return {g_CmdViewerItem, g_CmdViewerVersion, g_CmdDeviceModel, g_CmdFirmwareVersion, g_CmdCardRoot};
}

TEST(CommandLine, SplitsTheFieldTextIntoFiveFields)
{
    struct Case {
        const char* text;
        QStringList expected;
    } cases[] = {
        {"Viewer/1.4.2///E:\\", {"Viewer", "1.4.2", "", "", "E:\\"}},
        {"//KCV-510HD/2.0.1/E:\\", {"", "", "KCV-510HD", "2.0.1", "E:\\"}},
        {"Viewer/1.4.2", {"Viewer", "1.4.2", "", "", ""}},
        {"Viewer", {"Viewer", "", "", "", ""}},
        {"", {"", "", "", "", ""}},
        {"////", {"", "", "", "", ""}},
        // Linux folders: field 4 keeps every '/', blanks and the trailing '/'.
        {"Viewer/1.4.2/KCV-5300HD/1.2.0//media/user/MY CARD/",
         {"Viewer", "1.4.2", "KCV-5300HD", "1.2.0", "/media/user/MY CARD/"}},
        {"//KCV-7100FHD/1.0.0//run/media/u/0000-0000/VIDEO/",
         {"", "", "KCV-7100FHD", "1.0.0", "/run/media/u/0000-0000/VIDEO/"}},
        {"Viewer/1.4.2///", {"Viewer", "1.4.2", "", "", ""}},
        {" Viewer / 1.4.2 ", {" Viewer ", " 1.4.2 ", "", "", ""}},
    };
    for (const Case& c : cases) {
        // The card root is set to "stale" first, so each case shows that the split also clears a
        // field the text leaves out.
        g_CmdCardRoot = "stale";
        SplitCommandLineFields(c.text);
        EXPECT_EQ(fields(), c.expected) << c.text;
    }
}

TEST(CommandLine, BuilderAndSplitAreAPair)
{
    const QStringList sets[] = {
        {"Viewer", "1.4.2", "", "", "/media/user/CARD/"},
        {"", "", "KCV-510HD", "2.0.1", "/media/user/a b/c/"},
        {"Viewer", "1.4.2", "KCV-8100QHD", "1.0.3", ""},
        {"", "", "", "", ""},
    };
    for (const QStringList& s : sets) {
        // A round trip: building then splitting must give back the same five fields, including
        // card roots that contain '/' and blanks.
        const QString text = UpdaterCommandLine(s[0], s[1], s[2], s[3], s[4]);
        SplitCommandLineFields(text);
        EXPECT_EQ(fields(), s) << text.toStdString();
    }
    // Empty first fields give the leading "//", and the root "/m/" after its separator gives
    // "//m/".
    EXPECT_EQ(UpdaterCommandLine("", "", "KCV-510HD", "2.0.1", "/m/"), "//KCV-510HD/2.0.1//m/");
    EXPECT_EQ(UpdaterCommandLine("Viewer", "1.4.2", "", "", "/m/"), "Viewer/1.4.2////m/");
}

TEST(CommandLine, FieldTextIsTheArgumentsJoinedByOneBlank)
{
    // argv[0] is skipped. A root that the shell split at a blank is joined back into one text.
    const char* none[] = {"KCV Updater"};
    const char* empty[] = {"KCV Updater", ""};
    const char* one[] = {"KCV Updater", "//KCV-510HD/2.0.1//media/my card/"};
    const char* split[] = {"KCV Updater", "//KCV-510HD/2.0.1//media/my", "card/"};
    EXPECT_EQ(FieldTextFromArguments(1, none), "");
    EXPECT_EQ(FieldTextFromArguments(2, empty), "");
    EXPECT_EQ(FieldTextFromArguments(2, one), "//KCV-510HD/2.0.1//media/my card/");
    EXPECT_EQ(FieldTextFromArguments(3, split), "//KCV-510HD/2.0.1//media/my card/");
}

}  // namespace
