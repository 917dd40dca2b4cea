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
    // Only a widget given an id carries a dynamic property; most are Qt's own parts of a list or a
    // scroll area, whose property lookup would first compare the name with every property their
    // classes declare.
    if (!widget || widget->dynamicPropertyNames().isEmpty())
        return 0;
    return widget->property(kControlIdProperty).toInt();
}

namespace {

// Depth first, each child before its own children (the order findChildren lists them in), stopping at
// the first match.
QWidget* findControl(const QObject* parent, int id)
{
    for (QObject* child : parent->children()) {
        if (child->isWidgetType() && ControlIdOf(static_cast<QWidget*>(child)) == id)
            return static_cast<QWidget*>(child);
        if (QWidget* found = findControl(child, id))
            return found;
    }
    return nullptr;
}

}  // namespace

QWidget* GetDlgItem(const QWidget* parent, int id)
{
    if (!parent || id == 0)
        return nullptr;
    return findControl(parent, id);
}
