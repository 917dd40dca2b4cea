// The main window over the real engine wrapper whose library cannot be used: missing, or a library
// without the engine's functions. The window says why once, in the UI language, in a box that names
// the missing part and the Debian packages that bring it; a recording it cannot play shows no play
// state; Play, Capture, the play speed and the seeks give the same reason where they are refused.

#include "MainWindowTestAccess.h"
#include "PlaybackWindow.h"

#include "platform/StringTable.h"
#include "player/engine/VlcLibrary.h"
#include "player/mainwindow/PlayTime.h"
#include "skin/DropListWnd.h"
#include "skin/SkinButton.h"
#include "support/MessageRecorder.h"
#include "support/QStringPrinter.h"
#include "support/UiScript.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>

#include <functional>
#include <utility>

namespace {

using namespace kcvtest;

TEST(PlayerNoEngine, TheBoxNamesTheMissingPartOnceAndNothingShowsPlaying)
{
    const struct {
        const char* name;
        const char* library;
        UiLanguage language;
        const char* reason;  // the row of the string table that says what is missing
        const char* packages;
    } cases[] = {
        {"a library that is not there", "/nonexistent/kcv/libvlc.so.5", UiLanguage::English,
         "EngineNoLibrary", "sudo apt install libvlc5 vlc-plugin-base vlc-plugin-video-output libvlc-bin"},
        {"the same in Korean", "/nonexistent/kcv/libvlc.so.5", UiLanguage::Korean, "EngineNoLibrary",
         "sudo apt install libvlc5 vlc-plugin-base vlc-plugin-video-output libvlc-bin"},
        // A library the loader takes, without one function of the engine: another version.
        {"a library without the engine's functions", "libm.so.6", UiLanguage::Japanese, "EngineOtherLibrary",
         "sudo apt install libvlc5\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setUiLanguage(c.language);
        const VlcLibrary library(c.library);
        ASSERT_FALSE(library.isLoaded());
        CVlcControl vlc(&library);
        PlayerServices services;
        TempDir card;
        for (const char* name : {"rec0_20240302_140501.avi", "rec1_20240302_140501.avi"})
            card.write(name, healthyAvi());

        // The engine is made once the window has been painted: the box comes then, unasked.
        UiScript ui;
        ui.answerMessageBox(IDOK,
                            loadString(QString::fromLatin1(c.reason)).arg(QString::fromLatin1(c.library)));
        auto dlg = windowOnEngine(vlc, services, {});
        ASSERT_TRUE(waitUntil([&] { return ui.prompts().size() == 1; }, 60000));
        const QString told = ui.prompts().value(0).text;
        EXPECT_TRUE(told.contains(loadString(QStringLiteral("EngineInstall")).arg(QString())));
        EXPECT_TRUE(told.contains(QString::fromLatin1(c.packages).trimmed()));
        if (QByteArray(c.packages).endsWith('\n')) {
            EXPECT_TRUE(told.endsWith(QString::fromLatin1(c.packages).trimmed())) << told.toStdString();
        }

        // A recording chosen: its row and graph, no box again, no play state.
        showSource(*dlg, card.path() + "/", card.path() + "/", 301);
        windowState(*dlg).panes.SetViewMode(VIEW_BOTH);
        dlg->PlayRecording(0);
        QCoreApplication::processEvents();
        auto* play = windowControl<CSkinButton>(*dlg, 172);
        const auto showsNoPlaying = [&] {
            EXPECT_FALSE(g_IsPlaying);
            EXPECT_FALSE(play->IsToggled());
            EXPECT_EQ(play->CaptionText(), loadString(245u));
            EXPECT_TRUE(windowControl<CPlayWindow>(*dlg, 192)->isHidden() &&
                        windowControl<CPlayWindow>(*dlg, 193)->isHidden());
        };
        EXPECT_EQ(ui.prompts().size(), 1);
        EXPECT_EQ(dlg->CurrentRow(), 0);
        showsNoPlaying();

        // Every command that needs the engine says the same reason, and nothing starts.
        const std::pair<const char*, std::function<void()>> refused[] = {
            {"Space", [&] { dlg->OnKeyDown(VK_SPACE); }},
            {"the play button", [&] { QTest::mouseClick(play, Qt::LeftButton); }},
            {"Capture", [&] { dlg->OnCapture(); }},
            {"play speed", [&] { dlg->OnPlaySpeed(); }},
            {"forward", [&] { dlg->OnPlayForward(); }},
            {"backward", [&] { dlg->OnPlayBackward(); }},
        };
        for (const auto& [command, act] : refused) {
            SCOPED_TRACE(command);
            const qsizetype before = ui.prompts().size();
            ui.answerMessageBox(IDOK);
            act();
            QCoreApplication::processEvents();
            ASSERT_EQ(ui.prompts().size(), before + 1);
            EXPECT_EQ(ui.prompts().last().text, told);
            showsNoPlaying();
        }
        EXPECT_FALSE(windowState(*dlg).m_pPlaySpeedList->isVisible());
        AfxSetMainWnd(nullptr);
        dlg.reset();
        setUiLanguage(UiLanguage::English);
    }
}

}  // namespace
