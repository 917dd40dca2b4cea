/*
 * Supplies the driving page's rules to CRowPageBase. Each call builds the page model, or a click's
 * effects, from the open model, the country code and the record, with no effects while no record
 * is attached.
 */
#include "settings/ui/DlgTabOption1.h"

#include "common/ProgramState.h"
#include "settings/DrivingPage.h"

CDlgTabOption1::CDlgTabOption1(QWidget* parent, CStructSetup* setup)
    : CRowPageBase(parent, setup, RowPageTemplate114())
{
    SetRowTitles();
    SetRowCaptions();
}

OptionPageModel CDlgTabOption1::PageModel() const
{
    return DrivingPageModel(g_ModelCode, g_CountryCode, Record());
}

OptionEffects CDlgTabOption1::ClickEffects(UINT id) const
{
    const BYTE* record = Record();
    return record ? ClickDrivingRadio(g_ModelCode, g_CountryCode, record, id) : OptionEffects{};
}
