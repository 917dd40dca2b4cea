#include "player/mainwindow/PlayMagnifier.h"

#include "player/mainwindow/PlayPanes.h"

#include "support/FakeMediaEngine.h"
#include "support/QStringPrinter.h"

#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A level a channel's engine player was given.
struct Applied {
    int channel;
    int level;
};

// Two panes side by side, each holding an open file larger than the pane (the engine's video window
// fills it), a front video of 1920x1080 and a rear one of 1280x720, and a magnifier that starts off.
struct Magnified {
    static constexpr POINT kOverFront{100, 100};
    static constexpr POINT kOverRear{700, 100};
    static constexpr POINT kBetween{475, 100};  // the gap between the panes

    kcvtest::FakeMediaEngine engine;
    QWidget client;
    PlayPanes panes{engine};
    CPlayWindow* front = panes.CreatePane(&client, 192);
    CPlayWindow* rear = panes.CreatePane(&client, 193);
    PlayMagnifier magnifier{panes};

    Magnified()
    {
        client.setGeometry(0, 0, 1000, 600);
        front->setGeometry(8, 47, 461, 493);
        rear->setGeometry(480, 47, 461, 493);
        front->SetVideoSize(1920, 1080);
        rear->SetVideoSize(1280, 720);
        panes.SetVideoSize(1, SIZE{1920, 1080});
        panes.SetVideoSize(2, SIZE{1280, 720});
        panes.SetPaneRects(RECT{8, 47, 469, 540}, RECT{480, 47, 941, 540});
        panes.SetFrontOpen(TRUE);
        panes.SetRearOpen(TRUE);
        panes.BindEngine();
        engine.calls.clear();
        engine.hasFront = TRUE;
        engine.hasRear = TRUE;
    }

    // The engine calls that give these levels, each on its pane's gauge as measured now.
    std::string regions(const std::vector<Applied>& applied) const
    {
        QStringList calls;
        for (const Applied& a : applied) {
            const CPlayWindow* pane = a.channel == 1 ? front : rear;
            const SIZE size = panes.VideoSize(a.channel);
            const QRect r = ZoomRegionForLevel(
                a.level, {pane->m_nZoomX, pane->m_nZoomTopLine, pane->m_nZoomBaseLine}, size.cx, size.cy);
            calls << QString("SetZoomRegion(%1,%2,%3,%4,%5)")
                         .arg(a.channel)
                         .arg(r.x())
                         .arg(r.y())
                         .arg(r.width())
                         .arg(r.height());
        }
        return calls.join(' ').toStdString();
    }
    std::string calls() const { return engine.calls.join(' ').toStdString(); }
};

const char* viewName(ViewMode view)
{
    return view == VIEW_BOTH ? "both" : view == VIEW_FRONT ? "front" : "rear";
}

}  // namespace

// The zoom button and a wheel step toward the user, in each view, with the pointer over the front
// pane, the rear pane or neither, with the magnifier off or on (turned on with the pointer over
// neither): the pane acted on, both levels, the mode and the levels the engine was given. With the
// magnifier off no pane is hit, so the button turns it on for no pane and the wheel is the pane's own;
// on, a one-pane view's wheel zooms that pane wherever the pointer is, down from its cap.
TEST(PlayMagnifier, ButtonAndWheelByViewPaneAndMode)
{
    enum Action { BUTTON, WHEEL };
    struct Case {
        ViewMode view;
        POINT at;
        ZoomMode before;
        Action action;
        int pane, front, rear;
        ZoomMode after;
        std::vector<Applied> applied;
    };
    const POINT F = Magnified::kOverFront, R = Magnified::kOverRear, N = Magnified::kBetween;
    const std::vector<Applied> startBoth{{1, -14}, {2, -14}};
    const std::vector<Applied> wholeBoth{{1, 0}, {2, 0}};
    std::vector<Case> cases;
    for (ViewMode view : {VIEW_BOTH, VIEW_FRONT, VIEW_REAR}) {
        for (POINT at : {F, R, N}) {
            const int hit = at.x == F.x ? 1 : at.x == R.x ? 2 : 0;
            // Off: the button turns the magnifier on for no pane; the wheel does nothing.
            cases.push_back({view, at, ZOOM_OFF, BUTTON, 0, -14, -14, ZOOM_ON, startBoth});
            cases.push_back({view, at, ZOOM_OFF, WHEEL, 0, -14, -14, ZOOM_OFF, {}});
            // On: the button turns it off for the pane under the pointer.
            cases.push_back({view, at, ZOOM_ON, BUTTON, hit, 0, 0, ZOOM_OFF, wholeBoth});
        }
        // On, the wheel over neither pane does nothing.
        cases.push_back({view, N, ZOOM_ON, WHEEL, 0, -14, -14, ZOOM_ON, {}});
    }
    // On, the wheel over a pane: both panes show, the pane under the pointer steps from the start
    // level (within the two-pane cap); one pane shows, that pane steps from the one-pane cap.
    cases.push_back({VIEW_BOTH, F, ZOOM_ON, WHEEL, 1, -13, -14, ZOOM_ON, {{1, -13}}});
    cases.push_back({VIEW_BOTH, R, ZOOM_ON, WHEEL, 2, -14, -13, ZOOM_ON, {{2, -13}}});
    cases.push_back({VIEW_FRONT, F, ZOOM_ON, WHEEL, 1, -18, -14, ZOOM_ON, {{1, -18}}});
    cases.push_back({VIEW_FRONT, R, ZOOM_ON, WHEEL, 1, -18, -14, ZOOM_ON, {{1, -18}}});
    cases.push_back({VIEW_REAR, F, ZOOM_ON, WHEEL, 2, -14, -18, ZOOM_ON, {{2, -18}}});
    cases.push_back({VIEW_REAR, R, ZOOM_ON, WHEEL, 2, -14, -18, ZOOM_ON, {{2, -18}}});

    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "view " << viewName(c.view) << " at " << c.at.x << "," << c.at.y
                                        << (c.before == ZOOM_ON ? " on" : " off")
                                        << (c.action == BUTTON ? " button" : " wheel"));
        Magnified m;
        m.panes.SetViewMode(c.view);
        if (c.before == ZOOM_ON)
            m.magnifier.Toggle(m.magnifier.PaneAt(Magnified::kBetween));
        ASSERT_EQ(m.magnifier.Mode(), c.before);
        m.engine.calls.clear();

        m.magnifier.PointerAt(c.at);
        if (c.action == BUTTON)
            m.magnifier.Toggle(m.magnifier.PaneAt(c.at));
        else
            m.magnifier.Wheel(-120);

        EXPECT_EQ(m.magnifier.Pane(), c.pane);
        EXPECT_EQ(m.magnifier.Level(1), c.front);
        EXPECT_EQ(m.magnifier.Level(2), c.rear);
        EXPECT_EQ(m.magnifier.Mode(), c.after);
        // Neither the button nor the wheel sets the magnifier up for a view.
        EXPECT_EQ(m.magnifier.View(), VIEW_BOTH);
        EXPECT_EQ(m.calls(), m.regions(c.applied));
    }
}

// A moment shown, then the view switched by a key, with the magnifier on. The moment sets the
// magnifier up for its view; in a one-pane view with its file open, that pane is shown at the
// one-pane cap and keeps the two-pane cap as its level. Both panes showing, nothing is re-aimed. Of
// the switches only one from one one-pane view to the other re-aims (the pane of the view the switch
// reached) and sets the magnifier up for both panes. Off, a moment sets nothing up.
TEST(PlayMagnifier, MomentAndViewSwitchReaimTheOnePaneView)
{
    struct Case {
        ViewMode moment;
        bool frontOpen, rearOpen;
        std::vector<Applied> momentApplied;
        ViewMode viewAfterMoment;
        ViewMode switchTo;
        std::vector<Applied> switchApplied;
        ViewMode viewAfterSwitch;
        int front, rear;
    };
    const Case cases[] = {
        {VIEW_BOTH, true, true, {}, VIEW_BOTH, VIEW_FRONT, {}, VIEW_BOTH, -14, -14},
        {VIEW_BOTH, true, true, {}, VIEW_BOTH, VIEW_REAR, {}, VIEW_BOTH, -14, -14},
        {VIEW_FRONT, true, true, {{1, -19}}, VIEW_FRONT, VIEW_REAR, {{2, -19}}, VIEW_BOTH, -11, -11},
        {VIEW_FRONT, true, true, {{1, -19}}, VIEW_FRONT, VIEW_BOTH, {}, VIEW_BOTH, -11, -14},
        {VIEW_FRONT, true, true, {{1, -19}}, VIEW_FRONT, VIEW_FRONT, {}, VIEW_FRONT, -11, -14},
        {VIEW_REAR, true, true, {{2, -19}}, VIEW_REAR, VIEW_FRONT, {{1, -19}}, VIEW_BOTH, -11, -11},
        {VIEW_REAR, true, true, {{2, -19}}, VIEW_REAR, VIEW_BOTH, {}, VIEW_BOTH, -14, -11},
        // The pane of the view has no file: nothing to re-aim, at the moment or after the switch.
        {VIEW_FRONT, false, true, {}, VIEW_FRONT, VIEW_REAR, {{2, -19}}, VIEW_BOTH, -14, -11},
        {VIEW_REAR, true, false, {}, VIEW_REAR, VIEW_FRONT, {{1, -19}}, VIEW_BOTH, -11, -14},
        {VIEW_FRONT, true, false, {{1, -19}}, VIEW_FRONT, VIEW_REAR, {}, VIEW_BOTH, -11, -14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "moment in " << viewName(c.moment) << " front " << c.frontOpen
                                        << " rear " << c.rearOpen << ", switch to " << viewName(c.switchTo));
        Magnified m;
        m.panes.SetFrontOpen(c.frontOpen);
        m.panes.SetRearOpen(c.rearOpen);
        m.magnifier.Toggle(0);
        m.engine.calls.clear();

        m.panes.SetViewMode(c.moment);
        m.magnifier.MomentShown();
        EXPECT_EQ(m.calls(), m.regions(c.momentApplied));
        EXPECT_EQ(m.magnifier.View(), c.viewAfterMoment);
        m.engine.calls.clear();

        m.panes.SetViewMode(c.switchTo);
        m.magnifier.ViewKeyed();
        m.magnifier.ViewSwitched();
        EXPECT_EQ(m.calls(), m.regions(c.switchApplied));
        EXPECT_EQ(m.magnifier.View(), c.viewAfterSwitch);
        EXPECT_EQ(m.magnifier.Level(1), c.front);
        EXPECT_EQ(m.magnifier.Level(2), c.rear);
        EXPECT_EQ(m.magnifier.Mode(), ZOOM_ON);
    }

    Magnified off;
    off.panes.SetViewMode(VIEW_FRONT);
    off.magnifier.MomentShown();
    EXPECT_TRUE(off.engine.calls.isEmpty());
    EXPECT_EQ(off.magnifier.View(), VIEW_BOTH);
    EXPECT_EQ(off.magnifier.Level(1), -14);
}
