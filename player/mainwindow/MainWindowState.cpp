/*
 * Defines the main window's shared globals with their start values; the reset below puts each one
 * back to those same values.
 */
#include "player/mainwindow/MainWindowState.h"

#include "platform/StateReset.h"

int g_SpeedUnit = SPEED_KMH;
int g_LastTimeSecond = -1;
int g_ListMapToggle = 1;
int g_SplitterOffset = 0;
int g_LastSplitterOffset = 9999;

namespace {

const StateReset reset([] {
    g_SpeedUnit = SPEED_KMH;
    g_LastTimeSecond = -1;
    g_ListMapToggle = 1;
    g_SplitterOffset = 0;
    g_LastSplitterOffset = 9999;
});

}  // namespace
