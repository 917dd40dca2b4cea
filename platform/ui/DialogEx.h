#pragma once

#include "platform/ui/WindowBase.h"

#include <QtWidgets/QDialog>

#include <optional>

// A dialog of the program. DoModal runs it and returns the code given to EndDialog; closing it any
// other way (the window's close, Esc reaching the dialog) ends it with IDCANCEL.
//
// Before the first show, once per dialog, OnCreate and then OnInitDialog run. When OnCreate returns
// -1, or either of them calls EndDialog, the window is never shown and DoModal returns -1 or the
// code given to EndDialog.
class CDialogEx : public WindowBase<QDialog> {
public:
    explicit CDialogEx(QWidget* parent = nullptr);

    virtual int DoModal();
    void EndDialog(int result);

    // Builds what the dialog cannot be shown without; 0, or -1 when it cannot be shown at all.
    virtual int OnCreate() { return 0; }
    // Sets up the controls once they exist; runs after OnCreate.
    virtual BOOL OnInitDialog() { return TRUE; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Runs OnCreate and OnInitDialog once; the code the dialog ended with before its show, if any.
    std::optional<int> runPreShow();

    bool initDone_ = false;
    bool inPreShow_ = false;
    std::optional<int> preShowEnd_;
};
