/*
 * Builds the window icon from the PNG resource ICON/124.
 */
#include "player/mainwindow/ProgramIcon.h"

#include "skin/GdiPlusBitmapResource.h"

#include <QtGui/QPixmap>

QIcon ProgramIcon()
{
    return QIcon(
        QPixmap::fromImage(CGdiPlusBitmapResource::ReadResourceImage(QStringLiteral(":/ICON/124"), "PNG")));
}
