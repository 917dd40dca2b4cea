#pragma once
// Writing, copying and moving a file so that a failure at any step leaves every existing file as it
// was: the new content goes to a temporary file in the target's own folder, is flushed to the disk,
// and takes the target's name by one rename only once it is whole. A move between two file systems is
// such a copy followed by the removal of the source. Whatever a failed step created is removed again.
// A symbolic link at the target is replaced itself; the file it points at is never written. The
// temporary file takes a hidden name of this program's own (temporaryName below), is locked from
// before it has that name until it has the target's, and the temporary files a killed write left in a
// folder go at a later write there; nothing else in the folder is ever removed. A folder whose file
// system has no locks (a network share without its lock service) is written to all the same, unlocked,
// and nothing is ever removed there: a live writer's temporary file cannot be told from a dead one.
// The rules live in files of their own: AtomicFile.cpp holds the class and the writes, copies, moves
// and commits by path; AtomicFileHeld.cpp the held folder, the temporary made in it (HeldTemporary)
// and the moves and commit beneath it; AtomicFileTemporaries.cpp the temporary files (their names and
// check, the lock rules, the locked create, and the clean-up of dead ones with the folders it has
// looked through); and AtomicFileFaults.cpp the tests' fault plan, which every step asks before it
// runs. What these files share and callers never use is in the private headers (named "_p.h", which
// the configure step keeps to the AtomicFile files): AtomicFileSteps_p.h (the steps both kinds of move
// are built of), AtomicFileTemporaries_p.h (the locked create with its clean-up) and
// AtomicFileFaultHook_p.h (the plan's one entry).

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <ctime>
#include <functional>

class AtomicFile {
public:
    // Whether commit may take the place of a file already at the target.
    enum class Replace { Allowed, Never };

    // within, when given, is the folder the write must stay in (the card): a target whose folder is
    // reached through a link leaving it is refused with ELOOP, as the system refuses to follow a link.
    // The folder is found once, in open, and every later step works in the folder found then.
    explicit AtomicFile(const QString& target, const QString& within = {});
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file; the target's folder must exist.
    bool open();
    // Every byte or false (a full disk, a file-size limit): a short write is an error.
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // The modification time the new file takes once it has the target's name: until then it keeps the
    // time of its last write, so that no clean-up takes a live copy of an old file for a dead one.
    bool setModificationTime(const QDateTime& time);
    // Flushes the new file to the disk (commit does so too, if this was not called).
    bool flush();
    // Flushes the new file and renames it to the target. On failure the temporary file is removed and
    // the target is as it was.
    bool commit(Replace replace = Replace::Allowed);
    // Removes the temporary file; the target is untouched.
    void discard();

    const QString& target() const { return m_target; }
    // The temporary file's path while it is open (empty otherwise): a writer that needs a path may
    // write there, while this object holds the file locked, before commit.
    const QString& temporaryPath() const { return m_temporary; }
    // The system's error number of the failed step (ENOSPC, EACCES, EEXIST...), 0 when none failed.
    int error() const { return m_error; }
    QString errorString() const;

private:
    bool fail(int error);

    QString m_target;
    QString m_within;
    QString m_temporary;
    QByteArray m_name;           // the target's name in its folder
    QByteArray m_temporaryName;  // the temporary file's name in the same folder
    int m_folderFd = -1;
    int m_fd = -1;
    int m_error = 0;
    bool m_failed = false;
    bool m_flushed = false;
    bool m_stamp = false;
    struct timespec m_modified {};
};

// The hidden name a temporary file of fileName takes beside it: ".kcv-tmp-", a number, a check over
// the number and the rest of the name, '-', fileName cut (at a character) so that the whole fits
// wherever fileName fits, ".tmp". A file by such a name is made through AtomicFile, which holds it
// locked; the clean-up takes one that nobody holds.
QString temporaryName(const QString& fileName, quint32 number);
// Whether a file name is one temporaryName gives (its check holds): a user's file shaped like a
// temporary file is not one.
bool isTemporaryName(const char* name);
// Removes the temporary files a write left in folder when its program ended before commit or discard:
// those of temporaryName's names that are regular files, that no writer holds and that were not
// changed for ten minutes. Every AtomicFile's open does this in its own folder. A folder is looked
// through once an hour at most in a run (a write into a full folder costs what it costs in an empty
// one), and never where the file system has no locks.
void removeStaleTemporaries(const QString& folder);

// Takes a lock on fd that only this holder has, without waiting (a lock cut short by a signal is asked
// for again): 0, or the error number. Counted as AtomicFileFaults::Step::Lock.
int lockFileAlone(int fd);
// Whether a lock's error says that the file system has no locks to give: ENOLCK (a network share whose
// lock service cannot be reached), EOPNOTSUPP (also ENOTSUP: one that does not lock), ENOSYS.
bool isNoLocksError(int error);

// Progress of a long copy: bytes done and the whole; false stops the copy (as a failure).
using AtomicCopyProgress = std::function<bool(std::int64_t done, std::int64_t total)>;

// The outcome of the whole-file operations below: ok, or the step's error number and a text that names
// the file and the cause.
struct AtomicFileResult {
    bool ok = false;
    int error = 0;
    QString reason;
    // The file the failure names (the source or the target of a move, say), for a caller that tells
    // the user which disk refused.
    QString path;
    explicit operator bool() const { return ok; }
};

// Replaces (or creates) target with bytes; within as for AtomicFile.
AtomicFileResult writeFileAtomically(const QString& target, const QByteArray& bytes,
                                     const QString& within = {});
// The card a file of its "Setup" folder belongs to (the folder above the file's folder): the folder
// a write of a settings, LED or picture file must stay in.
QString cardOfSetupFile(const QString& path);
// Copies source to target, keeping the source's modification time. Only a regular file is copied: a
// pipe or device is refused without being waited on.
AtomicFileResult copyFileAtomically(const QString& source, const QString& target,
                                    AtomicFile::Replace replace = AtomicFile::Replace::Allowed,
                                    const AtomicCopyProgress& progress = {});
// Moves source to target: one rename on the same file system, otherwise a copy, its flush and rename,
// then the removal of the source (and when the source cannot be removed, the copy is removed again and
// the move fails).
AtomicFileResult moveFileAtomically(const QString& source, const QString& target,
                                    AtomicFile::Replace replace = AtomicFile::Replace::Never,
                                    const AtomicCopyProgress& progress = {});

// A folder held open from before a long task to its end: the moves below go beneath the folder
// opened then, by names in it, so that a link swapped in on its path meanwhile takes nothing elsewhere.
class HeldFolder {
public:
    // Opened beneath root as openFolderBeneath does (an empty root: the folder as it is).
    explicit HeldFolder(const QString& folder, const QString& root = {});
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // Why it could not be opened: ELOOP when its path leaves root.
    int error() const { return m_error; }
    // The path it was opened by, for messages.
    const QString& path() const { return m_path; }
    // Whether its path, found beneath root again now, still leads to the folder held: false once the
    // folder was moved, or swapped for a link or another folder, since it was opened.
    bool isAtItsPath() const;

private:
    QString m_path;
    QString m_root;
    int m_fd = -1;
    int m_error = 0;
};

// moveFileAtomically between held folders: name in from becomes toName in to, never replacing a file
// there, by one rename or, between file systems, by a whole copy, its flush and rename, then the
// removal of the source. A link at either name is never followed. Only the file copied is removed: a
// file another program put in the source's place during the copy stays, the copy goes again and the
// move fails with EAGAIN. With sameAs (an open descriptor) the move is made only while name still
// names that file: EAGAIN, and nothing moves, once it names another one (a file renamed into its
// place just before the rename is looked at where the rename took it, and goes back).
AtomicFileResult moveFileBetween(const HeldFolder& from, const QString& name, const HeldFolder& to,
                                 const QString& toName, const AtomicCopyProgress& progress = {},
                                 int sameAs = -1);
// Removes folder from parent, where it was made, when it is empty and its name there still leads to
// it: a folder moved away meanwhile is not looked for, and one put in its place is not removed.
void removeEmptyFolderIn(const HeldFolder& parent, const HeldFolder& folder);

// Puts a file another writer made beside target (and checked whole) in target's place: flushes it,
// renames it over target; on failure it is removed and target is as it was.
AtomicFileResult commitWrittenFile(const QString& written, const QString& target);

// A new, empty file in a held folder under the hidden temporary name a write of fileName takes, for a
// writer that fills it through its descriptor (fd) and has it take fileName (commitAs).
// Creating it removes the temporaries killed writes left in the folder; this one is held against such
// removal until the object goes (the file itself stays: commit it or remove it). The file is known by
// its device and inode: a file put in its place by name is never named or removed as if it were this.
// Counted as AtomicFileFaults::Step::Create.
class HeldTemporary {
public:
    HeldTemporary(const HeldFolder& folder, const QString& fileName);
    ~HeldTemporary();
    HeldTemporary(const HeldTemporary&) = delete;
    HeldTemporary& operator=(const HeldTemporary&) = delete;

    // false when the file could not be made; error() then says why.
    bool isOpen() const { return m_fd >= 0; }
    int error() const { return m_error; }
    // The file made here, open for reading and writing: a writer that fills it through this never
    // reaches a file put in the place of its name meanwhile.
    int fd() const { return m_fd; }
    // Its name in the folder (the hidden one until commitAs gives it its own), and its path for messages.
    const QString& name() const { return m_name; }
    QString path() const;
    // Flushes the file and gives it name in its folder, never in the place of an existing file, only
    // while its hidden name still names the file made here (EAGAIN otherwise). On failure the file made
    // here is removed; whatever else bears its name stays.
    AtomicFileResult commitAs(const QString& name);
    // Removes the file made here under its name now, only while that name still names it: a file put
    // in its place stays, however late.
    void remove();

private:
    bool isNamed() const;

    QString m_folderPath;
    QString m_name;
    int m_folderFd = -1;
    int m_fd = -1;
    int m_error = 0;
};

// Creates folder and the folders above it that are missing; returns those it made, deepest last. When
// one cannot be made, *error (where given) takes the system's error number (EROFS, EACCES, ENOSPC...),
// else 0.
QStringList makeFolders(const QString& folder, int* error = nullptr);
// Removes folders makeFolders made, deepest first, as long as they are empty.
void removeEmptyFolders(const QStringList& made);

// A test's way to make the Nth step of a kind fail with an error number, as a full disk or a refused
// rename would. Steps are counted from the last clear; several faults may be planned at once.
namespace AtomicFileFaults {
// Lock is every lock a writer takes on its temporary file or the clean-up tries on a dead one's.
enum class Step { Create, Write, Flush, Rename, Remove, Lock };
// nth 0 makes every step of the kind fail, as a file system without that facility would.
void failAt(Step step, int nth, int error);
void clear();
// How many steps of the kind ran since the last clear.
int count(Step step);
// Told every step (and its count) before it runs, on the thread that runs it: a test may hold a copy
// in the middle this way. clear() removes it.
using StepHook = std::function<void(Step step, int nth)>;
void setStepHook(StepHook hook);
// Makes every temporary file with its name from the start, as on a file system that cannot make a
// file without one (FAT); clear() ends it.
void setNamedCreateOnly(bool only);
bool namedCreateOnly();
}  // namespace AtomicFileFaults
