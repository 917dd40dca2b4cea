#pragma once
// The smallest client size of an anchor layout found the slow way, one pixel at a time: the width
// shrinks at the full height until the controls that lie apart at the layout's size would meet (or
// one would shrink to nothing), then the height at that width. Each size is relaid out as the window
// does it, with the reference rectangles read back until they stay. The tests hold
// CAnchorLayout::MinimumClientSize to what this finds.

#include "recordings/AnchorLayout.h"

#include <map>

namespace kcvtest {

inline SIZE searchedMinimumClientSize(const CAnchorLayout& layout, const AnchorLayoutState& state,
                                      const int (&layoutRectIds)[LR_COUNT])
{
    struct Host : AnchorHost {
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
    const auto isEmpty = [](const RECT& r) { return r.right <= r.left || r.bottom <= r.top; };
    const auto meet = [](const RECT& a, const RECT& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    const RECT base = layout.OldClient();
    const auto shownAt = [&](LONG width, LONG height) {
        Host host;
        host.client = RECT{base.left, base.top, base.left + width, base.top + height};
        AnchorLayoutState s = state;
        s.lastSplitterOffset = nullptr;
        RECT refs[LR_COUNT]{};
        s.layoutRects = refs;
        for (int pass = 0; pass < 4; ++pass) {
            CAnchorLayout again;
            Host fresh;
            fresh.client = base;
            for (const CAnchorLayout::Anchor& a : layout.Anchors())
                fresh.rects[a.id] = a.rect;
            again.SetOwner(&fresh);
            for (const CAnchorLayout::Anchor& a : layout.Anchors())
                again.AddAnchor(a.id, a.flags);
            fresh.client = host.client;
            again.Relayout(s);
            for (const CAnchorLayout::Anchor& a : layout.Anchors())
                host.rects[a.id] = fresh.rects[a.id];
            bool same = true;
            for (int i = 0; i < LR_COUNT; ++i) {
                const auto it = host.rects.find(layoutRectIds[i]);
                const RECT r = it == host.rects.end() ? RECT{} : it->second;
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
        for (const auto& [id, rect] : shown)
            if (isEmpty(rect) && !isEmpty(apart.at(id)))
                return false;
        for (auto a = shown.begin(); a != shown.end(); ++a) {
            for (auto b = std::next(a); b != shown.end(); ++b) {
                if (isEmpty(a->second) || isEmpty(b->second) || !meet(a->second, b->second))
                    continue;
                const RECT& a0 = apart.at(a->first);
                const RECT& b0 = apart.at(b->first);
                if (!isEmpty(a0) && !isEmpty(b0) && !meet(a0, b0))
                    return false;
            }
        }
        return true;
    };
    LONG width = baseWidth;
    while (width > 1 && fits(width - 1, baseHeight))
        --width;
    LONG height = baseHeight;
    while (height > 1 && fits(width, height - 1))
        --height;
    return SIZE{width, height};
}

}  // namespace kcvtest
