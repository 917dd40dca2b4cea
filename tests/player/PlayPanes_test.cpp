#include "player/mainwindow/PlayPanes.h"

#include "player/mainwindow/PlayWindowEmpty.h"

#include "support/FakeMediaEngine.h"

#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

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
