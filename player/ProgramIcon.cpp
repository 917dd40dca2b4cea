/*
 * The program's icon, loaded from the application's Qt resources.
 */
#include "player/ProgramIcon.h"

QIcon ProgramIcon()
{
    return QIcon(QStringLiteral(":/ICON/124"));
}
