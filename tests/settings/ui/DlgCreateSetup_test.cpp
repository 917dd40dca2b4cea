// The create-settings dialog on a temporary card.

#include "OptionTestSupport.h"
#include "support/FakeMainWindow.h"
#include "support/TempDir.h"
#include "support/UiScript.h"

#include "common/ProgramState.h"
#include "platform/Registry.h"
#include "settings/ui/DlgCreateSetup.h"
#include "settings/ui/SettingsEntries.h"
#include "skin/SkinButton.h"

#include <QtCore/QDir>
#include <QtWidgets/QApplication>

using kcvtest::clickItem;
using kcvtest::runModal;

namespace {

// Reads the player's Type value; the result starts as "(none)" and is whatever RegGetString leaves
// in it.
QString registryType()
{
    QString type = "(none)";
    RegGetString(QString::fromLatin1(kPlayerRegistryKey), "Type", type);
    return type;
}

// Each model button must set g_ModelCode, write a file of the listed size into the card's Setup
// folder, and report that size to the main window as both file and record size. Codes 101 and 102
// write DVR_setup.bin and the rest write setup.bin, while both global paths point at the card
// either way.
TEST(DlgCreateSetup, EveryButtonWritesItsFileAndGivesTheSizes)
{
    struct Case {
        int id;
        int code;
        const char* file;
        int bytes;
        const char* caption;
    } const cases[] = {
        {158, 101, "DVR_setup.bin", 48, "KCV-15"},       {160, 101, "DVR_setup.bin", 48, "KCV-15G"},
        {161, 101, "DVR_setup.bin", 48, "KCV-17"},       {162, 101, "DVR_setup.bin", 48, "KCV-17G"},
        {163, 102, "DVR_setup.bin", 48, "KCV-18G"},      {150, 201, "setup.bin", 30, "KCV-110HD"},
        {151, 202, "setup.bin", 37, "KCV-110HD SP"},     {152, 203, "setup.bin", 155, "KCV-110HD SPW"},
        {154, 204, "setup.bin", 38, "KCV-210HD"},        {155, 205, "setup.bin", 40, "KCV-210L"},
        {156, 206, "setup.bin", 146, "KCV-260HD"},       {149, 207, "setup.bin", 42, "KCV-1300HD"},
        {159, 301, "setup.bin", 44, "KCV-510HD"},        {1000, 301, "setup.bin", 44, "KCV-510HD (24fps)"},
        {153, 302, "setup.bin", 129, "KCV-2300HD"},      {157, 303, "setup.bin", 48, "KCV-3300HD"},
        {1021, 304, "setup.bin", 89, "KCV-7100FHD"},     {1191, 305, "setup.bin", 88, "KCV-5100FHD"},
        {1190, 306, "setup.bin", 88, "KCV-6100FHD(X1)"}, {1187, 306, "setup.bin", 88, "KCV-8100QHD"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh card and main window, and g_ModelCode is reset to 0, so no case
        // can pass on a value that an earlier case left behind.
        kcvtest::TempDir card;
        kcvtest::FakeMainWindow mainWindow;
        g_ModelCode = 0;
        CDlgCreateSetup dialog;
        dialog.SetTargetRoot(card.path());
        dialog.SetTargetRoot(QString());  // an empty root keeps the one given
        // The script runs while the dialog is modal; an ASSERT failure inside it leaves only the
        // lambda, not the test.
        const int result = runModal(dialog, {[&] {
                                        auto* button = dynamic_cast<CSkinButton*>(GetDlgItem(&dialog, c.id));
                                        ASSERT_NE(button, nullptr);
                                        EXPECT_EQ(button->CaptionText(), c.caption);
                                        // Button 1188 is hidden here, yet HiddenButtonStillWorks
                                        // shows that it still acts.
                                        EXPECT_FALSE(GetDlgItem(&dialog, 1188)->isVisible());
                                        clickItem(dialog, c.id);
                                    }});
        EXPECT_EQ(result, IDOK) << c.id;
        EXPECT_EQ(g_ModelCode, c.code) << c.id;
        EXPECT_EQ(mainWindow.setupFileSize, c.bytes) << c.id;
        EXPECT_EQ(mainWindow.setupRecordSize, c.bytes) << c.id;
        EXPECT_EQ(QFileInfo(card.file(QString("Setup/") + c.file)).size(), c.bytes) << c.id;
        EXPECT_EQ(g_SetupPath, card.file("Setup/setup.bin"));
        EXPECT_EQ(g_DvrSetupPath, card.file("Setup/DVR_setup.bin"));
    }
}

// The model buttons stand two to a row: the right-hand one of each row has the top and the height of
// its left neighbour, so that their captions share a baseline.
TEST(DlgCreateSetup, ButtonsOfARowSitOnTheRow)
{
    // Rows are listed top to bottom, with the left button first in each pair.
    const std::pair<int, int> rows[] = {{158, 160}, {161, 162},  {163, 150}, {151, 152},   {154, 155},
                                        {156, 149}, {159, 1000}, {153, 157}, {1021, 1191}, {1190, 1187}};
    CDlgCreateSetup dialog;
    // -1 lets the first row pass the check that each row sits below the previous one.
    int lastTop = -1;
    for (const auto& [left, right] : rows) {
        const QRect l = GetDlgItem(&dialog, left)->geometry();
        const QRect r = GetDlgItem(&dialog, right)->geometry();
        EXPECT_EQ(r.top(), l.top()) << left << " " << right;
        EXPECT_EQ(r.height(), l.height()) << left << " " << right;
        EXPECT_GT(r.left(), l.right()) << left << " " << right;
        EXPECT_GT(l.top(), lastTop) << left;
        lastTop = l.top();
    }
}

TEST(DlgCreateSetup, HiddenButtonStillWorksAndNoMainWindowIsFine)
{
    kcvtest::TempDir card;
    CDlgCreateSetup dialog;
    dialog.SetTargetRoot(card.path());
    // 1188 is pressed through OnModelButton, with no FakeMainWindow alive, and must still write
    // the 88-byte file for 305.
    const int result = runModal(dialog, {[&] { dialog.OnModelButton(1188); }});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(g_ModelCode, 305);
    EXPECT_EQ(QFileInfo(card.file("Setup/setup.bin")).size(), 88);
}

// "Setup" taken by a plain file: the reason is shown and nothing changes; OK then ends with 2.
TEST(DlgCreateSetup, UnwritableFolderShowsWhyAndStaysOpen)
{
    kcvtest::TempDir card;
    kcvtest::FakeMainWindow mainWindow;
    // Every main-window, global and registry value is preset to something distinct, so any change
    // made before the failed write would show.
    mainWindow.setupFileSize = 11;
    mainWindow.setupRecordSize = 12;
    card.write("Setup", "plain file");
    RegSetString(QString::fromLatin1(kPlayerRegistryKey), "Type", "before");
    g_ModelCode = 201;
    g_SetupPath = "/old/setup.bin";
    kcvtest::UiScript ui;
    // Answers the single error box with OK.
    ui.answerMessageBox(IDOK);
    CDlgCreateSetup dialog;
    dialog.SetTargetRoot(card.path());
    // Step one clicks 1191, whose write fails against the plain file; step two finds the dialog
    // still open and clicks 170.
    const int result = runModal(dialog, {[&] { clickItem(dialog, 1191); },
                                         [&] {
                                             EXPECT_TRUE(dialog.isVisible());
                                             clickItem(dialog, 170);
                                         }});
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(ui.prompts().size(), 1);
    EXPECT_EQ(ui.prompts()[0].type, UINT(MBT_OK));
    EXPECT_FALSE(ui.prompts()[0].text.isEmpty());
    // The reason is shown as non-empty text of at most 500 characters.
    EXPECT_LE(ui.prompts()[0].text.size(), 500);
    EXPECT_EQ(g_ModelCode, 201);
    EXPECT_EQ(g_SetupPath, "/old/setup.bin");
    EXPECT_FALSE(g_IsQhdModel);
    EXPECT_EQ(registryType(), "before");
    EXPECT_EQ(mainWindow.setupFileSize, 11);
    EXPECT_EQ(mainWindow.setupRecordSize, 12);
    // The plain file named Setup is neither replaced nor changed.
    EXPECT_EQ(kcvtest::readAll(card.file("Setup")), "plain file");
}

TEST(DlgCreateSetup, EscEndsEnterAndSpaceDoNothingCloseEnds)
{
    kcvtest::TempDir card;
    {
        CDlgCreateSetup dialog;
        dialog.SetTargetRoot(card.path());
        // Return and Space, on the dialog and on a model button, must neither end the dialog nor
        // write a file; only Escape ends it.
        const int result = runModal(dialog, {[&] {
                                                 QTest::keyClick(&dialog, Qt::Key_Return);
                                                 QTest::keyClick(&dialog, Qt::Key_Space);
                                                 QTest::keyClick(GetDlgItem(&dialog, 150), Qt::Key_Return);
                                             },
                                             [&] {
                                                 EXPECT_TRUE(dialog.isVisible());
                                                 QTest::keyClick(&dialog, Qt::Key_Escape);
                                             }});
        EXPECT_EQ(result, IDCANCEL);
    }
    {
        CDlgCreateSetup dialog;
        dialog.SetTargetRoot(card.path());
        // Closing the window ends the dialog as a cancel too.
        EXPECT_EQ(runModal(dialog, {[&] { dialog.close(); }}), IDCANCEL);
    }
    // Neither cancelled dialog created the Setup folder.
    EXPECT_FALSE(QFileInfo::exists(card.file("Setup")));
    EXPECT_EQ(g_ModelCode, 0);
}

TEST(DlgCreateSetup, EntryRunsTheDialogForTheRoot)
{
    kcvtest::TempDir card;
    kcvtest::FakeMainWindow mainWindow;
    // A zero-delay timer fires once RunCreateSetupDialog runs its modal loop. It finds the dialog
    // among the top-level widgets and presses 150, whose model writes 30 bytes.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = dynamic_cast<CDlgCreateSetup*>(w))
                d->OnModelButton(150);
        }
    });
    EXPECT_EQ(RunCreateSetupDialog(card.path()), IDOK);
    EXPECT_EQ(QFileInfo(card.file("Setup/setup.bin")).size(), 30);
    EXPECT_EQ(mainWindow.setupFileSize, 30);
}

}  // namespace
