// The main window playing a card through the real media engine with dummy outputs: two moments of
// front and rear recordings play one after the other to the end of the list.

#include "PlaybackWindow.h"

#include "common/ProgramState.h"
#include "player/CardFileAccess.h"
#include "player/PlayTime.h"
#include "player/PlayWindow.h"
#include "player/PlayWindowEmpty.h"
#include "player/RecordingListRows.h"
#include "player/RecordingScan.h"
#include "player/VlcControl.h"
#include "skin/SkinListCtrl.h"
#include "skin/SkinPalette.h"
#include "support/MediaFixtures.h"
#include "support/MessageRecorder.h"
#include "support/QStringPrinter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>

namespace {

using namespace kcvtest;

TEST(PlayerRealEngine, PlaysEachMomentThenTheCompleteState)
{
    ASSERT_TRUE(mediaFixtures().ok) << "ffmpeg could not make the test recordings";
    TempDir card;
    const QStringList moments = {"20240302_140501", "20240302_141001"};
    for (const QString& m : moments)
        for (const char* camera : {"rec0_", "rec1_"})
            ASSERT_TRUE(QFile::copy(mediaFixtures().rearAvi, card.file(camera + m + ".avi")));

    CVlcControl vlc;
    PlayerServices services;
    auto dlg = windowOnEngine(vlc, services, {"--vout=dummy", "--aout=adummy", "--quiet"});

    ASSERT_EQ(showSource(*dlg, card.path() + "/", card.path() + "/", 301), 2);
    g_ViewMode = 0;
    // The scan leaves the rate to be applied; four times the speed keeps the run short.
    dlg->m_fPlayRate = 4.0f;

    dlg->PlayRecording(-255);
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(g_IsPlaying);
        EXPECT_EQ(dlg->m_nCurrentRow, row);
        EXPECT_TRUE(dlg->m_bFrontOpen && dlg->m_bRearOpen);
        EXPECT_FALSE(dlg->m_FrontVideo->isHidden() || dlg->m_RearVideo->isHidden());
        EXPECT_EQ(dlg->m_FrontVideo->m_nVideoWidth, 1280);  // 160 x 120 is below the bounded size
        qint64 time = 0;
        ASSERT_TRUE(waitUntil([&] { return vlc.GetTime(time) && time > 500; }, 20000));
        ASSERT_TRUE(waitUntil([&] { return vlc.GetMediaState(1) == 6 && vlc.GetMediaState(2) == 6; }, 20000));
        // What the auto-next timer does once both players stopped.
        dlg->OnPlayNext();
    }
    EXPECT_FALSE(g_IsPlaying);
    EXPECT_EQ(dlg->m_nCurrentRow, 2);
    EXPECT_EQ(dlg->m_FrontEmpty->m_nState, PH_FRONT_DONE);
    EXPECT_EQ(dlg->m_RearEmpty->m_nState, PH_REAR_DONE);
    EXPECT_FALSE(dlg->m_FrontEmpty->isHidden() || dlg->m_RearEmpty->isHidden());
    EXPECT_TRUE(dlg->m_FrontVideo->isHidden() && dlg->m_RearVideo->isHidden());
    AfxSetMainWnd(nullptr);
    dlg.reset();
    vlc.Release();
}

}  // namespace
