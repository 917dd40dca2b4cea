#include "player/mainwindow/KestrovaCarvaultPCPlayerDlg.h"

#include "skin/SkinScope.h"
#include "telemetry/ui/DataParser.h"

#include <QtGui/QCursor>

bool CKestrovaCarvaultPCPlayerDlg::motionEditActive() const
{
    return m_motion.IsEditing() != FALSE;
}

bool CKestrovaCarvaultPCPlayerDlg::mouseInsideGraph() const
{
    // While the mouse is over the graph its own hover texts stay in the value panel; the border
    // counts as outside.
    const QPoint origin = m_Graph->mapToGlobal(QPoint(0, 0));
    const QPoint p = QCursor::pos();
    return p.x() > origin.x() && p.x() < origin.x() + m_Graph->width() && p.y() > origin.y() &&
           p.y() < origin.y() + m_Graph->height();
}

void CKestrovaCarvaultPCPlayerDlg::SetTexts(const QString (&texts)[15])
{
    m_Scope->SetTexts(texts);
}
