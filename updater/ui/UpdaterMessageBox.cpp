/*
 * Builds the update program's message box from fixed options, then swaps the shared box's three
 * plain skin buttons for buttons that draw this program's caption.
 */
#include "updater/ui/UpdaterMessageBox.h"

#include "updater/ui/UpdaterButton.h"

DlgMessageOptions UpdaterMessageBoxOptions()
{
    DlgMessageOptions options;
    options.templateId = 134;
    options.templateSize = SIZE{224, 125};
    options.buttonIds[0] = 1022;
    options.buttonIds[1] = 1023;
    // Only the third slot gets the id that UpdaterButtonCaption gives an OK caption.
    options.buttonIds[2] = kUpdaterOkButtonId;
    options.buttonRects[0] = RECT{7, 106, 75, 121};
    options.buttonRects[1] = RECT{82, 106, 150, 121};
    options.buttonRects[2] = RECT{156, 106, 224, 121};
    options.fontHeight = 15;
    options.bringToTop = false;
    options.destroyOnAnswer = true;
    return options;
}

UpdaterMessageBox::UpdaterMessageBox(QWidget* parent) : CDlgMessage(parent, UpdaterMessageBoxOptions())
{
    setWindowTitle(QStringLiteral("Dialog"));
    // The shared box made plain skin buttons; this program's buttons take their places.
    for (CSkinButton** slot : {&m_btnLeft, &m_btnMiddle, &m_btnRight}) {
        CSkinButton* shared = *slot;
        auto* own = new UpdaterButton(shared->parentWidget(), shared->GetDlgCtrlID());
        own->setGeometry(shared->geometry());
        // The caption depends on this mode together with the id, so both carry over.
        own->m_nCaptionMode = shared->m_nCaptionMode;
        // isHidden is read rather than isVisible, so that buttons of a box not yet shown keep
        // their state.
        own->setVisible(!shared->isHidden());
        delete shared;
        *slot = own;
    }
}
