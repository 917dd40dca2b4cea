#pragma once
// COLORREF (0x00BBGGRR) to and from Qt's colour type, for the code that paints.

#include "platform/WinTypes.h"

#include <QtGui/QColor>

inline QColor toQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
inline COLORREF fromQColor(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}
