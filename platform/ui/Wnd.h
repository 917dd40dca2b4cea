#pragma once

#include "platform/ui/WindowBase.h"

#include <QtWidgets/QWidget>

// A plain window or control of the program: a QWidget that receives the program's messages.
class CWnd : public WindowBase<QWidget> {
public:
    explicit CWnd(QWidget* parent = nullptr);
};
