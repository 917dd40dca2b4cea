/*
 * Walks a folder tree into a map from relative path to bytes and compares two such maps as text
 * lines. Folders get a trailing '/' and no bytes, so a folder and a file of the same name stay
 * separate keys.
 */
#include "support/TreeSnapshot.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>

namespace kcvtest {

TreeSnapshot snapshotTree(const QString& root)
{
    TreeSnapshot tree;
    const QDir base(root);
    // Hidden and System make dotfiles and special entries such as sockets or broken links show up
    // too.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = base.relativeFilePath(path);
        // A link to a folder is stored as a file entry, never with the trailing '/'.
        if (info.isDir() && !info.isSymLink()) {
            tree[name + u'/'] = QByteArray();
        } else {
            QFile file(path);
            // A file that cannot be opened still gets an entry, so it can show in the differences.
            tree[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
        }
    }
    return tree;
}

QString treeDifferences(const TreeSnapshot& before, const TreeSnapshot& after)
{
    QString text;
    // std::map keeps keys sorted, so lines come in path order: removed and changed first, then
    // added.
    for (const auto& [name, bytes] : before) {
        const auto found = after.find(name);
        if (found == after.end())
            text += QStringLiteral("removed %1\n").arg(name);
        else if (found->second != bytes)
            text += QStringLiteral("changed %1 (%2 -> %3 bytes)\n")
                        .arg(name)
                        .arg(bytes.size())
                        .arg(found->second.size());
    }
    for (const auto& [name, bytes] : after) {
        if (!before.count(name))
            text += QStringLiteral("added %1 (%2 bytes)\n").arg(name).arg(bytes.size());
    }
    return text;
}

}  // namespace kcvtest
