/*
 * CWnd builds its QWidget base and installs its pre-translate filter when it is constructed.
 */
#include "platform/Wnd.h"

CWnd::CWnd(QWidget* parent) : WindowBase<QWidget>(parent)
{
    installPreTranslateFilter();
}
