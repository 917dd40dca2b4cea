#include "recordings/AnchorLayout.h"

#include "recordings/AnchorMinimumSize.h"
#include "recordings/ViewMode.h"

#include <initializer_list>

namespace {

// The edge pair moves with the owner's growth: both ends when anchored to the far edge only, the far
// end when anchored to both, nothing when anchored to the near edge only, and the centre otherwise.
void follow(LONG& nearEdge, LONG& farEdge, bool nearAnchored, bool farAnchored, LONG grow, LONG centreShift)
{
    if (nearAnchored && farAnchored) {
        farEdge += grow;
    } else if (farAnchored) {
        nearEdge += grow;
        farEdge += grow;
    } else if (!nearAnchored) {
        nearEdge += centreShift;
        farEdge += centreShift;
    }
}

bool isOneOf(int id, std::initializer_list<int> ids)
{
    for (int i : ids)
        if (i == id)
            return true;
    return false;
}

}  // namespace

void CAnchorLayout::SetOwner(AnchorHost* host)
{
    m_pHost = host;
    if (const auto client = host ? host->ClientRect() : std::nullopt)
        m_rcOldClient = *client;
}

BOOL CAnchorLayout::AddAnchor(int id, UINT flags)
{
    const std::optional<RECT> rect = m_pHost ? m_pHost->ChildRect(id) : std::nullopt;
    if (!rect)
        return FALSE;
    m_anchors.push_back(Anchor{id, flags, *rect});
    return TRUE;
}

BOOL CAnchorLayout::Relayout(const AnchorLayoutState& state)
{
    const std::optional<RECT> client = m_pHost ? m_pHost->ClientRect() : std::nullopt;
    if (!client)
        return FALSE;
    const RECT& now = *client;
    const RECT& old = m_rcOldClient;
    const LONG dx = now.right - old.right;
    const LONG dy = now.bottom - old.bottom;
    const LONG cx = (now.right - now.left) / 2 - (old.right - old.left) / 2;
    const LONG cy = (now.bottom - now.top) / 2 - (old.bottom - old.top) / 2;

    for (Anchor& a : m_anchors) {
        follow(a.rect.left, a.rect.right, a.flags & ANCHOR_LEFT, a.flags & ANCHOR_RIGHT, dx, cx);
        follow(a.rect.top, a.rect.bottom, a.flags & ANCHOR_TOP, a.flags & ANCHOR_BOTTOM, dy, cy);

        // What follows is shown but not kept: the anchor rectangle stays the one its flags give.
        RECT shown = a.rect;
        if (a.id == 165) {
            shown.left += 3;
            shown.right -= 3;
        }
        if (state.listMapToggle == 0 && state.layoutRects) {
            const RECT& M = state.layoutRects[LR_MAP_PAGE];
            const RECT& O = state.layoutRects[LR_MAP_ONOFF];
            const RECT& S = state.layoutRects[LR_SD];
            const LONG sdHeight = S.bottom - S.top;
            if (a.id == 195 || a.id == 196) {
                shown.bottom = M.bottom + O.top - O.bottom + 25;
            } else if (a.id == 185) {
                shown = RECT{};
            } else if (a.id == 147) {
                shown.top = O.top + S.top - 3 - O.bottom;
                shown.bottom = shown.top + sdHeight;
            } else if (a.id == 166) {
                // On the card row: SD's top and height, so that its caption shares their baseline
                // whatever height the button had beside the map.
                shown.top = S.top;
                shown.bottom = shown.top + sdHeight;
            }
        }
        const bool front = isOneOf(a.id, {192, 194, 189});
        const bool rear = isOneOf(a.id, {193, 197, 190});
        if (front || rear) {
            if (state.viewMode == VIEW_BOTH) {
                if (front)
                    shown.right = shown.left + (shown.right - shown.left) / 2 - 5;
                else
                    shown.left = shown.right - (shown.right - shown.left) / 2 + 5;
            }
            shown.bottom += state.splitterOffset;
        }
        if (a.id == 187 && state.lastSplitterOffset && state.splitterOffset != *state.lastSplitterOffset) {
            // The graph keeps this change: it moves by the difference to the offset it took last.
            const int last = *state.lastSplitterOffset;
            a.rect.top += last == 9999 ? state.splitterOffset : state.splitterOffset - last;
            *state.lastSplitterOffset = state.splitterOffset;
            shown.top = a.rect.top;
        }
        if (a.flags & ANCHOR_PIN_TOP)
            shown.top = now.top;
        if (a.flags & ANCHOR_PIN_LEFT)
            shown.left = now.left;
        if (a.flags & ANCHOR_PIN_RIGHT)
            shown.right = now.right;
        if (a.flags & ANCHOR_PIN_BOTTOM)
            shown.bottom = now.bottom;
        m_pHost->MoveChild(a.id, shown);
    }
    m_rcOldClient = now;
    return TRUE;
}

SIZE CAnchorLayout::MinimumClientSize(const AnchorLayoutState& state,
                                      const int (&layoutRectIds)[LR_COUNT]) const
{
    return AnchorMinimumSize::search(*this, state, layoutRectIds);
}
