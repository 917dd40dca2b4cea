/*
 * Each new CWnd makes sure the once-only pre-translate filter is installed.
 */
#include "platform/ui/Wnd.h"

CWnd::CWnd(QWidget* parent) : WindowBase<QWidget>(parent)
{
    installPreTranslateFilter();
}
