#include "recordings/AnchorLayout.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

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
            if (state.viewMode == 0) {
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

namespace {

// Anchored controls without widgets: the rectangles a relayout would give them.
class SimulatedHost : public AnchorHost {
public:
    RECT client{};
    std::map<int, RECT> rects;

    std::optional<RECT> ClientRect() const override { return client; }
    std::optional<RECT> ChildRect(int id) const override
    {
        const auto it = rects.find(id);
        return it == rects.end() ? std::nullopt : std::optional<RECT>(it->second);
    }
    void MoveChild(int id, const RECT& rect) override { rects[id] = rect; }
};

bool overlap(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool empty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

}  // namespace

SIZE CAnchorLayout::MinimumClientSize(const AnchorLayoutState& state,
                                      const int (&layoutRectIds)[LR_COUNT]) const
{
    const RECT base = m_rcOldClient;
    const auto shownAt = [&](LONG width, LONG height) {
        SimulatedHost host;
        host.client = RECT{base.left, base.top, base.left + width, base.top + height};
        AnchorLayoutState s = state;
        s.lastSplitterOffset = nullptr;
        RECT refs[LR_COUNT]{};
        s.layoutRects = refs;
        // As the window does: relayouts, each with the reference rectangles the one before left.
        for (int pass = 0; pass < 4; ++pass) {
            CAnchorLayout layout;
            layout.m_pHost = &host;
            layout.m_rcOldClient = base;
            layout.m_anchors = m_anchors;
            layout.Relayout(s);
            bool same = true;
            for (int i = 0; i < LR_COUNT; ++i) {
                const RECT r = host.ChildRect(layoutRectIds[i]).value_or(RECT{});
                same = same && r.left == refs[i].left && r.top == refs[i].top && r.right == refs[i].right &&
                       r.bottom == refs[i].bottom;
                refs[i] = r;
            }
            if (same)
                break;
        }
        return host.rects;
    };
    const LONG baseWidth = base.right - base.left;
    const LONG baseHeight = base.bottom - base.top;
    const std::map<int, RECT> apart = shownAt(baseWidth, baseHeight);
    const auto fits = [&](LONG width, LONG height) {
        const std::map<int, RECT> shown = shownAt(width, height);
        for (const auto& [id, rect] : shown) {
            // A control that was there must not shrink to nothing.
            if (empty(rect) && !empty(apart.at(id)))
                return false;
        }
        for (auto a = shown.begin(); a != shown.end(); ++a) {
            for (auto b = std::next(a); b != shown.end(); ++b) {
                if (empty(a->second) || empty(b->second) || !overlap(a->second, b->second))
                    continue;
                const RECT& a0 = apart.at(a->first);
                const RECT& b0 = apart.at(b->first);
                if (!empty(a0) && !empty(b0) && !overlap(a0, b0))
                    return false;
            }
        }
        return true;
    };
    // The size is the one just above the largest that fails, width first at the full height, then
    // height at that width. Every shown edge follows the client along a straight line, rounded (it
    // moves by the growth, half of it, or not at all), and the horizontal edges follow the width only,
    // the vertical ones the height only. So each way a size can fail (a control shrinking to nothing,
    // two controls meeting) starts where the difference of two edges crosses zero, which the edges at
    // the full size and at the smallest tell; only the sizes about those points are tried.
    const auto firstFitting = [&](LONG full, const std::map<int, RECT>& atFull,
                                  const std::map<int, RECT>& atLeast, bool horizontal,
                                  const std::function<bool(LONG)>& fitsAt) {
        if (full <= 1)
            return full;
        const auto nearEdge = [&](const RECT& r) { return horizontal ? r.left : r.top; };
        const auto farEdge = [&](const RECT& r) { return horizontal ? r.right : r.bottom; };
        std::vector<LONG> tries;
        // Where a - b, known at the full size and at 1, crosses zero, give or take the rounding.
        const auto around = [&](LONG aFull, LONG bFull, LONG aLeast, LONG bLeast) {
            const double dFull = double(aFull) - double(bFull);
            const double dLeast = double(aLeast) - double(bLeast);
            const double slope = (dFull - dLeast) / double(full - 1);
            constexpr LONG kMargin = 12;
            LONG centre = full;
            if (std::abs(slope) >= 0.25) {
                const double at = double(full) - dFull / slope;
                if (at < -double(kMargin) || at > double(full + kMargin))
                    return;
                centre = LONG(std::lround(at));
            }
            for (LONG w = centre - kMargin; w <= centre + kMargin; ++w)
                if (w >= 1 && w < full)
                    tries.push_back(w);
        };
        for (const auto& [id, rect] : atFull) {
            if (empty(apart.at(id)))
                continue;
            const RECT& least = atLeast.at(id);
            around(farEdge(rect), nearEdge(rect), farEdge(least), nearEdge(least));
        }
        for (auto a = atFull.begin(); a != atFull.end(); ++a) {
            for (auto b = std::next(a); b != atFull.end(); ++b) {
                const RECT& a0 = apart.at(a->first);
                const RECT& b0 = apart.at(b->first);
                if (empty(a0) || empty(b0) || overlap(a0, b0))
                    continue;
                // They can meet only where they overlap the other way already.
                const RECT& a1 = a->second;
                const RECT& b1 = b->second;
                const bool across = horizontal ? a1.top < b1.bottom && b1.top < a1.bottom
                                               : a1.left < b1.right && b1.left < a1.right;
                if (!across)
                    continue;
                const RECT& aLeast = atLeast.at(a->first);
                const RECT& bLeast = atLeast.at(b->first);
                around(farEdge(b1), nearEdge(a1), farEdge(bLeast), nearEdge(aLeast));
                around(farEdge(a1), nearEdge(b1), farEdge(aLeast), nearEdge(bLeast));
            }
        }
        std::sort(tries.begin(), tries.end(), std::greater<>());
        tries.erase(std::unique(tries.begin(), tries.end()), tries.end());
        for (LONG w : tries)
            if (!fitsAt(w))
                return w + 1;
        return LONG(1);
    };
    const LONG width = firstFitting(baseWidth, apart, shownAt(1, baseHeight), true,
                                    [&](LONG w) { return fits(w, baseHeight); });
    const std::map<int, RECT> atWidth = width == baseWidth ? apart : shownAt(width, baseHeight);
    const LONG height =
        firstFitting(baseHeight, atWidth, shownAt(width, 1), false, [&](LONG h) { return fits(width, h); });
    return SIZE{width, height};
}
