#pragma once
// The "Parking Mode Setting" page: up to ten rows of parking settings of the open model on
// template 115, repaired on load and written into the record on each click. Codes 205 and 303 also
// choose their battery cut-off level (one list per battery type, the one of the checked battery
// shown) and 303 its cut-off time from drop-down buttons laid over a row of radios.

#include "settings/ui/RowPageBase.h"

class CDropButton;

class CDlgTabOption2 : public CRowPageBase {
public:
    CDlgTabOption2(QWidget* parent, CStructSetup* setup);
    ~CDlgTabOption2() override;

    OptionPageModel PageModel() const override;
    OptionPageLayout PageLayout() const override;
    OptionLoad LoadRecord(BYTE* record) const override;
    OptionEffects ClickEffects(UINT id) const override;
    bool HasBand(int row) const override;

    // The radios, then the drop buttons of the model, once.
    void SetRowCaptions();
    // The radios, then the drop buttons as the record says.
    void LoadFromSetup() override;
    // A battery radio also moves the cut level and swaps the level buttons.
    void OnRadioClick(UINT id);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    static constexpr UINT kTemplateId = 115;

    // Owned by the page; null for models without them.
    CDropButton* m_pCutLevel12V = nullptr;
    CDropButton* m_pCutLevel24V = nullptr;
    CDropButton* m_pCutTime = nullptr;

private:
    CDropButton* createDropButton(const QString& caption, UINT id, int row);
    void showCutButtons();
};
