/*
 * Grabs pixels through the primary QScreen and converts them to RGB32. Each picture goes through
 * keep, which saves it under KCV_GRAB_DIR when that variable is set and returns it unchanged
 * either way.
 */
#include "support/ScreenGrab.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

namespace kcvtest {

namespace {

QImage keep(const QImage& shot, const QString& fileName)
{
    const QString folder = qEnvironmentVariable("KCV_GRAB_DIR");
    if (!folder.isEmpty()) {
        const QString path = folder + QLatin1Char('/') + fileName;
        // fileName may contain subfolders, so the file's own folder is created first; a failed
        // save is not reported.
        QDir().mkpath(QFileInfo(path).path());
        shot.save(path);
    }
    return shot;
}

}  // namespace

void keepPicture(const QImage& picture, const QString& fileName)
{
    keep(picture, fileName);
}

QImage grabWindowShown(QWidget& window, const QString& fileName)
{
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(window.winId())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    return keep(shot, fileName);
}

QImage grabScreenArea(const QRect& area, const QString& fileName)
{
    // Window id 0 grabs from the whole screen, so area is in screen coordinates and may span
    // several windows.
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    return keep(shot, fileName);
}

}  // namespace kcvtest
