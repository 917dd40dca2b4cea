#include "recordings/AnchorLayout.h"

#include "support/AnchorSearch.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace {

class FakeHost : public AnchorHost {
public:
    std::optional<RECT> client = RECT{0, 0, 1000, 600};
    std::map<int, RECT> children;
    std::map<int, RECT> moved;

    std::optional<RECT> ClientRect() const override { return client; }
    std::optional<RECT> ChildRect(int id) const override
    {
        auto it = children.find(id);
        return it == children.end() ? std::nullopt : std::optional<RECT>(it->second);
    }
    void MoveChild(int id, const RECT& r) override { moved[id] = r; }
};

struct Layout {
    FakeHost host;
    CAnchorLayout layout;
    int lastOffset = 9999;
    RECT refs[LR_COUNT] = {};
    AnchorLayoutState state;

    Layout()
    {
        state.lastSplitterOffset = &lastOffset;
        state.layoutRects = refs;
    }
    void add(int id, RECT r, UINT flags)
    {
        host.children[id] = r;
        if (layout.Anchors().empty() && !owned) {
            layout.SetOwner(&host);
            owned = true;
        }
        EXPECT_TRUE(layout.AddAnchor(id, flags));
    }
    RECT relayout(int id, RECT client)
    {
        host.client = client;
        EXPECT_TRUE(layout.Relayout(state));
        return host.moved.at(id);
    }
    bool owned = false;
};

constexpr UINT T = ANCHOR_TOP, L = ANCHOR_LEFT, R = ANCHOR_RIGHT, B = ANCHOR_BOTTOM;

}  // namespace

TEST(AnchorLayout, EachFlagCombinationGrownAndShrunk)
{
    const RECT start{100, 200, 300, 260};
    struct Case {
        UINT flags;
        RECT grown;   // client 1000 x 600 -> 1101 x 650: dx 101, dy 50, centre shift 50 and 25
        RECT shrunk;  // then -> 900 x 559: dx -201, dy -91, centre shift -100 and -46
    };
    const Case cases[] = {
        {T | L, {100, 200, 300, 260}, {100, 200, 300, 260}},
        {L | B, {100, 250, 300, 310}, {100, 159, 300, 219}},
        {T | R, {201, 200, 401, 260}, {0, 200, 200, 260}},
        {R | B, {201, 250, 401, 310}, {0, 159, 200, 219}},
        {R, {201, 225, 401, 285}, {0, 179, 200, 239}},
        {L | R | B, {100, 250, 401, 310}, {100, 159, 200, 219}},
        {T | R | B, {201, 200, 401, 310}, {0, 200, 200, 219}},
        {T | L | R | B, {100, 200, 401, 310}, {100, 200, 200, 219}},
        {0, {150, 225, 350, 285}, {50, 179, 250, 239}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        Layout l;
        l.add(7, start, c.flags);
        EXPECT_EQ(l.relayout(7, RECT{0, 0, 1101, 650}), c.grown);
        EXPECT_EQ(l.relayout(7, RECT{0, 0, 900, 559}), c.shrunk);
    }
}

TEST(AnchorLayout, UnreadableRectanglesChangeNothing)
{
    Layout l;
    l.add(7, RECT{1, 2, 3, 4}, T | L);
    EXPECT_FALSE(l.layout.AddAnchor(8, T | L));  // no such child
    EXPECT_EQ(l.layout.Anchors().size(), 1u);
    l.host.client = std::nullopt;
    EXPECT_FALSE(l.layout.Relayout(l.state));
    EXPECT_TRUE(l.host.moved.empty());
}

TEST(AnchorLayout, ViewsSplitThePaneAreaAndTheKnobIsNarrowed)
{
    Layout l;
    const RECT area{8, 47, 941, 540};  // 933 wide
    for (int id : {192, 193, 194, 197, 189, 190})
        l.add(id, area, T | L | R | B);
    l.add(165, RECT{942, 317, 951, 350}, R);
    const RECT client{0, 0, 1000, 600};
    l.relayout(192, client);
    EXPECT_EQ(l.host.moved[192], (RECT{8, 47, 8 + 466 - 5, 540}));
    EXPECT_EQ(l.host.moved[194], l.host.moved[192]);
    EXPECT_EQ(l.host.moved[193], (RECT{941 - 466 + 5, 47, 941, 540}));
    EXPECT_EQ(l.host.moved[190], l.host.moved[193]);
    EXPECT_EQ(l.host.moved[165], (RECT{945, 317, 948, 350}));
    for (ViewMode view : {VIEW_FRONT, VIEW_REAR}) {
        l.state.viewMode = view;
        l.relayout(192, client);
        EXPECT_EQ(l.host.moved[192], area) << view;
        EXPECT_EQ(l.host.moved[193], area) << view;
    }
    // The split and the narrowing are shown, never kept.
    for (const CAnchorLayout::Anchor& a : l.layout.Anchors())
        EXPECT_EQ(a.rect, l.host.children[a.id]) << a.id;
}

TEST(AnchorLayout, SplitterOffsetAppliedOnceAndTakenBack)
{
    Layout l;
    const RECT pane{8, 47, 941, 540};
    const RECT graph{8, 548, 941, 637};
    l.add(192, pane, T | L | R | B);
    l.add(187, graph, L | R | B);
    l.state.viewMode = VIEW_FRONT;
    const RECT client{0, 0, 1000, 600};

    l.relayout(192, client);  // the first offset (0) replaces the start value 9999
    EXPECT_EQ(l.lastOffset, 0);
    EXPECT_EQ(l.host.moved[187], graph);

    l.state.splitterOffset = -40;
    l.relayout(192, client);
    EXPECT_EQ(l.host.moved[192], (RECT{8, 47, 941, 500}));
    EXPECT_EQ(l.host.moved[187], (RECT{8, 508, 941, 637}));
    l.relayout(192, client);  // the same offset again moves the graph no further
    EXPECT_EQ(l.host.moved[187], (RECT{8, 508, 941, 637}));
    EXPECT_EQ(l.lastOffset, -40);

    l.state.splitterOffset = 0;
    l.relayout(192, client);
    EXPECT_EQ(l.host.moved[192], pane);
    EXPECT_EQ(l.host.moved[187], graph);
}

TEST(AnchorLayout, FirstOffsetFromTheStartValueMovesTheGraphByItself)
{
    Layout l;
    l.add(187, RECT{8, 548, 941, 637}, L | R | B);
    l.state.splitterOffset = -30;
    EXPECT_EQ(l.relayout(187, RECT{0, 0, 1000, 600}), (RECT{8, 518, 941, 637}));
    EXPECT_EQ(l.lastOffset, -30);
}

TEST(AnchorLayout, HiddenMapPanelRebasesListsAndMapButtons)
{
    Layout l;
    const RECT list{951, 10, 1214, 314};
    l.add(195, list, T | R | B);
    l.add(196, list, T | R | B);
    l.add(185, RECT{951, 320, 1037, 344}, R | B);
    l.add(147, RECT{1128, 614, 1214, 637}, R | B);
    l.add(166, RECT{1128, 320, 1214, 344}, R | B);
    l.refs[LR_MAP_PAGE] = RECT{951, 353, 1214, 637};
    l.refs[LR_MAP_ONOFF] = RECT{1128, 320, 1214, 344};  // 24 high
    l.refs[LR_SD] = RECT{951, 642, 1037, 665};          // 23 high
    l.state.listMapToggle = 0;
    const RECT client{0, 0, 1000, 600};
    l.relayout(195, client);
    EXPECT_EQ(l.host.moved[195], (RECT{951, 10, 1214, 637 - 24 + 25}));
    EXPECT_EQ(l.host.moved[196], l.host.moved[195]);
    EXPECT_EQ(l.host.moved[185], (RECT{0, 0, 0, 0}));
    EXPECT_EQ(l.host.moved[147], (RECT{1128, 642 - 3 - 24, 1214, 642 - 3 - 24 + 23}));
    // Map OnOff joins SD's row: its top and height.
    EXPECT_EQ(l.host.moved[166], (RECT{1128, 642, 1214, 642 + 23}));

    l.state.listMapToggle = 1;  // the anchors kept their own rectangles
    l.relayout(195, client);
    EXPECT_EQ(l.host.moved[195], list);
    EXPECT_EQ(l.host.moved[166], (RECT{1128, 320, 1214, 344}));
}

// The smallest client size keeps apart what lies apart at the size the anchors were taken: a row on
// the left and one on the right meet when the client narrows by the gap between them; a control on top
// and one anchored to the bottom meet when it gets lower by theirs; a pane that stretches with the
// client must keep some size.
TEST(AnchorLayout, MinimumClientSizeKeepsApartWhatLiesApart)
{
    const int ids[LR_COUNT] = {1, 2, 3, 4, 5, 6};
    struct Case {
        const char* what;
        std::vector<std::pair<RECT, UINT>> controls;
        SIZE least;
    };
    const Case cases[] = {
        {"left and right rows 200 apart",
         {{{10, 500, 300, 550}, L | B}, {{500, 500, 990, 550}, R | B}},
         {800, 1}},
        {"top and bottom 100 apart", {{{10, 10, 300, 400}, T | L}, {{10, 500, 300, 550}, L | B}}, {1, 500}},
        {"a stretching pane", {{{10, 10, 990, 400}, T | L | R | B}}, {21, 211}},
        {"corners that never meet", {{{10, 10, 300, 50}, T | L}, {{500, 500, 990, 550}, R | B}}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Layout l;
        int id = 10;
        for (const auto& [rect, flags] : c.controls)
            l.add(id++, rect, flags);
        const SIZE least = l.layout.MinimumClientSize(l.state, ids);
        EXPECT_EQ(least.cx, c.least.cx);
        EXPECT_EQ(least.cy, c.least.cy);
    }
}

// The computed size is the one the pixel-by-pixel search finds, over layouts with every kind of
// anchor: centred controls (which move by half the growth, rounded), the front and rear panes halved
// in the two-pane view and lowered by the splitter, the inset list button, the pins, and the hidden
// map panel whose controls are placed from the reference rectangles.
TEST(AnchorLayout, MinimumClientSizeIsTheSearchedOne)
{
    const int ids[LR_COUNT] = {184, 279, 100, 166, 178, 135};
    const std::vector<std::tuple<int, RECT, UINT>> window = {
        {257, {8, 8, 60, 30}, T | L},
        {184, {1100, 8, 1180, 30}, T | R},
        {173, {8, 600, 60, 625}, L | B},
        {176, {64, 600, 120, 625}, L | B},
        {178, {1000, 600, 1060, 625}, R | B},
        {135, {1066, 600, 1120, 625}, R | B},
        {165, {700, 40, 760, 70}, R},
        {166, {1128, 320, 1214, 344}, R | B},
        {147, {1128, 614, 1214, 637}, R | B},
        {185, {951, 320, 1037, 344}, R | B},
        {100, {951, 353, 1214, 590}, R | B},
        {279, {951, 640, 1214, 660}, R | B},
        {195, {951, 40, 1214, 314}, T | R | B},
        {187, {8, 480, 941, 590}, L | R | B},
        {192, {8, 40, 941, 470}, T | L | R | B},
        {193, {8, 40, 941, 470}, T | L | R | B},
        {300, {400, 20, 431, 33}, 0},
        {301, {435, 20, 470, 33}, 0},
        {302, {300, 400, 340, 420}, ANCHOR_PIN_LEFT | B},
    };
    struct Case {
        const char* what;
        RECT client;
        ViewMode viewMode;
        int splitter;
        int toggle;
    };
    const Case cases[] = {
        {"both panes, map shown", {0, 0, 1222, 668}, VIEW_BOTH, 0, 1},
        {"both panes, map hidden", {0, 0, 1222, 668}, VIEW_BOTH, 0, 0},
        {"front pane, splitter up", {0, 0, 1222, 668}, VIEW_FRONT, -40, 1},
        {"odd size, map hidden", {0, 0, 1223, 669}, VIEW_BOTH, 25, 0},
        {"grown", {0, 0, 1601, 997}, VIEW_REAR, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Layout l;
        l.host.client = c.client;
        for (const auto& [id, rect, flags] : window)
            l.add(id, rect, flags);
        l.state.viewMode = c.viewMode;
        l.state.splitterOffset = c.splitter;
        l.state.listMapToggle = c.toggle;
        const SIZE least = l.layout.MinimumClientSize(l.state, ids);
        const SIZE searched = kcvtest::searchedMinimumClientSize(l.layout, l.state, ids);
        EXPECT_EQ(least.cx, searched.cx);
        EXPECT_EQ(least.cy, searched.cy);
    }
}
