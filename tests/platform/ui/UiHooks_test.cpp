/*
 * Checks the scripted prompt hooks: a kcvtest::UiScript queues answers that message box and file
 * or folder chooser calls use in order, and it records each prompt with its kind and filter. A
 * prompt with no script, or one whose kind does not fit the next queued answer, should raise a
 * non-fatal failure and return its cancel value. A queued answer left unused when the script is
 * destroyed should also raise one.
 */
#include "platform/ui/UiHooks.h"
#include "support/UiScript.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

TEST(UiHooks, ScriptAnswersInOrder)
{
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDYES, "delete").chooseFile("/tmp/out.kml").chooseFolder("/tmp").cancelChooser();
    EXPECT_EQ(scriptedMessageBoxAnswer("Do you want to delete 3 files?", "Player", 4), IDYES);
    EXPECT_EQ(chooseSaveFile(nullptr, "Save", "/home", "*.kml"), "/tmp/out.kml");
    EXPECT_EQ(chooseFolder(nullptr, "Folder", "/home"), "/tmp");
    // The cancelChooser entry answers this open-file chooser with an empty string.
    EXPECT_EQ(chooseOpenFile(nullptr, "Open", "/home", "*.bmp"), "");
    // All four calls are recorded, including the cancelled one; index 1 is the save-file chooser
    // with its "*.kml" filter.
    ASSERT_EQ(ui.prompts().size(), 4);
    EXPECT_EQ(ui.prompts()[1].kind, UiPromptKind::SaveFile);
    EXPECT_EQ(ui.prompts()[1].filter, "*.kml");
}

TEST(UiHooks, UnscriptedOrMismatchedPromptsFailAtOnce)
{
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(scriptedMessageBoxAnswer("Unexpected", "Player", 0), IDCANCEL),
                            "unscripted message box");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(chooseFolder(nullptr, "Folder", "/home"), ""),
                            "unscripted folder chooser");
    EXPECT_NONFATAL_FAILURE(
        {
            kcvtest::UiScript ui;
            ui.chooseFile("/tmp/x");
            EXPECT_EQ(scriptedMessageBoxAnswer("Question", "Player", 4), IDCANCEL);
        },
        "does not fit");
    // Only the script's destruction at the end of the block can raise the "never used" failure,
    // since nothing asks for the queued answer.
    EXPECT_NONFATAL_FAILURE(
        {
            kcvtest::UiScript ui;
            ui.answerMessageBox(IDOK);
        },
        "never used");
}
