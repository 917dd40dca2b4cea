#pragma once
// Program-wide values of the main window: the speed unit the readout uses, the second the time label
// showed last, the motion-area command's busy latch, the view and zoom the keys and the mouse chose,
// and the splitter's drag. The main window writes them; the position tick reads the unit and the
// motion-area command sets the latch.

#include "platform/WinTypes.h"

enum MainWindowTimer : int {
    TIMER_AFTER_OPEN = 200,
    TIMER_RELAYOUT = 202,
    TIMER_VIEW_SWITCH = 203,
    TIMER_MOTION_SNAPSHOT = 205,
    TIMER_AUTO_NEXT = 210,
    TIMER_START_UPDATER = 300,
};

enum ViewMode : int {
    VIEW_BOTH = 0,
    VIEW_FRONT = 1,
    VIEW_REAR = 2,
};

enum SpeedUnit : int {
    SPEED_KMH = 21,
    SPEED_MPH = 22,
};

extern int g_SpeedUnit;       // SPEED_KMH or SPEED_MPH
extern int g_LastTimeSecond;  // the whole second last shown by the time label; -1 none
extern int g_ListMapToggle;
extern int g_ViewMode;        // 0 both panes, 1 front, 2 rear
extern int g_SplitterOffset;  // the splitter's drag between video and graph
extern int g_ZoomPane;        // the pane the magnifier acts on
extern int g_ZoomLevelFront;
extern int g_ZoomLevelRear;
extern BOOL g_ViewKeySwitch;  // the view came from the keys 1-3
extern int g_LastSplitterOffset;
extern BOOL g_RateChangePending;  // the play rate must be applied again at the next play (set by a scan)
