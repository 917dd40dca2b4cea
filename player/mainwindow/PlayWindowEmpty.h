#pragma once
// The placeholder of a video pane (controls 194 front, 197 rear): a black area with a text that says
// why no video shows there. The panes' owner (PlayPanes) writes m_nState, then shows the control.

#include "platform/ui/Wnd.h"

enum PlaceholderState {
    // Black without text: a recording is being opened, so nothing is missing and nothing has ended.
    PH_BLANK = -1,
    PH_NO_FILE = 0,
    PH_PLAYBACK_DONE = 1,
    PH_NO_FRONT = 2,
    PH_FRONT_DONE = 3,
    PH_NO_REAR = 4,
    PH_REAR_DONE = 5,
};

// The text of a state; empty for any other value.
QString PlaceholderText(int state);

class CPlayWindowEmpty : public CWnd {
public:
    explicit CPlayWindowEmpty(QWidget* parent = nullptr, int id = 0);

    RECT m_rcClient{};
    int m_nState = PH_BLANK;

protected:
    void paintEvent(QPaintEvent*) override;
};
