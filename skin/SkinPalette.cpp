/*
 * Defines every skin colour once through an X-macro list. Each colour gets a global variable that
 * starts at its skin value, plus a table entry that pairs its name and address with that value.
 * SetSkinPalette writes the values back through the table. The reset registered below does the
 * same and also empties the UI face name.
 */
#include "skin/SkinPalette.h"

#include "platform/StateReset.h"

// This list is the single source for both the variables and g_SkinPalette. Its 30 entries must
// match kSkinPaletteSize, and more entries than that fail to compile.
#define KCV_SKIN_COLORS(X)           \
    X(g_ColorVideoBack, 0x000000)    \
    X(g_ColorDropTextOpen, 0xFFFFFF) \
    X(g_ColorDropText, 0xC8C8C8)     \
    X(g_ColorDropFillOpen, 0x7F7F7F) \
    X(g_ColorDropFill, 0x7F7F7F)     \
    X(g_ColorListBack, 0xFFFFFF)     \
    X(g_ColorHeaderText, 0x000000)   \
    X(g_ColorHeaderLine, 0xFAFAFA)   \
    X(g_ColorHeaderBack, 0xC8C8C8)   \
    X(g_ColorDialogText, 0xFFFFFF)   \
    X(g_ColorOptionText, 0xFFFFFF)   \
    X(g_ColorPressed, 0x646464)      \
    X(g_ColorHover, 0x282828)        \
    X(g_ColorFace, 0x000000)         \
    X(g_ColorGraphMarker, 0x1B9DFF)  \
    X(g_ColorGraph4, 0x008080)       \
    X(g_ColorGraph3, 0xFF9900)       \
    X(g_ColorGraph2, 0x00FF00)       \
    X(g_ColorGraph1, 0x0000FF)       \
    X(g_ColorBack, 0x282828)         \
    X(g_ColorCaptionBack, 0x000000)  \
    X(g_ColorDimText, 0x282828)      \
    X(g_ColorGrey, 0x989898)         \
    X(g_ColorAccent, 0x1B7AF4)       \
    X(g_ColorRed, 0x0000FF)          \
    X(g_ColorGreen, 0x28BE38)        \
    X(g_ColorPurple, 0xFF17C0)       \
    X(g_ColorBlue, 0xFF0000)         \
    X(g_ColorText, 0xFFFFFF)         \
    X(g_ColorAccentText, 0x000000)

#define KCV_DEFINE_COLOR(name, value) COLORREF name = value;
KCV_SKIN_COLORS(KCV_DEFINE_COLOR)
#undef KCV_DEFINE_COLOR

#define KCV_ENTRY(name, value) {#name, &name, value},
const SkinPaletteEntry g_SkinPalette[kSkinPaletteSize] = {KCV_SKIN_COLORS(KCV_ENTRY)};
#undef KCV_ENTRY

QString g_UiFaceName;

namespace {
StateReset reset([] {
    SetSkinPalette();
    g_UiFaceName.clear();
});
}  // namespace

void SetSkinPalette()
{
    for (const SkinPaletteEntry& e : g_SkinPalette)
        *e.color = e.value;
}

QString UiFaceNameFor(int countryCode)
{
    // Only 82 picks Verdana; every other code, including 0 and negative codes, gets Times New
    // Roman.
    return countryCode == 82 ? QStringLiteral("Verdana") : QStringLiteral("Times New Roman");
}

void SetUiFace(int countryCode)
{
    g_UiFaceName = UiFaceNameFor(countryCode);
}

int UiFacePixelSize(int pixels)
{
    // Only the exact face "Gulim" loses 3 pixels, so 15 becomes 12; any other face keeps the size.
    return g_UiFaceName == QLatin1String(kGulimFace) ? pixels - 3 : pixels;
}
