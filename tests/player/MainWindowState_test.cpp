#include "player/mainwindow/MainWindowState.h"

#include "common/ProgramState.h"
#include "player/mainwindow/PlayPanes.h"
#include "support/FakeMediaEngine.h"

#include <gtest/gtest.h>

#include <memory>

// The main window's values come back with the rest of the program's; the panes' with each window.
TEST(MainWindowState, ResetRestoresStartValues)
{
    kcvtest::FakeMediaEngine engine;
    auto panes = std::make_unique<PlayPanes>(engine);
    panes->SetZoomLevel(1, 3);
    panes->SetZoomLevel(2, 5);
    g_ListMapToggle = 0;
    g_LastSplitterOffset = 12;
    panes->SetRateChangePending(TRUE);
    ResetProgramState();
    panes = std::make_unique<PlayPanes>(engine);
    EXPECT_EQ(panes->ZoomLevel(1), -14);
    EXPECT_EQ(panes->ZoomLevel(2), -14);
    EXPECT_EQ(g_ListMapToggle, 1);
    EXPECT_EQ(g_LastSplitterOffset, 9999);
    EXPECT_FALSE(panes->RateChangePending());
}
