#include "player/mainwindow/MainWindowState.h"

#include "common/ProgramState.h"

#include <gtest/gtest.h>

// The main window's values come back with the rest of the program's.
TEST(MainWindowState, ResetRestoresStartValues)
{
    g_ZoomLevelFront = 3;
    g_ZoomLevelRear = 5;
    g_ListMapToggle = 0;
    g_LastSplitterOffset = 12;
    g_RateChangePending = TRUE;
    ResetProgramState();
    EXPECT_EQ(g_ZoomLevelFront, -14);
    EXPECT_EQ(g_ZoomLevelRear, -14);
    EXPECT_EQ(g_ListMapToggle, 1);
    EXPECT_EQ(g_LastSplitterOffset, 9999);
    EXPECT_FALSE(g_RateChangePending);
}
