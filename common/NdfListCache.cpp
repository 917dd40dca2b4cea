/*
 * Caches the lines of the card's Setup/NDFList.info and answers whether a stamp appears in any
 * line. isListed refreshes at most once between newPass calls. refresh rereads only when the path,
 * size or modification time changed.
 */
#include "common/NdfListCache.h"

#include "common/ModelTable.h"
#include "common/ProgramState.h"
#include "common/RecordingNames.h"
#include "platform/PathResolver.h"
#include "platform/RegularFile.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

void NdfListCache::refresh()
{
    QString root = g_CardRoot;
    if (!root.isEmpty() && !root.endsWith('/'))
        root += '/';
    const QString path = root.isEmpty() ? QString() : resolveExistingPath(root + "Setup/NDFList.info");
    const QFileInfo info(path);
    // Clearing m_path makes the next refresh read the file once it appears.
    if (path.isEmpty() || !info.isFile()) {
        m_path.clear();
        m_lines.clear();
        return;
    }
    // An unchanged path, size and modification time keeps the cached lines without reading.
    if (path == m_path && info.size() == m_size && info.lastModified() == m_modified)
        return;
    m_path = path;
    m_size = info.size();
    m_modified = info.lastModified();
    m_lines.clear();
    QFile file;
    // The new path, size and time are already stored, so a failed open leaves no lines until the
    // file changes.
    if (!openRegularFile(file, path))
        return;
    ++m_nReads;
    const QByteArray data = file.read(kMaxBytes);
    for (QByteArray line : data.split('\n')) {
        // Drops carriage returns so CRLF files match like LF ones.
        line.replace('\r', QByteArray());
        m_lines << line;
    }
}

bool NdfListCache::isListed(const QString& stamp)
{
    if (!m_bChecked) {
        refresh();
        m_bChecked = true;
    }
    // A row without a date names no recording; an empty stamp would match every line.
    if (stamp.isEmpty())
        return false;
    const QByteArray needle = stamp.toLatin1();
    for (const QByteArray& line : m_lines) {
        if (line.contains(needle))
            return true;
    }
    return false;
}

bool NdfListCache::isRowListed(int modelCode, const QString& dateText)
{
    if (!ModelMarksParkingFiles(modelCode))
        return false;
    QString stamp = dateText;
    // Turns "YYYY-MM-DD hh:mm:ss" into "YYYYMMDD_hhmmss", the form searched for in the lines.
    NormalizeStampText(stamp);
    return isListed(stamp);
}
