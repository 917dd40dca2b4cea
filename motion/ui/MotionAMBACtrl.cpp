/*
 * Draws the still frame and node grid into a cached background image and overlays the current
 * selection on each paint. The cache is dropped on load and resize and rebuilt by the next paint.
 * Mouse positions snap to the nearest node and drive a NodeRectDrag, and hiding or losing the
 * mouse grab cancels an open drag.
 */
#include "motion/ui/MotionAMBACtrl.h"

#include "platform/ui/ColorConvert.h"
#include "skin/MemDC2.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

CMotionAMBACtrl::CMotionAMBACtrl(QWidget* parent, int id) : CWnd(parent)
{
    SetDlgCtrlID(id);
    // Each paint covers the whole client with the background image, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

BOOL CMotionAMBACtrl::LoadSnapshot(const QString& path, int x0, int y0, int x1, int y1)
{
    // Set before loading, so a failed load leaves the default size and the old selection.
    m_nImageWidth = kDefaultWidth;
    m_nImageHeight = kDefaultHeight;
    if (!m_Dib.LoadBmp(path))
        return FALSE;
    m_drag.m_rcSel = RECT{x0, y0, x1, y1};
    m_nImageWidth = m_Dib.m_Info.bmiHeader.biWidth;
    m_nImageHeight = m_Dib.m_Info.bmiHeader.biHeight;
    // Cleared so the next paint composes the background with the new picture.
    m_bmpBack = QImage();
    return TRUE;
}

void CMotionAMBACtrl::SetSelection(const RECT& sel)
{
    m_drag.m_rcSel = sel;
    update();
}

POINT CMotionAMBACtrl::nodePoint(LONG i, LONG j) const
{
    // Clamped so a stored or handed-over selection outside the grid still indexes inside the node
    // table.
    const POINT node = ClampNode(POINT{i, j});
    return m_Nodes[node.x][node.y];
}

void CMotionAMBACtrl::ComposeBackground()
{
    const RECT client = GetClientRect();
    // At least 1 x 1, so the cache is not null for an empty client and is not rebuilt on every
    // paint.
    m_bmpBack = QImage(qMax(client.Width(), 1), qMax(client.Height(), 1), QImage::Format_RGB32);
    CMemDC2 dc(&client, nullptr, &m_bmpBack);
    dc.fillRect(toQRect(client), Qt::black);

    RECT picture{0, 0, m_nImageWidth, m_nImageHeight};
    FitNodeRect(client, picture);
    // One pixel short on the right and at the bottom, so the last grid lines stay inside the control.
    const int w = picture.right - 1 - picture.left;
    const int h = picture.bottom - 1 - picture.top;
    m_Dib.DrawStretched(&dc, picture.left, picture.top, w, h);
    // The nodes are laid out over the drawn picture, so hit tests and the grid share the frame's
    // coordinates.
    LayoutNodes(picture.left, picture.top, w, h, m_Nodes);

    dc.setPen(QPen(Qt::white, 1, Qt::DotLine));
    // Divisions plus one lines each way, for example 7 vertical and 9 horizontal lines for 6 by 8
    // parts.
    for (int i = 0; i <= m_nDivisionsX; ++i)
        dc.drawLine(toQPoint(m_Nodes[i][0]), toQPoint(m_Nodes[i][m_nDivisionsY]));
    for (int j = 0; j <= m_nDivisionsY; ++j)
        dc.drawLine(toQPoint(m_Nodes[0][j]), toQPoint(m_Nodes[m_nDivisionsX][j]));
}

void CMotionAMBACtrl::paintEvent(QPaintEvent*)
{
    if (m_bmpBack.isNull())
        ComposeBackground();
    QPainter painter(this);
    const RECT client = GetClientRect();
    CMemDC2 dc(&client, &painter);
    dc.drawImage(0, 0, m_bmpBack);

    const RECT sel = m_drag.m_rcSel;
    // The colour shows whether a drag is in progress.
    const QColor color = toQColor(m_drag.m_bCapture ? kDragColor : kIdleColor);
    const POINT a = nodePoint(sel.left, sel.top);
    const POINT b = nodePoint(sel.right, sel.bottom);
    dc.setPen(QPen(color, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    dc.setBrush(Qt::NoBrush);
    dc.drawRect(QRect(toQPoint(a), toQPoint(b)));
    // A lone node has no visible rectangle, so it gets a 20-pixel disc centred on it.
    if (m_drag.IsSingleNode()) {
        dc.setPen(Qt::NoPen);
        dc.setBrush(color);
        dc.setRenderHint(QPainter::Antialiasing, true);
        dc.drawEllipse(QRect(a.x - 10, a.y - 10, 20, 20));
    }
}

void CMotionAMBACtrl::mousePressEvent(QMouseEvent* e)
{
    // Only the left button starts a drag. Move needs no button check because it acts only while
    // the capture is held.
    if (e->button() == Qt::LeftButton &&
        m_drag.Press(FindNearestNode(m_Nodes, fromQPoint(e->position().toPoint()))))
        update();
    CWnd::mousePressEvent(e);
}

void CMotionAMBACtrl::mouseMoveEvent(QMouseEvent* e)
{
    if (m_drag.Move(FindNearestNode(m_Nodes, fromQPoint(e->position().toPoint()))))
        update();
    CWnd::mouseMoveEvent(e);
}

void CMotionAMBACtrl::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && m_drag.Release())
        update();
    CWnd::mouseReleaseEvent(e);
}

void CMotionAMBACtrl::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Not the press handler (Qt's default): a double-click selects, it does not start a drag.
    if (e->button() == Qt::LeftButton) {
        m_drag.SelectAll();
        update();
    }
    // Accepted so the double-click goes no further.
    e->accept();
}

void CMotionAMBACtrl::resizeEvent(QResizeEvent* e)
{
    CWnd::resizeEvent(e);
    // Dropped so the grid is recomposed at the new size.
    m_bmpBack = QImage();
}

void CMotionAMBACtrl::hideEvent(QHideEvent* e)
{
    // A hidden control gets no release, so an open drag is cancelled and the selection from before
    // the press returns.
    cancelDrag();
    CWnd::hideEvent(e);
}

bool CMotionAMBACtrl::event(QEvent* e)
{
    // Losing the grab means no release will come, so the drag is cancelled here too.
    if (e->type() == QEvent::UngrabMouse)
        cancelDrag();
    return CWnd::event(e);
}

void CMotionAMBACtrl::cancelDrag()
{
    if (m_drag.Cancel())
        update();
}
