#include "player/mainwindow/PlayPanes.h"

#include "PlaybackWindow.h"

#include "player/mainwindow/PlayWindowEmpty.h"
#include "skin/SkinCodes.h"
#include "support/FakeMediaEngine.h"

#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <functional>

// Which of the four widgets a moment shows, and what the placeholders that show say, in each view,
// with each side's file found or not, on a source of one camera and of two. Before each moment the
// placeholders say the list was played to its end, so a text left over from before shows as such.
TEST(PlayPanes, MomentShowsTheOpenFilesOfTheView)
{
    struct Case {
        ViewMode view;
        bool front, rear, twoCameras;
        const char* shown;  // front video, rear video, front placeholder, rear placeholder: "FRfr"
        int frontState, rearState;
    };
    constexpr int none = -2;  // the placeholder is hidden: what it says is not read
    const Case cases[] = {
        {VIEW_BOTH, true, true, true, "FR--", none, none},
        {VIEW_BOTH, true, false, true, "F--r", none, PH_NO_REAR},
        {VIEW_BOTH, false, true, true, "-Rf-", PH_NO_FRONT, none},
        {VIEW_BOTH, false, false, true, "--fr", PH_NO_FRONT, PH_NO_REAR},
        {VIEW_FRONT, true, true, true, "F---", none, none},
        {VIEW_FRONT, true, false, true, "F---", none, none},
        {VIEW_FRONT, false, true, true, "--f-", PH_NO_FRONT, none},
        {VIEW_FRONT, false, false, true, "--f-", PH_NO_FRONT, none},
        {VIEW_REAR, true, true, true, "-R--", none, none},
        {VIEW_REAR, true, false, true, "---r", none, PH_NO_REAR},
        {VIEW_REAR, false, true, true, "-R--", none, none},
        {VIEW_REAR, false, false, true, "---r", none, PH_NO_REAR},
        // One camera: the front side alone, whatever the view and a rear file found.
        {VIEW_BOTH, true, true, false, "F---", none, none},
        {VIEW_BOTH, true, false, false, "F---", none, none},
        {VIEW_BOTH, false, true, false, "--f-", PH_NO_FILE, none},
        {VIEW_BOTH, false, false, false, "--f-", PH_NO_FILE, none},
        {VIEW_FRONT, true, true, false, "F---", none, none},
        {VIEW_FRONT, true, false, false, "F---", none, none},
        {VIEW_FRONT, false, true, false, "--f-", PH_NO_FILE, none},
        {VIEW_FRONT, false, false, false, "--f-", PH_NO_FILE, none},
        {VIEW_REAR, true, true, false, "F---", none, none},
        {VIEW_REAR, true, false, false, "F---", none, none},
        {VIEW_REAR, false, true, false, "--f-", PH_NO_FILE, none},
        {VIEW_REAR, false, false, false, "--f-", PH_NO_FILE, none},
    };
    kcvtest::FakeMediaEngine engine;
    QWidget client;
    PlayPanes panes(engine);
    const CPlayWindow* frontVideo = panes.CreatePane(&client, 192);
    const CPlayWindow* rearVideo = panes.CreatePane(&client, 193);
    const CPlayWindowEmpty* frontEmpty = panes.CreatePlaceholder(&client, 194);
    const CPlayWindowEmpty* rearEmpty = panes.CreatePlaceholder(&client, 197);
    const auto said = [](const CPlayWindowEmpty* empty) {
        return empty->isHidden() ? QString("hidden") : PlaceholderText(empty->m_nState);
    };
    const auto expected = [](int state) {
        return state == none ? QString("hidden") : PlaceholderText(state);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "view " << c.view << " front " << c.front << " rear " << c.rear
                                        << " cameras " << (c.twoCameras ? 2 : 1));
        panes.ShowPlaceholders(CAUSE_DONE, c.twoCameras);
        panes.SetFrontOpen(c.front);
        panes.SetRearOpen(c.rear);
        panes.ShowMoment(c.view, c.twoCameras);
        const QString shown = QString(frontVideo->isHidden() ? "-" : "F") +
                              (rearVideo->isHidden() ? "-" : "R") + (frontEmpty->isHidden() ? "-" : "f") +
                              (rearEmpty->isHidden() ? "-" : "r");
        EXPECT_EQ(shown.toStdString(), c.shown);
        EXPECT_EQ(said(frontEmpty).toStdString(), expected(c.frontState).toStdString());
        EXPECT_EQ(said(rearEmpty).toStdString(), expected(c.rearState).toStdString());
    }
}

// A paused picture kept over a box stands over the engine's windows again once the box has gone, and
// goes as soon as the picture changes: each command that changes what the engine shows takes it away,
// one that changes nothing leaves it. Run between the box's start and end, as a dialog runs, a change
// undone before the box ends (night view on and off, as an adjustment tried and cancelled) shows the
// kept picture again; run after the box, the picture goes with the first change. A paused picture that
// changed under the box is drawn again by the engine once the box has gone.
TEST(PlayPanes, AKeptPausedPictureGoesWithEachChangeOfThePicture)
{
    using Command = std::function<void(PlaybackWindow&)>;
    const auto speed = [](float value) {
        return [value](PlaybackWindow& w) {
            DropMenuResult chosen;
            chosen.id = 105;
            chosen.index = 1;
            chosen.value = value;
            w.dlg->OnDropListSelect(&chosen);
        };
    };
    const struct {
        const char* name;
        Command command;
        bool keptAfterBox;
        bool keptInBox;
    } cases[] = {
        {"nothing", [](PlaybackWindow&) {}, true, true},
        {"volume", [](PlaybackWindow& w) { w.dlg->OnVolumeUp(); }, true, true},
        {"play speed", speed(0.5f), true, true},
        {"the release of the click that sought", [](PlaybackWindow& w) { w.dlg->SeekTo(2000); }, true, true},
        {"a seek elsewhere", [](PlaybackWindow& w) { w.dlg->SeekTo(5000); }, false, false},
        {"play", [](PlaybackWindow& w) { w.dlg->OnPlayPause(); }, false, false},
        {"night view", [](PlaybackWindow& w) { w.dlg->OnNightMode(); }, false, false},
        {"night view on and off",
         [](PlaybackWindow& w) {
             w.dlg->OnNightMode();
             w.dlg->OnNightMode();
         },
         false, true},
        {"a flip", [](PlaybackWindow& w) { w.dlg->Engine().RotateOn(0); }, false, false},
        {"the magnifier", [](PlaybackWindow& w) { w.dlg->OnSkinButton(183); }, false, false},
        {"the next recording", [](PlaybackWindow& w) { w.dlg->OnPlayNext(); }, false, false},
    };
    const auto box = [](PlaybackWindow& w, const Command& during) {
        QEvent blocked(QEvent::WindowBlocked);
        QCoreApplication::sendEvent(w.dlg.get(), &blocked);
        during(w);
        QEvent unblocked(QEvent::WindowUnblocked);
        QCoreApplication::sendEvent(w.dlg.get(), &unblocked);
    };
    const auto stillsShown = [](PlaybackWindow& w) {
        return QString("%1%2")
            .arg(windowState(*w.dlg).panes.StillShown(1) ? 'F' : '-')
            .arg(windowState(*w.dlg).panes.StillShown(2) ? 'R' : '-');
    };
    for (const bool inBox : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (inBox ? " during a box" : " after a box"));
            PlaybackWindow w;
            const QString A = "20240302_140501";
            const QString B = "20240302_141001";
            w.open(301,
                   {"rec0_" + A + ".avi", "rec1_" + A + ".avi", "rec0_" + B + ".avi", "rec1_" + B + ".avi"},
                   healthyAvi());
            w.dlg->PlayRecording(0);
            w.dlg->OnPlayPause();
            ASSERT_FALSE(g_IsPlaying);
            w.dlg->SeekTo(2000);
            // A box over the paused panes: each keeps its picture and shows it once the box has gone.
            box(w, [](PlaybackWindow&) {});
            ASSERT_EQ(stillsShown(w), "FR");
            w.engine.calls.clear();
            if (inBox)
                box(w, c.command);
            else
                c.command(w);
            const bool kept = inBox ? c.keptInBox : c.keptAfterBox;
            EXPECT_EQ(stillsShown(w), kept ? "FR" : "--");
            // Once the box has gone, a paused engine whose picture changed under it draws its moment
            // again over the place the box covered; a kept picture stands there otherwise.
            if (inBox)
                EXPECT_EQ(w.engine.calls.contains("ShowPausedPicture"), !kept && !g_IsPlaying)
                    << w.engine.calls.join(' ').toStdString();
        }
    }
}
