#pragma once
// The main window's timer ids and speed units, shared with the tests that drive the window.

#include "platform/WinTypes.h"

enum MainWindowTimer : int {
    TIMER_AFTER_OPEN = 200,
    TIMER_RELAYOUT = 202,
    TIMER_VIEW_SWITCH = 203,
    TIMER_MOTION_SNAPSHOT = 205,
    TIMER_AUTO_NEXT = 210,
    TIMER_MEDIA_CLOCK = 211,
    TIMER_START_UPDATER = 300,
};

enum SpeedUnit : int {
    SPEED_KMH = 21,
    SPEED_MPH = 22,
};
