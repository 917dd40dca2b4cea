#include "player/mainwindow/MainWindowState.h"

#include "platform/StateReset.h"

int g_SpeedUnit = SPEED_KMH;
int g_LastTimeSecond = -1;
int g_ListMapToggle = 1;
int g_ViewMode = 0;
int g_SplitterOffset = 0;
int g_ZoomPane = 0;
int g_ZoomLevelFront = -14;
int g_ZoomLevelRear = -14;
BOOL g_ViewKeySwitch = FALSE;
int g_LastSplitterOffset = 9999;
BOOL g_RateChangePending = FALSE;

namespace {

const StateReset reset([] {
    g_SpeedUnit = SPEED_KMH;
    g_LastTimeSecond = -1;
    g_ListMapToggle = 1;
    g_ViewMode = 0;
    g_SplitterOffset = 0;
    g_ZoomPane = 0;
    g_ZoomLevelFront = -14;
    g_ZoomLevelRear = -14;
    g_ViewKeySwitch = FALSE;
    g_LastSplitterOffset = 9999;
    g_RateChangePending = FALSE;
});

}  // namespace
