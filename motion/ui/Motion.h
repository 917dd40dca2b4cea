#pragma once
// The motion-area grid editor of one channel (controls 189 front, 190 rear): an 8 x 6 grid of cells
// over a still frame of the video. The main window links it to the rectangle editor of the same
// channel and shows one of the two while the motion area is edited.

#include "platform/ui/Wnd.h"

class CMotionAMBACtrl;

class CMotion : public CWnd {
public:
    explicit CMotion(QWidget* parent = nullptr, int id = 0);

    // The rectangle editor of the same channel.
    CMotionAMBACtrl* m_pAmbaCtrl = nullptr;
    // Rectangle mode (models 304-306).
    BOOL m_bAmbaMode = FALSE;
    // First row, first column, last row, last column of the rectangle.
    int m_nAmbaSel[4] = {0, 0, 0, 0};
    // The still frame's size, taken from the player's video size.
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;

    // Loads the channel's still frame (1 front, 2 rear) from the main window's snapshot file; FALSE
    // when there is none.
    BOOL LoadSnapshot(int channel);
};
