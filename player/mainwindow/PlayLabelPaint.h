#pragma once
// The one way the main window's text labels paint: the client area filled, the text centred on one
// line in the accent colour, through one off-screen picture.

#include "platform/WinTypes.h"
#include "skin/SkinPalette.h"

#include <QtCore/QString>

class QWidget;

void PaintPlayLabel(QWidget& label, const QString& face, int fontHeight, COLORREF fill, const QString& text);
