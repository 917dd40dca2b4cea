#pragma once
// The skin palette: one program-wide COLORREF per role. Roles that share a value stay separate
// because each is read by a different kind of window. The main windows of both programs call
// SetSkinPalette() once before anything paints; the values also start out set, so a window built
// on its own (a tool run alone, a test) paints in the same colours.

#include "platform/WinTypes.h"

#include <QtCore/QString>

extern COLORREF g_ColorVideoBack;
extern COLORREF g_ColorDropTextOpen;
extern COLORREF g_ColorDropText;
extern COLORREF g_ColorDropFillOpen;
extern COLORREF g_ColorDropFill;
extern COLORREF g_ColorListBack;
extern COLORREF g_ColorHeaderText;
extern COLORREF g_ColorHeaderLine;
extern COLORREF g_ColorHeaderBack;
extern COLORREF g_ColorDialogText;
extern COLORREF g_ColorOptionText;
extern COLORREF g_ColorPressed;
extern COLORREF g_ColorHover;
extern COLORREF g_ColorFace;
extern COLORREF g_ColorGraphMarker;
extern COLORREF g_ColorGraph4;
extern COLORREF g_ColorGraph3;
extern COLORREF g_ColorGraph2;
extern COLORREF g_ColorGraph1;
extern COLORREF g_ColorBack;
extern COLORREF g_ColorCaptionBack;
extern COLORREF g_ColorDimText;
extern COLORREF g_ColorGrey;
extern COLORREF g_ColorAccent;
extern COLORREF g_ColorRed;
extern COLORREF g_ColorGreen;
extern COLORREF g_ColorPurple;
extern COLORREF g_ColorBlue;
extern COLORREF g_ColorText;
extern COLORREF g_ColorAccentText;

// One entry of the palette, for code that walks all of them (the reset, tests).
struct SkinPaletteEntry {
    const char* name;
    COLORREF* color;
    COLORREF value;
};
inline constexpr int kSkinPaletteSize = 30;
// The entries in declaration order.
extern const SkinPaletteEntry g_SkinPalette[kSkinPaletteSize];

// Writes every entry with its skin value.
void SetSkinPalette();

// The face of the fonts of every skinned window (the value panel alone uses "Arial"). Each program
// sets it once from its country code, with the palette, before it builds a window.
extern QString g_UiFaceName;
void SetUiFace(int countryCode);
// The Korean system face some controls size their fonts for (its Latin family name, which the font
// itself carries as well).
inline constexpr const char* kGulimFace = "Gulim";
// The pixel size of a font in the UI face: Gulim's glyphs run larger, so its fonts are 3 pixels
// smaller than pixels.
int UiFacePixelSize(int pixels);

// The UI font face for a country code: "Verdana" for 82, "Times New Roman" for everything else.
QString UiFaceNameFor(int countryCode);
