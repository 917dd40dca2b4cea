#pragma once
// The motion-area grid editor of one channel (controls 189 front, 190 rear): an 8 x 6 grid of cells
// over a still frame of the video, each cell inside the detection area or crossed out. For the
// rectangle models it is the link to the rectangle editor of the same channel instead: it hands that
// editor the snapshot and the stored rectangle, keeps its window exactly over its own (while staying
// hidden itself) and reads the rectangle back.

#include "motion/MotionGrid.h"
#include "motion/MotionSnapshot.h"
#include "platform/ui/Wnd.h"

#include <QtGui/QImage>

#include <optional>
#include <vector>

class CMotionAMBACtrl;

class CMotion : public CWnd {
public:
    explicit CMotion(QWidget* parent = nullptr, int id = 0);
    ~CMotion() override;

    // The rectangle editor of the same channel; not owned.
    CMotionAMBACtrl* m_pAmbaCtrl = nullptr;
    // Rectangle mode (models 304-306) for the current edit.
    BOOL m_bAmbaMode = FALSE;
    // The rectangle handed to the rectangle editor: first x node, first y node, last x node, last y
    // node.
    int m_nAmbaSel[4] = {0, 0, 0, 0};
    // The still frame's size, taken from the player's video size; every picture computation uses it.
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
    // 1 = inside the detection area, 0 = crossed out.
    int m_CellFlags[kMotionCellCount];
    // Where the picture is drawn, and the grid's screen edges that clicks are tested against.
    RECT m_rcImage{};
    std::vector<int> m_ColumnEdges;
    std::vector<int> m_RowEdges;

    // low holds bits 0-31 and high bits 32-63 of the stored mask.
    void SetMask(DWORD low, DWORD high);
    // Frees the still frame, then bits 0-41 of *mask from the cells; bits 42-63 keep their value.
    void GetMask(ULONGLONG* mask);
    // Ends rectangle mode; copies the linked editor's selection, or FALSE without one.
    BOOL GetAmbaRect(int sel[4]);
    // Loads the snapshot of channel 1 (front) or 2 (rear) from the main window's snapshot path and
    // deletes the file; in rectangle mode the linked editor gets the file and m_nAmbaSel first.
    BOOL LoadSnapshot(int channel);
    // Repaints the linked editor and this one.
    void Redraw();
    // Moves both editors: Qt holds back move and resize events of a hidden window, and in rectangle
    // mode this one stays hidden.
    void MoveWindow(const RECT& r);
    bool HasPicture() const { return m_snapshot.has_value(); }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void PaintGrid(QPainter& dc);
    void invalidateBoth();

    std::optional<MotionSnapshot> m_snapshot;
    // The picture at m_nImageWidth x m_nImageHeight, made at the first paint after a load.
    QImage m_pictureDC;
};
