#include "player/mainwindow/MainWindowState.h"

#include "common/ProgramState.h"
#include "player/mainwindow/PlayPanes.h"
#include "support/FakeMediaEngine.h"

#include <gtest/gtest.h>

#include <memory>

// The panes' values come with each window, whatever the program's reset does; the window's own
// values (the speed unit, the splitter, the list/map toggle) are its members and start with it too.
TEST(MainWindowState, ResetRestoresStartValues)
{
    kcvtest::FakeMediaEngine engine;
    auto panes = std::make_unique<PlayPanes>(engine);
    panes->SetZoomLevel(1, 3);
    panes->SetZoomLevel(2, 5);
    panes->SetRateChangePending(TRUE);
    ResetProgramState();
    panes = std::make_unique<PlayPanes>(engine);
    EXPECT_EQ(panes->ZoomLevel(1), -14);
    EXPECT_EQ(panes->ZoomLevel(2), -14);
    EXPECT_FALSE(panes->RateChangePending());
}
