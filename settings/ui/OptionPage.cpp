#include "settings/ui/OptionPage.h"

COptionPage::COptionPage(QWidget* parent, CStructSetup* setup) : CWnd(parent), m_pSetup(setup) {}

const OptionPageFactories& DefaultOptionPageFactories()
{
    static const OptionPageFactories factories = {
        nullptr,  // OPTION_PAGE_DRIVING
        nullptr,  // OPTION_PAGE_PARKING
        nullptr,  // OPTION_PAGE_GENERAL
        nullptr,  // OPTION_PAGE_WIFI
        nullptr,  // OPTION_PAGE_VOLTAGE
        nullptr,  // OPTION_PAGE_ADVANCED
    };
    return factories;
}
