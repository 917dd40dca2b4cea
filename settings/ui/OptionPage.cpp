/*
 * Defines the page base constructor and the table of page factories, with one makePage
 * instantiation per page class in page-table order.
 */
#include "settings/ui/OptionPage.h"

#include "settings/ui/DlgTabOption1.h"
#include "settings/ui/DlgTabOption2.h"
#include "settings/ui/DlgTabOption3.h"
#include "settings/ui/DlgTabOption4.h"
#include "settings/ui/DlgTabOptionVolt.h"
#include "settings/ui/DlgTabOptionWifi.h"

namespace {

// Gives each page class a function of the OptionPageFactory signature that builds it on tabHost.
template <class Page>
COptionPage* makePage(QWidget* tabHost, CStructSetup* setup)
{
    return new Page(tabHost, setup);
}

}  // namespace

COptionPage::COptionPage(QWidget* parent, CStructSetup* setup) : CWnd(parent), m_pSetup(setup) {}

const OptionPageFactories& DefaultOptionPageFactories()
{
    // Built on the first call; every row has a factory, and the order must follow the OPTION_PAGE_
    // rows named in the comments.
    static const OptionPageFactories factories = {
        makePage<CDlgTabOption1>,     // OPTION_PAGE_DRIVING
        makePage<CDlgTabOption2>,     // OPTION_PAGE_PARKING
        makePage<CDlgTabOption3>,     // OPTION_PAGE_GENERAL
        makePage<CDlgTabOptionWifi>,  // OPTION_PAGE_WIFI
        makePage<CDlgTabOptionVolt>,  // OPTION_PAGE_VOLTAGE
        makePage<CDlgTabOption4>,     // OPTION_PAGE_ADVANCED
    };
    return factories;
}
