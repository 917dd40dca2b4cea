#pragma once
// Every file and folder under a root with the files' bytes, for tests that show a failed command
// leaving the user's files byte-identical and nothing of its own behind.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <map>

namespace kcvtest {

// Relative path -> bytes; a folder's entry ends in '/' and has no bytes.
using TreeSnapshot = std::map<QString, QByteArray>;

TreeSnapshot snapshotTree(const QString& root);
// The differences as readable lines ("changed a.bin", "added .x.tmp", "removed b/"), empty when none.
QString treeDifferences(const TreeSnapshot& before, const TreeSnapshot& after);

}  // namespace kcvtest
