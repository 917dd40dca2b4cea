#pragma once
// Keeps the main window's controls at their places when the window is resized: each control is
// anchored by the edges that follow the window's edges. Pure arithmetic over rectangles; the window
// reaches its controls through an AnchorHost, so the rules run without widgets.

#include "platform/WinTypes.h"
#include "recordings/ViewMode.h"

#include <optional>
#include <vector>

enum AnchorFlag : UINT {
    ANCHOR_TOP = 1,
    ANCHOR_LEFT = 2,
    ANCHOR_RIGHT = 4,
    ANCHOR_BOTTOM = 8,
    // The pins set that edge to the client rectangle's edge.
    ANCHOR_PIN_TOP = 0x100,
    ANCHOR_PIN_LEFT = 0x200,
    ANCHOR_PIN_RIGHT = 0x400,
    ANCHOR_PIN_BOTTOM = 0x800,
};

// Where the layout reads and moves the owner's controls (by control id), in the owner's client
// coordinates. nullopt: the rectangle cannot be read.
class AnchorHost {
public:
    virtual ~AnchorHost() = default;
    virtual std::optional<RECT> ClientRect() const = 0;
    virtual std::optional<RECT> ChildRect(int id) const = 0;
    virtual void MoveChild(int id, const RECT& rect) = 0;
};

// The indexes of the layout rectangles the window records before each relayout.
enum LayoutRectIndex { LR_UNIT = 0, LR_VOLUME, LR_MAP_PAGE, LR_MAP_ONOFF, LR_SD, LR_COPY, LR_COUNT };

// The window state a relayout reads: the view mode, the splitter offset and the offset the graph
// took last (written back), whether the map panel shows, and the reference rectangles.
struct AnchorLayoutState {
    ViewMode viewMode = VIEW_BOTH;
    int splitterOffset = 0;
    int* lastSplitterOffset = nullptr;
    int listMapToggle = 1;
    const RECT* layoutRects = nullptr;  // LR_COUNT rectangles
};

class CAnchorLayout {
public:
    struct Anchor {
        int id = 0;
        UINT flags = 0;
        RECT rect{};
    };

    // The layout's owner; its client rectangle now is the base of the next relayout.
    void SetOwner(AnchorHost* host);
    // Appends an anchor with the child's current rectangle; FALSE (nothing appended) when the
    // rectangle cannot be read.
    BOOL AddAnchor(int id, UINT flags);
    // Moves every anchored child for the owner's client rectangle now; FALSE, changing nothing, when
    // that rectangle cannot be read.
    BOOL Relayout(const AnchorLayoutState& state);

    const std::vector<Anchor>& Anchors() const { return m_anchors; }
    const RECT& OldClient() const { return m_rcOldClient; }

    // The smallest client size, no larger than the current one, at which no two anchored controls that
    // lie apart now overlap: the anchors relaid out with this state for smaller client sizes, with the
    // reference rectangles of a hidden map panel read from that relayout as the window reads them
    // (layoutRectIds: the controls of the layout rectangles in LayoutRectIndex order).
    SIZE MinimumClientSize(const AnchorLayoutState& state, const int (&layoutRectIds)[LR_COUNT]) const;

private:
    // The search relays out copies of this layout at other client sizes.
    friend class AnchorMinimumSize;

    AnchorHost* m_pHost = nullptr;
    RECT m_rcOldClient{};
    std::vector<Anchor> m_anchors;
};
