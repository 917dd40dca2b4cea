/*
 * Sets the control id; LoadSnapshot ignores its channel and returns FALSE.
 */
#include "motion/ui/Motion.h"

CMotion::CMotion(QWidget* parent, int id) : CWnd(parent)
{
    SetDlgCtrlID(id);
}

BOOL CMotion::LoadSnapshot(int channel)
{
    Q_UNUSED(channel);
    return FALSE;
}
