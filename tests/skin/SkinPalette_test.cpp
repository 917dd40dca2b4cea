/*
 * Checks the skin palette globals: each role's COLORREF value, the byte order when converting to
 * and from QColor, and that ResetProgramState restores every entry. It also checks the UI face
 * chosen per country and its pixel-size adjustment.
 */
#include "skin/SkinPalette.h"

#include "common/ProgramState.h"
#include "platform/ui/ColorConvert.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(SkinPalette, RolesKeepTheirValuesAndConvertChannelWise)
{
    struct Case {
        COLORREF* color;
        COLORREF value;
        int r, g, b;
    };
    // COLORREF keeps red in the low byte. For example, 0x1B7AF4 is red 0xF4 = 244, green 0x7A =
    // 122 and blue 0x1B = 27; the RGB and fromQColor checks need that order both ways.
    const Case cases[] = {
        {&g_ColorAccent, 0x1B7AF4, 244, 122, 27}, {&g_ColorGraphMarker, 0x1B9DFF, 255, 157, 27},
        {&g_ColorRed, 0x0000FF, 255, 0, 0},       {&g_ColorBlue, 0xFF0000, 0, 0, 255},
        {&g_ColorPurple, 0xFF17C0, 192, 23, 255}, {&g_ColorGreen, 0x28BE38, 56, 190, 40},
        {&g_ColorBack, 0x282828, 40, 40, 40},     {&g_ColorPressed, 0x646464, 100, 100, 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(*c.color, c.value);
        EXPECT_EQ(*c.color, RGB(c.r, c.g, c.b));
        const QColor q = toQColor(*c.color);
        EXPECT_EQ(q.red(), c.r);
        EXPECT_EQ(q.green(), c.g);
        EXPECT_EQ(q.blue(), c.b);
        EXPECT_EQ(fromQColor(q), c.value);
    }
}

TEST(SkinPalette, EveryEntryIsDistinctAndComesBackAfterReset)
{
    std::set<std::string> names;
    // Every colour is overwritten so the reset has to restore each one from the entry's stored
    // value.
    for (const SkinPaletteEntry& e : g_SkinPalette) {
        names.insert(e.name);
        *e.color = 0x123456;
    }
    // The set is only as large as the entry count if no name repeats.
    EXPECT_EQ(names.size(), size_t(kSkinPaletteSize));
    ResetProgramState();
    for (const SkinPaletteEntry& e : g_SkinPalette)
        EXPECT_EQ(*e.color, e.value) << e.name;
    EXPECT_EQ(g_ColorHover, g_ColorBack);  // shared values stay shared
}

TEST(SkinPalette, FaceNameFollowsCountry)
{
    // Country 82 takes one face, and countries 1 and 81 take the other.
    EXPECT_EQ(UiFaceNameFor(82), "Verdana");
    EXPECT_EQ(UiFaceNameFor(1), "Times New Roman");
    EXPECT_EQ(UiFaceNameFor(81), "Times New Roman");
}

TEST(SkinPalette, GulimFontsAreThreePixelsSmaller)
{
    // The global face is saved here and restored at the end, so later tests see the original.
    const QString before = g_UiFaceName;
    const struct {
        const char* face;
        int rows, dialogs;  // the option rows' 15 and the picture dialogs' 20
    } cases[] = {{"Verdana", 15, 20}, {"Times New Roman", 15, 20}, {"Gulim", 12, 17}};
    for (const auto& c : cases) {
        g_UiFaceName = QLatin1String(c.face);
        // The third face shrinks both sizes by 3 (15 to 12 and 20 to 17); the other two keep them.
        EXPECT_EQ(UiFacePixelSize(15), c.rows) << c.face;
        EXPECT_EQ(UiFacePixelSize(20), c.dialogs) << c.face;
    }
    g_UiFaceName = before;
}
