#include "motion/ui/Motion.h"

CMotion::CMotion(QWidget* parent, int id) : CWnd(parent)
{
    SetDlgCtrlID(id);
}
