/*
 * Paints a placeholder's text, chosen by the state its owner wrote, on the accent colour in the UI
 * face.
 */
#include "player/mainwindow/PlayWindowEmpty.h"
#include "skin/SkinPalette.h"

#include "platform/StringTable.h"
#include "player/mainwindow/PlayLabelPaint.h"

QString PlaceholderText(int state)
{
    // This table is indexed by the PlaceholderState values 0 to 5, in enum order.
    static const UINT ids[] = {916, 915, 911, 913, 912, 914};
    // PH_BLANK (-1) lands here, so nothing is drawn.
    if (state < 0 || state >= int(std::size(ids)))
        return QString();
    return loadString(ids[state]);
}

CPlayWindowEmpty::CPlayWindowEmpty(QWidget* parent, int id) : CWnd(parent)
{
    SetDlgCtrlID(id);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CPlayWindowEmpty::paintEvent(QPaintEvent*)
{
    m_rcClient = GetClientRect();
    PaintPlayLabel(*this, g_UiFaceName, 25, g_ColorAccentText, PlaceholderText(m_nState));
}
