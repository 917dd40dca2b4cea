#pragma once
// The base of every dialog of the program, in the design's name: the windows are written against
// its DoModal, EndDialog and OnInitDialog, and it keeps the order they rely on (OnCreate, then
// OnInitDialog, then the first show) and the end code a dialog returns however it was closed.

#include "platform/ui/WindowBase.h"

#include <QtWidgets/QDialog>

#include <optional>

// A dialog of the program. DoModal runs it and returns the code given to EndDialog; closing it any
// other way (the window's close, Esc reaching the dialog) ends it with IDCANCEL.
class CDialogEx : public WindowBase<QDialog> {
public:
    explicit CDialogEx(QWidget* parent = nullptr);

    // Runs OnCreate and OnInitDialog, then the modal loop. A dialog that ends during either of
    // them (OnCreate's -1, or EndDialog) is never shown, and DoModal returns that code at once.
    virtual int DoModal();
    void EndDialog(int result);

    // Runs once before the dialog is first shown (modal or not), before OnInitDialog; -1 ends it.
    virtual int OnCreate() { return 0; }
    // Runs once, after OnCreate and before the first show; dialogs set up their controls here.
    virtual BOOL OnInitDialog() { return TRUE; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // OnCreate and OnInitDialog, once; false when either ended the dialog.
    bool runPreShow();

    bool initDone_ = false;
    bool inPreShow_ = false;
    std::optional<int> earlyEnd_;
};
