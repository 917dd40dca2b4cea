#include "platform/PathResolver.h"

#include <QtCore/QFileInfo>

QString resolveExistingPath(const QString& path) { return QFileInfo::exists(path) ? path : QString(); }
QString resolveCardPath(const QString& path) { return path; }
