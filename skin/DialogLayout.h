#pragma once
// Dialog templates are laid out in dialog units of the 8-point dialog font. At 96 DPI its base
// units are 6 x 13 pixels, so x = MulDiv(units, 6, 4) and y = MulDiv(units, 13, 8), rounded half
// away from zero as MulDiv does; every template size and control position goes through this rule.

#include "platform/WinTypes.h"

#include <QtWidgets/QWidget>

inline constexpr int kDialogBaseUnitX = 6;
inline constexpr int kDialogBaseUnitY = 13;

int MulDiv(int number, int numerator, int denominator);
int DialogUnitsToPixelsX(int units);
int DialogUnitsToPixelsY(int units);
// A rectangle in dialog units (left, top, right, bottom) to pixels.
RECT MapDialogRect(const RECT& units);
// A control at (x, y) of size (w, h), all in dialog units, to a pixel rectangle.
RECT DialogControlRect(int x, int y, int w, int h);

// The child window (any depth) of parent whose control id is id; nullptr when none.
QWidget* GetDlgItem(const QWidget* parent, int id);
// The control id of a window of the program (CWnd or CDialogEx); 0 for any other widget.
int ControlIdOf(const QWidget* widget);
