/*
 * Swaps a new executable in through atomic renames, keeping the old one at the backup path until
 * the new one is in place.
 */
#include "updater/ExecutableSwap.h"

#include "platform/AtomicFile.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

bool renameReplacing(const QString& from, const QString& to)
{
    return bool(moveFileAtomically(from, to, AtomicFile::Replace::Allowed));
}

}  // namespace

bool ReplaceExecutable(const QString& newPath, const QString& localPath, const QString& backupPath)
{
    // Mode 0755, so the file runs for every user once renamed.
    if (!QFile::setPermissions(newPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                            QFile::ExeOther))
        return false;
    const bool hadOld = QFileInfo::exists(localPath);
    if (hadOld && !renameReplacing(localPath, backupPath))
        return false;
    if (!renameReplacing(newPath, localPath)) {
        // Best effort: a failed restore still returns false.
        if (hadOld)
            renameReplacing(backupPath, localPath);
        return false;
    }
    // A failed removal is ignored.
    QFile::remove(backupPath);
    return true;
}
