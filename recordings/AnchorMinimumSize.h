#pragma once
// The search behind CAnchorLayout::MinimumClientSize: the anchors relaid out without widgets at smaller
// client sizes, and only the sizes tried about which two shown edges cross. Its shared state (the
// layout searched, the state it relays out with, the rectangles at the full size) lives here as
// members, and each step of the search is a method. Used only by AnchorLayout.cpp.

#include "recordings/AnchorLayout.h"

#include <vector>

class AnchorMinimumSize {
public:
    // As CAnchorLayout::MinimumClientSize promises it.
    static SIZE search(const CAnchorLayout& layout, const AnchorLayoutState& state,
                       const int (&layoutRectIds)[LR_COUNT]);

    AnchorMinimumSize(const AnchorMinimumSize&) = delete;
    AnchorMinimumSize& operator=(const AnchorMinimumSize&) = delete;

private:
    // Each anchored control's shown rectangle, by the control's slot (its place among the anchored
    // ids, first appearance first).
    using Shown = std::vector<RECT>;
    // Two slots whose controls lie apart at the layout's own size.
    struct ApartPair {
        size_t a;
        size_t b;
    };

    AnchorMinimumSize(const CAnchorLayout& layout, const AnchorLayoutState& state,
                      const int (&layoutRectIds)[LR_COUNT]);

    // What the controls show at this client size, after the relayouts the window runs.
    Shown shownAt(LONG width, LONG height) const;
    // No control that was there shrinks to nothing, and no two that lie apart at the full size meet.
    bool fits(LONG width, LONG height) const;
    // The smallest size along one way (horizontal: the width) at the other's size across, from what
    // shows at the full size along (atFull).
    LONG firstFitting(bool horizontal, LONG across, const Shown& atFull) const;
    // The sizes along one way about each point where a control may shrink to nothing or two may meet,
    // from what shows at the full size and at the least, largest first.
    std::vector<LONG> sizesToTry(bool horizontal, LONG full, const Shown& atFull, const Shown& atLeast) const;

    const CAnchorLayout& m_layout;
    const AnchorLayoutState& m_state;
    const int (&m_layoutRectIds)[LR_COUNT];
    const RECT m_base;
    const LONG m_baseWidth;
    const LONG m_baseHeight;
    // The slot of each id (-1: not anchored), and how many slots there are.
    std::vector<int> m_slotOfId;
    size_t m_slots = 0;
    // What shows at the layout's own size: which controls are there and which lie apart.
    Shown m_apart;
    std::vector<ApartPair> m_apartPairs;
};
