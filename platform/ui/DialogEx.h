#pragma once

#include "platform/ui/WindowBase.h"

#include <QtWidgets/QDialog>

// A dialog of the program. DoModal runs it and returns the code given to EndDialog; closing it any
// other way (the window's close, Esc reaching the dialog) ends it with IDCANCEL.
class CDialogEx : public WindowBase<QDialog> {
public:
    explicit CDialogEx(QWidget* parent = nullptr);

    virtual int DoModal();
    void EndDialog(int result);

    // Runs once, just before the dialog is first shown (modal or not); dialogs set up their
    // controls here.
    virtual BOOL OnInitDialog() { return TRUE; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool initDone_ = false;
};
