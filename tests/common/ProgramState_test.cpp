/*
 * Checks that ResetProgramState returns changed and cleared globals to their start values.
 */
#include "common/ProgramState.h"

#include <gtest/gtest.h>

TEST(ProgramState, ResetRestoresStartValues)
{
    g_ModelCode = 304;
    g_FirmwareNumber = 123;
    g_SourceRoot = "/media/card/VIDEO/";
    g_ViewerItemName.clear();
    ResetProgramState();
    EXPECT_EQ(g_ModelCode, 0);
    EXPECT_EQ(g_FirmwareNumber, -1);
    EXPECT_TRUE(g_SourceRoot.isEmpty());
    EXPECT_EQ(g_ViewerItemName, "Viewer");
    EXPECT_EQ(g_UpdaterItemName, "Updater");
}
