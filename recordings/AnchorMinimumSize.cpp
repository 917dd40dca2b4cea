#include "recordings/AnchorMinimumSize.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// Anchored controls without widgets: the rectangles a relayout would give them, by slot.
class SimulatedHost : public AnchorHost {
public:
    SimulatedHost(const std::vector<int>& slotOfId, size_t count) : rects(count), m_slotOfId(slotOfId) {}

    RECT client{};
    std::vector<RECT> rects;

    std::optional<RECT> ClientRect() const override { return client; }
    // Read after a whole relayout, which moves every anchored control.
    std::optional<RECT> ChildRect(int id) const override
    {
        const int slot = slotOf(id);
        return slot < 0 ? std::nullopt : std::optional<RECT>(rects[size_t(slot)]);
    }
    void MoveChild(int id, const RECT& rect) override
    {
        if (const int slot = slotOf(id); slot >= 0)
            rects[size_t(slot)] = rect;
    }

private:
    int slotOf(int id) const
    {
        return id >= 0 && size_t(id) < m_slotOfId.size() ? m_slotOfId[size_t(id)] : -1;
    }

    const std::vector<int>& m_slotOfId;
};

bool overlap(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool empty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

LONG nearEdge(const RECT& r, bool horizontal)
{
    return horizontal ? r.left : r.top;
}

LONG farEdge(const RECT& r, bool horizontal)
{
    return horizontal ? r.right : r.bottom;
}

// Marks in tries (one flag per size) the sizes from 1 to below full where a - b, known at the full size
// and at 1, crosses zero, give or take the rounding.
void addSizesAround(std::vector<char>& tries, LONG full, LONG aFull, LONG bFull, LONG aLeast, LONG bLeast)
{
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
    for (LONG w = std::max<LONG>(centre - kMargin, 1); w <= centre + kMargin && w < full; ++w)
        tries[size_t(w)] = 1;
}

}  // namespace

SIZE AnchorMinimumSize::search(const CAnchorLayout& layout, const AnchorLayoutState& state,
                               const int (&layoutRectIds)[LR_COUNT])
{
    const AnchorMinimumSize minimum(layout, state, layoutRectIds);
    // The size is the one just above the largest that fails, width first at the full height, then
    // height at that width.
    const LONG width = minimum.firstFitting(true, minimum.m_baseHeight, minimum.m_apart);
    const Shown atWidth =
        width == minimum.m_baseWidth ? minimum.m_apart : minimum.shownAt(width, minimum.m_baseHeight);
    const LONG height = minimum.firstFitting(false, width, atWidth);
    return SIZE{width, height};
}

AnchorMinimumSize::AnchorMinimumSize(const CAnchorLayout& layout, const AnchorLayoutState& state,
                                     const int (&layoutRectIds)[LR_COUNT])
    : m_layout(layout),
      m_state(state),
      m_layoutRectIds(layoutRectIds),
      m_base(layout.m_rcOldClient),
      m_baseWidth(m_base.right - m_base.left),
      m_baseHeight(m_base.bottom - m_base.top)
{
    // Control ids, never negative.
    for (const CAnchorLayout::Anchor& anchor : layout.m_anchors) {
        if (anchor.id < 0)
            continue;
        if (size_t(anchor.id) >= m_slotOfId.size())
            m_slotOfId.resize(size_t(anchor.id) + 1, -1);
        if (m_slotOfId[size_t(anchor.id)] < 0)
            m_slotOfId[size_t(anchor.id)] = int(m_slots++);
    }
    m_apart = shownAt(m_baseWidth, m_baseHeight);
    for (size_t a = 0; a < m_apart.size(); ++a)
        for (size_t b = a + 1; b < m_apart.size(); ++b)
            if (!empty(m_apart[a]) && !empty(m_apart[b]) && !overlap(m_apart[a], m_apart[b]))
                m_apartPairs.push_back({a, b});
}

AnchorMinimumSize::Shown AnchorMinimumSize::shownAt(LONG width, LONG height) const
{
    SimulatedHost host(m_slotOfId, m_slots);
    host.client = RECT{m_base.left, m_base.top, m_base.left + width, m_base.top + height};
    AnchorLayoutState s = m_state;
    s.lastSplitterOffset = nullptr;
    RECT refs[LR_COUNT]{};
    s.layoutRects = refs;
    // As the window does: relayouts, each with the reference rectangles the one before left.
    for (int pass = 0; pass < 4; ++pass) {
        CAnchorLayout layout;
        layout.m_pHost = &host;
        layout.m_rcOldClient = m_base;
        layout.m_anchors = m_layout.m_anchors;
        layout.Relayout(s);
        bool same = true;
        for (int i = 0; i < LR_COUNT; ++i) {
            const RECT r = host.ChildRect(m_layoutRectIds[i]).value_or(RECT{});
            same = same && r.left == refs[i].left && r.top == refs[i].top && r.right == refs[i].right &&
                   r.bottom == refs[i].bottom;
            refs[i] = r;
        }
        if (same)
            break;
    }
    return std::move(host.rects);
}

bool AnchorMinimumSize::fits(LONG width, LONG height) const
{
    const Shown shown = shownAt(width, height);
    for (size_t i = 0; i < shown.size(); ++i) {
        // A control that was there must not shrink to nothing.
        if (empty(shown[i]) && !empty(m_apart[i]))
            return false;
    }
    // Nor may two that lie apart at the full size meet.
    for (const ApartPair& pair : m_apartPairs) {
        const RECT& a = shown[pair.a];
        const RECT& b = shown[pair.b];
        if (!empty(a) && !empty(b) && overlap(a, b))
            return false;
    }
    return true;
}

LONG AnchorMinimumSize::firstFitting(bool horizontal, LONG across, const Shown& atFull) const
{
    const LONG full = horizontal ? m_baseWidth : m_baseHeight;
    if (full <= 1)
        return full;
    const Shown atLeast = horizontal ? shownAt(1, across) : shownAt(across, 1);
    for (LONG along : sizesToTry(horizontal, full, atFull, atLeast))
        if (!(horizontal ? fits(along, across) : fits(across, along)))
            return along + 1;
    return LONG(1);
}

// Every shown edge follows the client along a straight line, rounded (it moves by the growth, half of
// it, or not at all), and the horizontal edges follow the width only, the vertical ones the height
// only. So each way a size can fail (a control shrinking to nothing, two controls meeting) starts where
// the difference of two edges crosses zero, which the edges at the full size and at the smallest tell;
// only the sizes about those points are tried.
std::vector<LONG> AnchorMinimumSize::sizesToTry(bool horizontal, LONG full, const Shown& atFull,
                                                const Shown& atLeast) const
{
    // A flag per size rather than a list: the pairs of controls mark the same sizes many times over.
    std::vector<char> tries(size_t(full), 0);
    for (size_t i = 0; i < atFull.size(); ++i) {
        if (empty(m_apart[i]))
            continue;
        const RECT& rect = atFull[i];
        const RECT& least = atLeast[i];
        addSizesAround(tries, full, farEdge(rect, horizontal), nearEdge(rect, horizontal),
                       farEdge(least, horizontal), nearEdge(least, horizontal));
    }
    for (const ApartPair& pair : m_apartPairs) {
        // They can meet only where they overlap the other way already.
        const RECT& a1 = atFull[pair.a];
        const RECT& b1 = atFull[pair.b];
        const bool across =
            horizontal ? a1.top < b1.bottom && b1.top < a1.bottom : a1.left < b1.right && b1.left < a1.right;
        if (!across)
            continue;
        const RECT& aLeast = atLeast[pair.a];
        const RECT& bLeast = atLeast[pair.b];
        addSizesAround(tries, full, farEdge(b1, horizontal), nearEdge(a1, horizontal),
                       farEdge(bLeast, horizontal), nearEdge(aLeast, horizontal));
        addSizesAround(tries, full, farEdge(a1, horizontal), nearEdge(b1, horizontal),
                       farEdge(aLeast, horizontal), nearEdge(bLeast, horizontal));
    }
    std::vector<LONG> sizes;
    for (LONG w = full - 1; w >= 1; --w)
        if (tries[size_t(w)])
            sizes.push_back(w);
    return sizes;
}
