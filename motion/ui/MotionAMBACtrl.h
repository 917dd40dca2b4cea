#pragma once
// The motion-area rectangle editor of one channel (controls 1053 front, 1054 rear): a node
// rectangle on a grid of 6 rows and 8 columns over the still frame. The main window only shows,
// hides and redraws it.

#include "platform/ui/Wnd.h"

class CMotionAMBACtrl : public CWnd {
public:
    explicit CMotionAMBACtrl(QWidget* parent = nullptr, int id = 0);
};
