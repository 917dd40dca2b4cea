#pragma once
// Program-wide values of the main window: the speed unit the readout uses, the second the time label
// showed last, the list/map toggle and the splitter's drag. The main window writes them; the position
// tick reads the unit.

#include "platform/WinTypes.h"

enum MainWindowTimer : int {
    TIMER_AFTER_OPEN = 200,
    TIMER_RELAYOUT = 202,
    TIMER_VIEW_SWITCH = 203,
    TIMER_MOTION_SNAPSHOT = 205,
    TIMER_AUTO_NEXT = 210,
    TIMER_START_UPDATER = 300,
};

enum SpeedUnit : int {
    SPEED_KMH = 21,
    SPEED_MPH = 22,
};

extern int g_SpeedUnit;       // SPEED_KMH or SPEED_MPH
extern int g_LastTimeSecond;  // the whole second last shown by the time label; -1 none
extern int g_ListMapToggle;
extern int g_SplitterOffset;  // the splitter's drag between video and graph
extern int g_LastSplitterOffset;
