/*
 * Keeps one temporary root per process, made on first use, under which each TempDir creates its
 * own uniquely named folder. removeSessionRoot deletes that root and resets the pointer, so a
 * later sessionRoot call makes a fresh one.
 */
#include "support/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace kcvtest {

namespace {
// A function-local static shared by sessionRoot and removeSessionRoot; it is returned by reference
// so either can set or clear it.
QTemporaryDir*& session()
{
    static QTemporaryDir* dir = nullptr;
    return dir;
}
}  // namespace

QString sessionRoot()
{
    if (!session())
        session() = new QTemporaryDir(QDir::tempPath() + "/kcvtest-XXXXXX");
    return session()->path();
}

void removeSessionRoot()
{
    delete session();
    session() = nullptr;
}

TempDir::TempDir() : dir_(sessionRoot() + "/tmp-XXXXXX") {}

QString TempDir::file(const QString& name) const
{
    return dir_.path() + "/" + name;
}

QString TempDir::write(const QString& name, const QByteArray& bytes) const
{
    const QString path = file(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed open writes nothing, yet the path is still returned.
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // The checks short-circuit: a failed open skips the write, and a short write skips the flush.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

}  // namespace kcvtest
