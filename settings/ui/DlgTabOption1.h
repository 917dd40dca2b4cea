#pragma once
// The "Driving Mode Setting" page: up to ten rows of driving settings of the open model on
// template 114, repaired on load and written into the record on each click.

#include "settings/ui/RowPageBase.h"

class CDlgTabOption1 : public CRowPageBase {
public:
    CDlgTabOption1(QWidget* parent, CStructSetup* setup);

    OptionPageModel PageModel() const override;
    OptionEffects ClickEffects(UINT id) const override;

    static constexpr UINT kTemplateId = 114;
};
