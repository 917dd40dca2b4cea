#pragma once
// Screenshots of the real windows under Xvfb. Each is returned for checks and, when KCV_GRAB_DIR is
// set (tests/support/run-e2e sets it), kept there for people to look at.

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QImage>

class QWidget;

namespace kcvtest {

// The window's own area as the screen shows it, in 32-bit form; kept as $KCV_GRAB_DIR/fileName.
QImage grabWindowShown(QWidget& window, const QString& fileName);
// A picture made offscreen, kept as $KCV_GRAB_DIR/fileName (which may name a subfolder).
void keepPicture(const QImage& picture, const QString& fileName);
// An area of the screen (several windows at once); kept likewise.
QImage grabScreenArea(const QRect& area, const QString& fileName);

}  // namespace kcvtest
