#pragma once
// The base of the program's plain windows and controls, in the design's name: a widget that gets the
// program's messages (WindowProc, timers, PreTranslateMessage) the way the window code expects.

#include "platform/ui/WindowBase.h"

#include <QtWidgets/QWidget>

// A plain window or control of the program: a QWidget that receives the program's messages.
class CWnd : public WindowBase<QWidget> {
public:
    explicit CWnd(QWidget* parent = nullptr);
};
