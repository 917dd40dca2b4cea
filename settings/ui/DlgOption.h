#pragma once
// The device settings dialog: reads the open model's record from the card into its own store,
// shows one tab per settings page of the model, and writes the record back on OK (after the Wi-Fi
// checks) or after Init (the factory record). Cancel and closing the window leave the card as it
// was. A save that fails says why and keeps the dialog open with every edit. The dialog does not
// open (DoModal -1, nothing shown) without a model, with a settings file that cannot be opened for
// reading and writing, or when a page cannot be created.

#include "settings/SetupFile.h"
#include "settings/StructSetup.h"
#include "settings/ui/OptionPage.h"
#include "skin/DrawFrame.h"

class CSkinButton;
class TabCtrlComplex;

class CDlgOption : public CDrawFrame {
public:
    explicit CDlgOption(QWidget* parent = nullptr,
                        const OptionPageFactories& factories = DefaultOptionPageFactories());
    ~CDlgOption() override;

    int OnCreate() override;
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnSkinButton(UINT id);

    // Places the tab control from the placeholder, the client and the page size; once.
    void LayoutTabControl();

    // The page of a page-table row, null when the model has none or nobody builds it yet.
    COptionPage* Page(int index) const { return m_pages[std::size_t(index)]; }
    TabCtrlComplex* TabCtrl() const { return m_pTabCtrl; }

    static constexpr UINT kTemplateId = 111;

    CStructSetup m_Setup;

private:
    void OnInit();
    void OnOk();
    void showSaveFailure(const SetupFileResult& result);

    OptionPageFactories m_factories;
    std::array<COptionPage*, OPTION_PAGE_COUNT> m_pages{};
    TabCtrlComplex* m_pTabCtrl = nullptr;
    CWnd* m_pPlaceholder = nullptr;
    CSkinButton* m_btnInit = nullptr;
    CSkinButton* m_btnOk = nullptr;
    CSkinButton* m_btnCancel = nullptr;
    int m_nModelCode = 0;
};
