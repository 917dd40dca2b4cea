#include "player/mainwindow/MainWindowState.h"

#include "platform/StateReset.h"

int g_SpeedUnit = SPEED_KMH;
int g_LastTimeSecond = -1;
BOOL g_MotionBusy = FALSE;
double g_MotionBusySince = 0;

namespace {

const StateReset reset([] {
    g_SpeedUnit = SPEED_KMH;
    g_LastTimeSecond = -1;
    g_MotionBusy = FALSE;
    g_MotionBusySince = 0;
});

}  // namespace
