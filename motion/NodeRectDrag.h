#pragma once
// The rectangle editor's selection and what the mouse does to it, in node indices: a press takes the
// capture and starts a single node, moves open the rectangle towards the lower right only, and a
// release or a cancelled capture that leaves no rectangle restores the selection from before the
// press. A double-click selects the whole picture.

#include "platform/WinTypes.h"

class NodeRectDrag {
public:
    // left = first x node, top = first y node, right = last x node, bottom = last y node.
    RECT m_rcSel{};
    RECT m_rcSelSaved{};
    bool m_bCapture = false;

    static constexpr RECT kSelectAll{0, 0, 6, 8};

    // Returns whether the press was taken (not while already holding the capture).
    bool Press(POINT node);
    // Returns whether the selection may have changed (only while holding the capture).
    bool Move(POINT node);
    bool Release();
    bool Cancel();
    void SelectAll() { m_rcSel = kSelectAll; }
    // A single node: pressed but not yet dragged.
    bool IsSingleNode() const { return m_rcSel.left == m_rcSel.right && m_rcSel.top == m_rcSel.bottom; }
};
