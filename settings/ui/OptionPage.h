#pragma once
// What the settings dialog knows of its pages: a child window of the tab control that edits the
// store's current record of g_ModelCode, loads it when created and again whenever its tab is made
// current. The dialog builds each page through the factory of its page-table row.

#include "platform/ui/Wnd.h"
#include "settings/OptionPages.h"

#include <array>

class CStructSetup;

class COptionPage : public CWnd {
public:
    // setup is the dialog's store; it is set before the page builds its controls.
    COptionPage(QWidget* parent, CStructSetup* setup);

    // Shows the record (repairing the values the page repairs, in the record).
    virtual void LoadFromSetup() {}
    // OK on the models that set the device time: the general page writes a confirmed time into
    // the record.
    virtual void ApplyTimeSetting() {}

    CStructSetup* m_pSetup;
};

// Builds a page on the tab control for the store; null when the page cannot be created.
using OptionPageFactory = COptionPage* (*)(QWidget* tabHost, CStructSetup* setup);
// One factory per page-table row, in table order; a row without one gets no page and no tab.
using OptionPageFactories = std::array<OptionPageFactory, OPTION_PAGE_COUNT>;

// The program's pages. Each page fills its own row here; there is no registration at start-up,
// since a static library drops objects that nothing refers to.
const OptionPageFactories& DefaultOptionPageFactories();
