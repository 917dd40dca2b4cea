#include "settings/ui/OptionPage.h"

#include "settings/ui/DlgTabOption1.h"
#include "settings/ui/DlgTabOption2.h"
#include "settings/ui/DlgTabOption3.h"

namespace {

template <class Page>
COptionPage* makePage(QWidget* tabHost, CStructSetup* setup)
{
    return new Page(tabHost, setup);
}

}  // namespace

COptionPage::COptionPage(QWidget* parent, CStructSetup* setup) : CWnd(parent), m_pSetup(setup) {}

const OptionPageFactories& DefaultOptionPageFactories()
{
    static const OptionPageFactories factories = {
        makePage<CDlgTabOption1>,  // OPTION_PAGE_DRIVING
        makePage<CDlgTabOption2>,  // OPTION_PAGE_PARKING
        makePage<CDlgTabOption3>,  // OPTION_PAGE_GENERAL
        nullptr,                   // OPTION_PAGE_WIFI
        nullptr,                   // OPTION_PAGE_VOLTAGE
        nullptr,                   // OPTION_PAGE_ADVANCED
    };
    return factories;
}
