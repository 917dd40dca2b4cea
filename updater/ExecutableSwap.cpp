#include "updater/ExecutableSwap.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cstdio>

namespace {

bool renameReplacing(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

}  // namespace

bool ReplaceExecutable(const QString& newPath, const QString& localPath, const QString& backupPath)
{
    if (!QFile::setPermissions(newPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                            QFile::ExeOther))
        return false;
    const bool hadOld = QFileInfo::exists(localPath);
    if (hadOld && !renameReplacing(localPath, backupPath))
        return false;
    if (!renameReplacing(newPath, localPath)) {
        if (hadOld)
            renameReplacing(backupPath, localPath);
        return false;
    }
    QFile::remove(backupPath);
    return true;
}
