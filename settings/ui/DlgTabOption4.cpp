/*
 * Runs the advanced settings page on CRowPageBase. The page model and click effects come from the
 * advanced-page functions, which also take the firmware number. The constructor hides the radios
 * that AdvancedRadioShown rules out and adds a note shown only when AdvancedPageHasNote says so.
 */
#include "settings/ui/DlgTabOption4.h"

#include "common/ProgramState.h"
#include "platform/StringTable.h"
#include "settings/AdvancedPage.h"
#include "settings/ui/OptionString.h"
#include "skin/DialogLayout.h"
#include "skin/SkinRadioButton.h"

CDlgTabOption4::CDlgTabOption4(QWidget* parent, CStructSetup* setup)
    : CRowPageBase(parent, setup, RowPageTemplateOneLine())
{
    SetRowTitles();
    SetRowCaptions();
    // Radios are hidden after SetRowCaptions, so these hidden radios do not reappear when the
    // captions are set.
    for (const OptionRadioView& view : LayoutOptionPage(PageModel()).radios) {
        if (!AdvancedRadioShown(g_ModelCode, view.id, g_FirmwareNumber))
            Radio(view.id)->hide();
    }
    m_pNote = new COptionString(this, int(kNoteId));
    m_pNote->MoveWindow(DialogControlRect(3, 219, 540, 31));
    m_pNote->SetText(loadString(kAdvancedNoteId), FALSE);
    m_pNote->setVisible(AdvancedPageHasNote(g_ModelCode));
}

OptionPageModel CDlgTabOption4::PageModel() const
{
    return AdvancedPageModel(g_ModelCode, g_IsQhdModel != FALSE);
}

OptionEffects CDlgTabOption4::ClickEffects(UINT id) const
{
    const BYTE* record = Record();
    // Without a record a click has no effects.
    return record ? ClickAdvancedRadio(g_ModelCode, g_IsQhdModel != FALSE, g_FirmwareNumber, record, id)
                  : OptionEffects{};
}
