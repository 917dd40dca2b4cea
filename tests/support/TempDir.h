#pragma once
// Temporary folders and small file helpers shared by the tests.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

namespace kcvtest {

// The per-process folder that holds HOME, the XDG folders and every TempDir.
QString sessionRoot();
void removeSessionRoot();

// A fresh folder, removed with the object.
class TempDir {
public:
    TempDir();
    QString path() const { return dir_.path(); }
    // Absolute path of a name inside the folder ("a/b.bin").
    QString file(const QString& name) const;
    // Writes bytes to a name inside the folder, creating its folders; returns the absolute path.
    QString write(const QString& name, const QByteArray& bytes) const;

private:
    QTemporaryDir dir_;
};

QByteArray readAll(const QString& path);
// Replaces the file at path by bytes; false when it cannot be opened or written whole.
bool writeAll(const QString& path, const QByteArray& bytes);

}  // namespace kcvtest
