#include "motion/ui/MotionAMBACtrl.h"

CMotionAMBACtrl::CMotionAMBACtrl(QWidget* parent, int id) : CWnd(parent)
{
    SetDlgCtrlID(id);
}
