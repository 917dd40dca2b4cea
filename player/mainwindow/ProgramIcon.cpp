#include "player/mainwindow/ProgramIcon.h"

QIcon ProgramIcon()
{
    return QIcon(QStringLiteral(":/ICON/124"));
}
