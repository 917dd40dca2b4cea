#pragma once
// Writing, copying and moving a file so that a failure at any step leaves every existing file as it
// was: the new content goes to a temporary file in the target's own folder, is flushed to the disk,
// and takes the target's name by one rename only once it is whole. A move between two file systems is
// such a copy followed by the removal of the source. Whatever a failed step created is removed again.
// A symbolic link at the target is replaced itself; the file it points at is never written. The
// temporary name ".<name>.<hex>.tmp" is cut to fit wherever the target's name fits, and the temporary
// files a killed write left in a folder go at the next write there.

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>

class AtomicFile {
public:
    // Whether commit may take the place of a file already at the target.
    enum class Replace { Allowed, Never };

    // within, when given, is the folder the write must stay in (the card): a target whose folder is
    // reached through a link leaving it is refused with ELOOP, as the system refuses to follow a link.
    explicit AtomicFile(const QString& target, const QString& within = {});
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file; the target's folder must exist.
    bool open();
    // Every byte or false (a full disk, a file-size limit): a short write is an error.
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // Stamps the new file's modification time before it takes the target's name.
    bool setModificationTime(const QDateTime& time);
    // Flushes the new file to the disk (commit does so too, if this was not called).
    bool flush();
    // Flushes the new file and renames it to the target. On failure the temporary file is removed and
    // the target is as it was.
    bool commit(Replace replace = Replace::Allowed);
    // Removes the temporary file; the target is untouched.
    void discard();

    const QString& target() const { return m_target; }
    // The system's error number of the failed step (ENOSPC, EACCES, EEXIST...), 0 when none failed.
    int error() const { return m_error; }
    QString errorString() const;

private:
    bool fail(int error);

    QString m_target;
    QString m_within;
    QString m_temporary;
    int m_fd = -1;
    int m_error = 0;
    bool m_failed = false;
    bool m_flushed = false;
};

// Progress of a long copy: bytes done and the whole; false stops the copy (as a failure).
using AtomicCopyProgress = std::function<bool(std::int64_t done, std::int64_t total)>;

// The outcome of the whole-file operations below: ok, or the step's error number and a text that names
// the file and the cause.
struct AtomicFileResult {
    bool ok = false;
    int error = 0;
    QString reason;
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

// Puts a file another writer made beside target (and checked whole) in target's place: flushes it,
// renames it over target; on failure it is removed and target is as it was.
AtomicFileResult commitWrittenFile(const QString& written, const QString& target);

// A new, empty file beside target under the hidden temporary name a write of target takes, for a
// writer that fills it in place and then hands it to commitWrittenFile. Creating it removes the
// temporaries killed writes left in that folder; this one is held against such removal until the
// object goes (the file itself stays: commit it or remove it).
class HeldTemporary {
public:
    explicit HeldTemporary(const QString& target);
    ~HeldTemporary();
    HeldTemporary(const HeldTemporary&) = delete;
    HeldTemporary& operator=(const HeldTemporary&) = delete;

    // Empty when the file could not be made; error() then says why.
    const QString& path() const { return m_path; }
    int error() const { return m_error; }

private:
    QString m_path;
    int m_fd = -1;
    int m_error = 0;
};

// Creates folder and the folders above it that are missing; returns those it made, deepest last.
QStringList makeFolders(const QString& folder);
// Removes folders makeFolders made, deepest first, as long as they are empty.
void removeEmptyFolders(const QStringList& made);

// A test's way to make the Nth step of a kind fail with an error number, as a full disk or a refused
// rename would. Steps are counted from the last clear; several faults may be planned at once.
namespace AtomicFileFaults {
enum class Step { Create, Write, Flush, Rename, Remove };
void failAt(Step step, int nth, int error);
void clear();
// How many steps of the kind ran since the last clear.
int count(Step step);
// Told every step (and its count) before it runs, on the thread that runs it: a test may hold a copy
// in the middle this way. clear() removes it.
using StepHook = std::function<void(Step step, int nth)>;
void setStepHook(StepHook hook);
}  // namespace AtomicFileFaults
