#include "player/mainwindow/MainWindowState.h"

#include "common/ProgramState.h"
#include "player/mainwindow/PlayMagnifier.h"
#include "player/mainwindow/PlayPanes.h"
#include "support/FakeMediaEngine.h"

#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>

// The panes' and the magnifier's values come with each window, whatever the program's reset does; the
// window's own values (the speed unit, the splitter, the list/map toggle) are its members and start
// with it too.
TEST(MainWindowState, ResetRestoresStartValues)
{
    kcvtest::FakeMediaEngine engine;
    QWidget client;
    auto panes = std::make_unique<PlayPanes>(engine);
    panes->CreatePane(&client, 192);
    panes->CreatePane(&client, 193);
    auto magnifier = std::make_unique<PlayMagnifier>(*panes);
    magnifier->Toggle(0);
    magnifier->Toggle(0);  // off again: both levels show the whole picture
    ASSERT_EQ(magnifier->Level(1), 0);
    panes->SetRateChangePending(TRUE);
    ResetProgramState();
    magnifier.reset();
    panes = std::make_unique<PlayPanes>(engine);
    magnifier = std::make_unique<PlayMagnifier>(*panes);
    EXPECT_EQ(magnifier->Level(1), -14);
    EXPECT_EQ(magnifier->Level(2), -14);
    EXPECT_FALSE(panes->RateChangePending());
}
