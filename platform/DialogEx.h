#pragma once

#include "platform/WindowBase.h"

#include <QtWidgets/QDialog>

// A dialog of the program. DoModal runs it and returns the code given to EndDialog; closing it any
// other way (the window's close, Esc reaching the dialog) ends it with IDCANCEL.
class CDialogEx : public WindowBase<QDialog> {
public:
    explicit CDialogEx(QWidget* parent = nullptr);

    virtual int DoModal();
    void EndDialog(int result);

    void reject() override;
};
