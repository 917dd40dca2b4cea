// The save folder made from a picked folder.

#include "settings/SavePath.h"

#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

// Checks SaveFolderFor, which turns a picked folder into the save folder with a trailing slash, or
// refuses it with std::nullopt.
TEST(SavePath, PickedFolderGivesTheSaveFolderOrARefusal)
{
    struct Case {
        QString picked;
        bool vga;
        std::optional<QString> folder;
    } const cases[] = {
        {"/home/me/Videos", false, "/home/me/Videos/VU-VOVEREVO/"},
        {"/home/me/Videos/", false, "/home/me/Videos/VU-VOVEREVO/"},
        {"/", false, "/VU-VOVEREVO/"},
        {"/media/My VU-VOVEREVO", false, "/media/My VU-VOVEREVO/"},
        {"/media/VU-VOVEREVO old/x", false, "/media/VU-VOVEREVO old/x/"},
        {"/media/vu-vovereVO", false, "/media/vu-vovereVO/VU-VOVEREVO/"},
        {"/data", true, "/data/DU DOZ/"},
        {"/data/DU DOZ/", true, "/data/DU DOZ/"},
        {"/data/VU-VOVEREVO", true, "/data/VU-VOVEREVO/DU DOZ/"},
        {QString::fromUtf8("/home/me/동영상"), false, QString::fromUtf8("/home/me/동영상/VU-VOVEREVO/")},
        {"/mnt/c:/x_y.z, w-1", false, "/mnt/c:/x_y.z, w-1/VU-VOVEREVO/"},
        {"/home/me/a(b)", false, std::nullopt},
        {QString::fromUtf8("/home/me/café"), false, std::nullopt},
        {"/home/me/a\\b", true, std::nullopt},
        {QString::fromUtf8("/home/me/ビデオ"), false, std::nullopt},
    };
    // The folder name is appended unless the path already contains it anywhere, matched
    // case-sensitively, so the lowercase variant still gets it. The VGA flag picks the other name.
    // Parentheses, a backslash, é and katakana are refused, while Korean, commas and colons pass.
    for (const Case& c : cases)
        EXPECT_EQ(SaveFolderFor(c.picked, c.vga), c.folder) << c.picked.toStdString();
}

}  // namespace
