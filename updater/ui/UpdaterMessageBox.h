#pragma once
// The update program's message box: the shared box built from template 134, modeless, with only the
// OK button (1024) for its one type, text in the UI face at 15 pixels, and destroyed (not ended) by
// its button, Esc, Enter or Space. Whoever shows it waits until it is destroyed.

#include "skin/DlgMessage.h"

// The box's build: template 134 of 224 x 125 dialog units with buttons 1022, 1023 and 1024.
DlgMessageOptions UpdaterMessageBoxOptions();

class UpdaterMessageBox : public CDlgMessage {
public:
    explicit UpdaterMessageBox(QWidget* parent = nullptr);
};
