#include "skin/DialogLayout.h"

#include "platform/ui/DialogEx.h"
#include "platform/ui/Wnd.h"

#include <cstdlib>

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const long long product = static_cast<long long>(number) * numerator;
    const long long half = std::llabs(static_cast<long long>(denominator)) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const long long q = (std::llabs(product) + half) / std::llabs(static_cast<long long>(denominator));
    return int(negative ? -q : q);
}

int DialogUnitsToPixelsX(int units)
{
    return MulDiv(units, kDialogBaseUnitX, 4);
}

int DialogUnitsToPixelsY(int units)
{
    return MulDiv(units, kDialogBaseUnitY, 8);
}

RECT MapDialogRect(const RECT& units)
{
    return RECT{DialogUnitsToPixelsX(units.left), DialogUnitsToPixelsY(units.top),
                DialogUnitsToPixelsX(units.right), DialogUnitsToPixelsY(units.bottom)};
}

RECT DialogControlRect(int x, int y, int w, int h)
{
    return MapDialogRect(RECT{x, y, x + w, y + h});
}

int ControlIdOf(const QWidget* widget)
{
    if (auto* wnd = dynamic_cast<const CWnd*>(widget))
        return wnd->GetDlgCtrlID();
    if (auto* dlg = dynamic_cast<const CDialogEx*>(widget))
        return dlg->GetDlgCtrlID();
    return widget ? widget->property(kControlIdProperty).toInt() : 0;
}

QWidget* GetDlgItem(const QWidget* parent, int id)
{
    if (!parent || id == 0)
        return nullptr;
    for (QWidget* child : parent->findChildren<QWidget*>()) {
        if (ControlIdOf(child) == id)
            return child;
    }
    return nullptr;
}
