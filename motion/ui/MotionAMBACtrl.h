#pragma once
// The motion-area rectangle editor of one channel (controls 1053 front, 1054 rear): the still frame
// with a grid of 6 parts across and 8 down, on whose nodes the user presses and drags the rectangle
// in which motion is detected. A double-click selects the whole picture. The grid editor of the same
// channel hands it the snapshot and the stored rectangle and reads the rectangle back; the main window
// only shows, hides and redraws it.

#include "motion/DIBSectionLite.h"
#include "motion/MotionNodes.h"
#include "motion/NodeRectDrag.h"
#include "platform/ui/Wnd.h"

#include <QtGui/QImage>

class CMotionAMBACtrl : public CWnd {
public:
    explicit CMotionAMBACtrl(QWidget* parent = nullptr, int id = 0);

    // The rectangle drawn while dragging and after.
    static constexpr COLORREF kDragColor = 0x0000FF;
    static constexpr COLORREF kIdleColor = 0xFF0000;

    // Loads the BMP as the still frame and, when it loads, takes (x0, y0, x1, y1) as the selection.
    BOOL LoadSnapshot(const QString& path, int x0, int y0, int x1, int y1);
    // The selection: left = first x node, top = first y node, right = last x node, bottom = last y node.
    RECT GetSelection() const { return m_drag.m_rcSel; }
    // The stored rectangle, handed over when an edit begins, picture or not.
    void SetSelection(const RECT& sel);
    bool IsDragging() const { return m_drag.m_bCapture; }

    const int m_nDivisionsX = kNodeDivisionsX;
    const int m_nDivisionsY = kNodeDivisionsY;
    const RECT m_rcSelAll = NodeRectDrag::kSelectAll;
    int m_nImageWidth = kDefaultWidth;
    int m_nImageHeight = kDefaultHeight;
    CDIBSectionLite m_Dib;
    // The black fill, the picture and the grid at the client size; null until the next paint builds it.
    QImage m_bmpBack;
    NodeTable m_Nodes{};

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool event(QEvent* e) override;

private:
    static constexpr int kDefaultWidth = 1980;
    static constexpr int kDefaultHeight = 1080;

    NodeRectDrag m_drag;

    void ComposeBackground();
    POINT nodePoint(LONG i, LONG j) const;
    void cancelDrag();
};
