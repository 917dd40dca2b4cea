/*
 * Copies the card's own files to the desktop before a format and back onto the card afterwards.
 * BackupCardFiles walks kTable through backUp, which resolves the card file, picks a free desktop
 * name and keeps only a copy that reads back equal. It then calls BackupIdbFiles, which collects
 * the kcv and idb files into the two global, index-aligned lists. RestoreCardFiles and
 * PutBackSettings go through putBack, which deletes a desktop copy only after the card copy reads
 * back equal and otherwise lists it in m_kept. Restoring strips the m_root of the last backup from
 * the IDB card paths, so a backup must come first.
 */
#include "sdcard/CardBackup.h"

#include "common/FileFunctions.h"
#include "common/ProgramState.h"
#include "platform/PathResolver.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

// Index i of one list pairs with index i of the other. Both are filled by BackupIdbFiles, cut back
// to the verified copies on failure and emptied by RestoreCardFiles.
QStringList g_IdbCardPaths;
QStringList g_IdbBackupPaths;

namespace {

// The lambda handed to StateReset empties both IDB lists.
StateReset reset([] {
    g_IdbCardPaths.clear();
    g_IdbBackupPaths.clear();
});

// BackupIdbFiles puts the IDB folder under the first of these that exists on the desktop, creating
// the second when neither does.
const QString kDvrFolder = QStringLiteral("DU DOZ/");
const QString kHdFolder = QStringLiteral("VU-VOVEREVO/");

struct TableRow {
    const char* card;
    const char* backup;
};
// The card files and where their copies go on the desktop, in the order of CardBackup::Entry.
const TableRow kTable[] = {
    {"Setup/DVR_setup.bin", "DU DOZ/Setup/DVR_setup.bin"},
    {"Setup/setup.bin", "VU-VOVEREVO/Setup/setup.bin"},
    {"info.txt", "VU-VOVEREVO/info.txt"},
    {"Setup/led.ksv", "VU-VOVEREVO/Setup/led.ksv"},
    {"bb.txt", "VU-VOVEREVO/bb.txt"},
    {"Setup/picture.bmp", "VU-VOVEREVO/Setup/picture.bmp"},
};

// The regular file at path, matched in any case; empty when there is none.
QString regularFile(const QString& path)
{
    const QString found = resolveExistingPath(path);
    const QFileInfo info(found);
    // Symbolic links are refused even when they point at a regular file.
    return !found.isEmpty() && info.isFile() && !info.isSymLink() ? found : QString();
}

// path itself when nothing of that name (in any case) is there, else the first free "name (n).ext".
QString freeName(const QString& path)
{
    // A name counts as taken when it exists exactly or under another case, so "a.bin" blocks
    // "A.bin".
    auto taken = [](const QString& p) { return QFileInfo::exists(p) || !resolveExistingPath(p).isEmpty(); };
    if (!taken(path))
        return path;
    const QFileInfo info(path);
    const QString folder = info.path() + u'/';
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    // When "x/setup.bin" is taken this tries "x/setup (2).bin", then "(3)" and so on.
    // completeBaseName keeps inner dots, so "a.b.bin" becomes "a.b (2).bin".
    for (int n = 2;; ++n) {
        const QString candidate = folder + QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
        if (!taken(candidate))
            return candidate;
    }
}

bool sameContent(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    for (;;) {
        // The sizes already match, so the files are compared in 1 MiB chunks.
        const QByteArray x = fa.read(1 << 20);
        const QByteArray y = fb.read(1 << 20);
        if (x != y)
            return false;
        // A read error also yields an empty chunk, so equality needs both files at their end.
        if (x.isEmpty())
            return fa.atEnd() && fb.atEnd();
    }
}

// Copies source to target and reads both back; a copy that differs is no copy.
bool copyVerified(const QString& source, const QString& target)
{
    // The copy is read back through resolveExistingPath, so it is found under whatever case it has
    // on disk. When nothing is there, the open fails and the copy counts as failed.
    return CopyFileMakeFolder(source, target) && sameContent(source, resolveExistingPath(target));
}

// The files of one card folder whose names match pattern in any case, sorted by name.
QStringList matchingFiles(const QString& folder, const QString& pattern)
{
    const QString found = resolveExistingPath(folder);
    if (found.isEmpty() || !QFileInfo(found).isDir())
        return {};
    QDir dir(found);
    QStringList paths;
    for (const QFileInfo& info : dir.entryInfoList({pattern}, QDir::Files | QDir::Hidden, QDir::Name)) {
        if (info.isFile() && !info.isSymLink())
            paths << info.filePath();
    }
    return paths;
}

}  // namespace

CardBackup::CardBackup(const QString& desktop) : m_desktop(desktop)
{
    // Trailing slashes go, but a lone "/" is kept: "/home/u/Desktop//" becomes "/home/u/Desktop".
    while (m_desktop.size() > 1 && m_desktop.endsWith(u'/'))
        m_desktop.chop(1);
}

bool CardBackup::backUp(const QString& relative, const QString& target, Item* item)
{
    // A card file that is absent is no failure: the item stays not made.
    const QString source = regularFile(m_root + relative);
    if (source.isEmpty())
        return true;
    // The relative name comes from the resolved source, so a restore recreates the case found on
    // the card.
    item->cardRelative = source.mid(m_root.size());
    item->backup = freeName(target);
    if (!copyVerified(source, item->backup)) {
        m_failed = source;
        // A partial copy is no backup; it is removed unless it is the user's (it never is: the name was
        // free).
        QFile::remove(item->backup);
        item->backup.clear();
        return false;
    }
    item->made = true;
    return true;
}

BOOL CardBackup::BackupCardFiles(const QString& root)
{
    m_root = root;
    if (!m_root.endsWith(u'/'))
        m_root += u'/';
    m_failed.clear();
    for (int i = 0; i < EntryCount; ++i) {
        if (!backUp(QString::fromLatin1(kTable[i].card),
                    m_desktop + u'/' + QString::fromLatin1(kTable[i].backup), &m_entries[i]))
            return FALSE;
        // DvrSetup comes before Setup, so when both were copied the later Setup index is the one
        // kept.
        if ((i == DvrSetup || i == Setup) && m_entries[i].made)
            m_settingsPair = i;
    }
    return BackupIdbFiles();
}

BOOL CardBackup::BackupIdbFiles()
{
    g_IdbCardPaths.clear();
    g_IdbBackupPaths.clear();
    const QString desktop = m_desktop + u'/';
    QString base = desktop + kDvrFolder;
    // If the first folder is missing, the second is used or created. When even that fails, the
    // desktop itself is tried, and the isDir check below rejects a base that still is no folder.
    if (!FolderExists(base)) {
        base = desktop + kHdFolder;
        if (!FolderExists(base) && !QDir().mkpath(base))
            base = desktop;
    }
    if (!QFileInfo(base).isDir()) {
        m_failed = base;
        return FALSE;
    }
    const QString idb = base + QStringLiteral("IDB/");
    QDir().mkpath(idb);

    const QString setup = m_root + QStringLiteral("Setup");
    QStringList found;
    // The restore order is this order: root kcv, Setup kcv, Setup idb, then root idb.
    found << matchingFiles(m_root, QStringLiteral("kcv*.bin"))
          << matchingFiles(setup, QStringLiteral("kcv*.bin")) << matchingFiles(setup, QStringLiteral("*.idb"))
          << matchingFiles(m_root, QStringLiteral("*.idb"));
    for (const QString& card : found) {
        // Files of the same name from two card folders keep apart by the folder they came from.
        const QString relative = card.mid(m_root.size());
        g_IdbCardPaths.append(card);
        g_IdbBackupPaths.append(freeName(idb + relative));
    }
    for (qsizetype i = 0; i < g_IdbCardPaths.size(); ++i) {
        if (!copyVerified(g_IdbCardPaths[i], g_IdbBackupPaths[i])) {
            m_failed = g_IdbCardPaths[i];
            QFile::remove(g_IdbBackupPaths[i]);
            // Only the i verified copies stay listed, so the restore and BackupPaths see no failed
            // one.
            g_IdbCardPaths.resize(i);
            g_IdbBackupPaths.resize(i);
            return FALSE;
        }
    }
    return TRUE;
}

bool CardBackup::putBack(const QString& root, Item* item)
{
    // True means a copy existed and was tried, not that it went back: RestoreCardFiles uses it
    // only to decide the pause.
    if (!item->made || !QFileInfo::exists(item->backup))
        return false;
    // The root must end in '/', because cardRelative has no leading one.
    const QString target = root + item->cardRelative;
    if (copyVerified(item->backup, target)) {
        QFile::remove(item->backup);
        // A copy listed as kept before, by KeepAll or an earlier failed try, leaves the list once
        // it is back.
        m_kept.removeAll(item->backup);
    } else if (!m_kept.contains(item->backup)) {
        m_kept << item->backup;
    }
    return true;
}

BOOL CardBackup::RestoreCardFiles(const QString& root)
{
    BOOL pause = FALSE;
    if (m_settingsPair >= 0 && putBack(root, &m_entries[m_settingsPair]))
        pause = TRUE;
    if (putBack(root, &m_entries[InfoText]))
        pause = TRUE;
    // A miss on these files does not ask for the pause.
    for (Entry e : {LedFile, BbText, Picture})
        putBack(root, &m_entries[e]);
    for (qsizetype i = 0; i < g_IdbCardPaths.size(); ++i) {
        // IDB items are rebuilt from the global lists, so their card paths must still start with
        // the m_root of the backup.
        Item item{g_IdbCardPaths[i].mid(m_root.size()), g_IdbBackupPaths[i], true};
        putBack(root, &item);
    }
    g_IdbCardPaths.clear();
    g_IdbBackupPaths.clear();
    return pause;
}

void CardBackup::PutBackSettings(const QString& root)
{
    // A settings copy already put back was deleted, so putBack skips it and only the copies still
    // on the desktop are tried.
    putBack(root, &m_entries[DvrSetup]);
    putBack(root, &m_entries[Setup]);
}

void CardBackup::KeepAll()
{
    // A path already listed is not added twice.
    for (const QString& path : BackupPaths()) {
        if (QFileInfo::exists(path) && !m_kept.contains(path))
            m_kept << path;
    }
}

QStringList CardBackup::BackupPaths() const
{
    QStringList paths;
    // The made entries include copies already put back and deleted. IDB copies count only until
    // RestoreCardFiles empties their lists.
    for (const Item& item : m_entries) {
        if (item.made)
            paths << item.backup;
    }
    return paths << g_IdbBackupPaths;
}
