#pragma once
// The About box (template 100): the program's icon and name, a year line and an OK button, run
// modally from the About item of the caption menu.

#include "platform/ui/DialogEx.h"

class CAboutDlg : public CDialogEx {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    static constexpr int kOkId = 1;
};
