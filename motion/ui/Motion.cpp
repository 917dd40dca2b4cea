#include "motion/ui/Motion.h"

#include "common/MainWindowAccess.h"
#include "motion/ui/MotionAMBACtrl.h"
#include "skin/MemDC2.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

CMotion::CMotion(QWidget* parent, int id) : CWnd(parent)
{
    SetDlgCtrlID(id);
    InitMotionCells(m_CellFlags);
    // The paint covers the whole client area; nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CMotion::~CMotion() = default;

void CMotion::SetMask(DWORD low, DWORD high)
{
    SetMotionCellsFromMask(m_CellFlags, low, high);
}

void CMotion::GetMask(ULONGLONG* mask)
{
    m_snapshot.reset();
    m_pictureDC = QImage();
    if (mask)
        *mask = MotionMaskFromCells(m_CellFlags, *mask);
}

BOOL CMotion::GetAmbaRect(int sel[4])
{
    m_bAmbaMode = FALSE;
    if (!m_pAmbaCtrl)
        return FALSE;
    const RECT r = m_pAmbaCtrl->GetSelection();
    sel[0] = r.left;
    sel[1] = r.top;
    sel[2] = r.right;
    sel[3] = r.bottom;
    return TRUE;
}

BOOL CMotion::LoadSnapshot(int channel)
{
    const MainWindowAccess* mainWindow = GetMainWindowAccess();
    if (!mainWindow || (channel != 1 && channel != 2))
        return FALSE;
    const QString path = channel == 1 ? mainWindow->GetSnapshotFront() : mainWindow->GetSnapshotRear();
    // The rectangle editor reads the file first: this load deletes it.
    if (m_bAmbaMode && m_pAmbaCtrl)
        m_pAmbaCtrl->LoadSnapshot(path, m_nAmbaSel[0], m_nAmbaSel[1], m_nAmbaSel[2], m_nAmbaSel[3]);
    MotionSnapshot snapshot;
    if (!ReadMotionSnapshot(path, snapshot))
        return FALSE;
    m_snapshot = std::move(snapshot);
    m_pictureDC = QImage();
    return TRUE;
}

void CMotion::Redraw()
{
    invalidateBoth();
}

void CMotion::invalidateBoth()
{
    if (m_pAmbaCtrl)
        m_pAmbaCtrl->update();
    update();
}

void CMotion::MoveWindow(const RECT& r)
{
    setGeometry(toQRect(r));
    if (m_pAmbaCtrl)
        m_pAmbaCtrl->setGeometry(toQRect(r));
}

void CMotion::moveEvent(QMoveEvent* e)
{
    CWnd::moveEvent(e);
    if (m_pAmbaCtrl)
        m_pAmbaCtrl->move(pos());
}

void CMotion::resizeEvent(QResizeEvent* e)
{
    CWnd::resizeEvent(e);
    if (m_pAmbaCtrl)
        m_pAmbaCtrl->resize(size());
}

void CMotion::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintGrid(painter);
}

void CMotion::PaintGrid(QPainter& target)
{
    const RECT client = GetClientRect();
    m_rcImage = MotionImageRect(client, m_nImageWidth, m_nImageHeight);
    CMemDC2 dc(&client, &target);
    dc.fillRect(toQRect(client), Qt::black);
    if (!m_snapshot || m_rcImage.IsRectEmpty())
        return;
    if (m_pictureDC.isNull())
        m_pictureDC = MotionSnapshotImage(*m_snapshot, m_nImageWidth, m_nImageHeight);
    if (m_pictureDC.isNull())
        return;

    // Every line inverts what lies under it, so the grid shows on any picture.
    QImage work = m_pictureDC.copy();
    {
        QPainter lines(&work);
        lines.setCompositionMode(QPainter::RasterOp_NotDestination);
        lines.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap));
        LayoutMotionEdges(m_rcImage, m_ColumnEdges, m_RowEdges);
        for (const QLine& line : MotionGridLines(m_nImageWidth, m_nImageHeight))
            lines.drawLine(line);
        ClearFixedMotionCells(m_CellFlags);
        for (const QLine& line : MotionCrossLines(m_CellFlags, m_nImageWidth, m_nImageHeight))
            lines.drawLine(line);
    }
    dc.setRenderHint(QPainter::SmoothPixmapTransform, false);
    dc.drawImage(toQRect(m_rcImage), work);
}

void CMotion::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        const int cell = MotionCellAtPoint(m_ColumnEdges, m_RowEdges, fromQPoint(e->position().toPoint()));
        if (cell >= 0)
            ToggleMotionCell(m_CellFlags, cell);
        ClearFixedMotionCells(m_CellFlags);
        invalidateBoth();
    }
    CWnd::mouseReleaseEvent(e);
}
