#pragma once
// The "Advanced Setting" page (codes 304-306) on template 117: the rows of the model's layout, the
// note under the 304 rows, and the warnings before a change that makes the device format its card.
// Showing the page or clicking any radio repairs every byte of the page.

#include "settings/ui/RowPageBase.h"

class COptionString;

class CDlgTabOption4 : public CRowPageBase {
public:
    CDlgTabOption4(QWidget* parent, CStructSetup* setup);

    static constexpr UINT kTemplateId = 117;
    static constexpr UINT kNoteId = 1052;

    OptionPageModel PageModel() const override;
    OptionEffects ClickEffects(UINT id) const override;

    COptionString* Note() const { return m_pNote; }

private:
    COptionString* m_pNote = nullptr;
};
