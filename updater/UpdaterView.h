#pragma once
// What the update program's core asks of its window. The window only forwards: it draws what the core
// hands it and reads the core's status text when it repaints. All calls come on the UI thread.

#include <QtCore/QString>

class UpdaterView {
public:
    virtual ~UpdaterView() = default;

    // The progress bar, 0 to 100.
    virtual void SetProgressPos(int percent) = 0;
    // The status line and the texts around it are to be repainted from UpdaterCore::m_strStatus.
    virtual void RepaintStatus() = 0;
    // The "(i / n)" counter of the item being installed.
    virtual void SetCounterText(const QString& text) = 0;
    // The description box.
    virtual void SetDescription(const QString& text) = 0;
    // A message the user acknowledges; returns once the box is gone.
    virtual void ShowMessage(const QString& text) = 0;
    // The window closes itself; the program ends.
    virtual void CloseWindow() = 0;
};
