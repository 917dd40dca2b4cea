// The main window playing a card through the real media engine with dummy outputs: found in the card
// reader, identified and listed, two moments of front and rear recordings play one after the other to
// the end of the list.

#include "MainWindowTestAccess.h"
#include "PlaybackWindow.h"

#include "common/ProgramState.h"
#include "player/engine/VlcControl.h"
#include "player/mainwindow/PlayTime.h"
#include "player/mainwindow/PlayWindow.h"
#include "player/mainwindow/PlayWindowEmpty.h"
#include "recordings/CardFileAccess.h"
#include "recordings/RecordingListRows.h"
#include "recordings/RecordingScan.h"
#include "skin/SkinListCtrl.h"
#include "skin/SkinPalette.h"
#include "support/MediaFixtures.h"
#include "support/MessageRecorder.h"
#include "support/QStringPrinter.h"
#include "support/TempDir.h"
#include "support/UiScript.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QSet>

#include <algorithm>

namespace {

using namespace kcvtest;

TEST(PlayerRealEngine, ACardInTheReaderPlaysEachMomentThenTheCompleteState)
{
    ASSERT_TRUE(mediaFixtures().ok) << "ffmpeg could not make the test recordings";
    QStringList files;
    for (const char* moment : {"20240302_140501", "20240302_141001"})
        for (const char* camera : {"rec0_", "rec1_"})
            files << QString(camera) + moment + ".avi";
    // The 510HD button of the create-settings command: a two-camera model.
    CardInReader reader(159, files, readAll(mediaFixtures().shortAvi));

    CVlcControl vlc;
    PlayerServices services;
    // The window opens the card it finds at start.
    UiScript ui;
    ui.answerMessageBox(IDOK, "Model: KCV-510HD");
    auto dlg = windowOnEngine(vlc, services, {"--vout=dummy", "--aout=adummy", "--quiet"});
    EXPECT_EQ(ui.prompts().size(), 1);
    EXPECT_EQ(g_ModelCode, 301);
    EXPECT_EQ(g_SourceRoot, reader.card.path() + "/");
    EXPECT_TRUE(windowControl<CSkinListCtrl>(*dlg, 196)->isVisible());
    EXPECT_EQ(windowControl<CSkinListCtrl>(*dlg, 196)->GetItemCount(), 2);

    // Each moment plays in both panes until the engine reports its end; the window moves on alone.
    QSet<QString> times;
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(g_IsPlaying);
        EXPECT_EQ(dlg->CurrentRow(), row);
        EXPECT_TRUE(windowState(*dlg).panes.FrontOpen() && windowState(*dlg).panes.RearOpen());
        EXPECT_FALSE(windowControl<CPlayWindow>(*dlg, 192)->isHidden() ||
                     windowControl<CPlayWindow>(*dlg, 193)->isHidden());
        EXPECT_EQ(windowControl<CPlayWindow>(*dlg, 192)->m_nVideoWidth,
                  1280);  // 160 x 120 is below the bounded size
        ASSERT_TRUE(waitUntil(
            [&] {
                times.insert(windowControl<CPlayTime>(*dlg, 191)->m_strTime);
                return dlg->CurrentRow() != row;
            },
            20000));
    }
    EXPECT_FALSE(g_IsPlaying);
    EXPECT_EQ(dlg->CurrentRow(), 2);
    EXPECT_EQ(windowControl<CPlayWindowEmpty>(*dlg, 194)->m_nState, PH_FRONT_DONE);
    EXPECT_EQ(windowControl<CPlayWindowEmpty>(*dlg, 197)->m_nState, PH_REAR_DONE);
    EXPECT_FALSE(windowControl<CPlayWindowEmpty>(*dlg, 194)->isHidden() ||
                 windowControl<CPlayWindowEmpty>(*dlg, 197)->isHidden());
    EXPECT_TRUE(windowControl<CPlayWindow>(*dlg, 192)->isHidden() &&
                windowControl<CPlayWindow>(*dlg, 193)->isHidden());
    // The label showed the length and a position past the first second.
    EXPECT_TRUE(std::any_of(times.begin(), times.end(), [](const QString& t) {
        return t.startsWith("00:01/00:0");
    })) << QStringList(times.values()).join(' ').toStdString();
    AfxSetMainWnd(nullptr);
    dlg.reset();
    vlc.Release();
}

}  // namespace
