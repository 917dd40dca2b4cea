#include "player/commands/RecordingRepair.h"

#include "platform/AtomicFile.h"
#include "platform/FolderBeneath.h"
#include "platform/StringTable.h"
#include "telemetry/DivFixppCore.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Opens the recording as the repair will read it: its length, or the reason it cannot be read.
struct Opened {
    qint64 length = -1;
    int error = 0;
};

Opened openRecording(const QString& path)
{
    Opened opened;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        opened.error = errno;
        return opened;
    }
    struct stat st {};
    char first[12];
    if (::fstat(fd, &st) != 0)
        opened.error = errno;
    else if (!S_ISREG(st.st_mode))
        opened.error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    else if (st.st_size > 0 && ::read(fd, first, sizeof first) < 0)
        opened.error = errno;
    else
        opened.length = qint64(st.st_size);
    ::close(fd);
    return opened;
}

// The repaired file holds the recording's chunks and a new index of 16 bytes a chunk; chunks of a
// recording are rarely smaller than 256 bytes.
ULONGLONG expectedRepairedSize(qint64 length)
{
    const qint64 chunks = std::min<qint64>(CDivFixppCore::kIndexEntryLimit, length / 256 + 1);
    return ULONGLONG(length) + 8 + ULONGLONG(chunks) * 16;
}

bool isSpaceError(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

// The disk takes no writes (a card's write-protect switch) or the folder refuses this user's.
bool isWriteRefused(int error)
{
    return error == EROFS || error == EACCES || error == EPERM;
}

enum class Step { Repaired, NothingMoved, Displaced };

struct Attempt {
    Step step = Step::NothingMoved;
    bool outOfSpace = false;
    RepairTargets targets;
    // A folder of the targets that a link leads away from root: nothing was repaired or moved.
    QString refusedFolder;
    // A folder held for the repair that no longer lay at its path when the repair was done: it was
    // moved, or swapped for a link or another folder, and nothing was moved.
    QString movedFolder;
    // The recording's name led to another file when the repair was done (or to none): the file
    // repaired is no longer the recording, and nothing was moved.
    bool recordingReplaced = false;
    // The error of the step that failed, where it is known, and the folder it wrote to (or removed from).
    int error = 0;
    QString failedIn;
};

// The first of the targets' folders that is not beneath root (a link leading away), or an empty text.
QString folderLeaving(const RepairTargets& targets, const QString& root)
{
    for (const QString& target : {targets.repaired, targets.original}) {
        const QString folder = QFileInfo(target).absolutePath();
        const int fd = openFolderBeneath(folder, root);
        if (fd >= 0) {
            ::close(fd);
        } else if (errno == ELOOP) {
            return folder;
        }
    }
    return {};
}

// Whether name in folder (a link there not followed) is the open file fd.
bool namesFile(int folder, const QString& name, int fd)
{
    struct stat named {};
    struct stat held {};
    return ::fstatat(folder, QFile::encodeName(name).constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(fd, &held) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

// The deepest folder of path (or path itself) that exists: where a folder that could not be made
// would have been written.
QString existingAbove(const QString& path)
{
    QString at = QDir::cleanPath(path);
    while (!QFileInfo::exists(at) && at != QFileInfo(at).absolutePath())
        at = QFileInfo(at).absolutePath();
    return at;
}

// A descriptor closed when it goes.
class OpenFile {
public:
    explicit OpenFile(int fd) : m_fd(fd) {}
    ~OpenFile() { close(); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return m_fd; }
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// The folders a repair made, removed again while they are empty: those it holds beneath the folder that
// holds each (one moved away meanwhile is not looked for, nor one put in its place removed), those
// above by their paths.
void removeMadeFolders(QStringList made, const HeldFolder& repairFolder, const HeldFolder& originalFolder,
                       const QString& root)
{
    if (made.removeOne(originalFolder.path()))
        removeEmptyFolderIn(repairFolder, originalFolder);
    if (made.removeOne(repairFolder.path()))
        removeEmptyFolderIn(HeldFolder(QFileInfo(repairFolder.path()).absolutePath(), root), repairFolder);
    removeEmptyFolders(made);
}

Attempt attemptRepair(const QString& path, bool beside, CDivFixppCore& core, RecordingRepairHost& host)
{
    Attempt attempt;
    attempt.targets = repairTargets(path, beside, host.desktopFolder());
    const RepairTargets& targets = attempt.targets;
    const QString keptFolder = QFileInfo(targets.original).absolutePath();
    // The folders stay beneath the recording's (on the card) or the desktop's: a link there leading
    // elsewhere would take the recording off its card, or the copy to a place the user never chose.
    // They are looked at before any is made (none is made through such a link) and once they are.
    const QString root = beside ? QFileInfo(path).absolutePath() : host.desktopFolder();
    attempt.refusedFolder = folderLeaving(targets, root);
    if (!attempt.refusedFolder.isEmpty())
        return attempt;
    int makeError = 0;
    const QStringList made = makeFolders(keptFolder, &makeError);
    // Every file of the repair is opened, written and moved beneath the folders opened here, found
    // beneath root: a link swapped in on their paths during the repair takes nothing elsewhere.
    const QFileInfo recording(path);
    const QFileInfo repaired(targets.repaired);
    const QFileInfo original(targets.original);
    const HeldFolder recordingFolder(recording.absolutePath(), beside ? root : QString());
    const HeldFolder repairFolder(repaired.absolutePath(), root);
    const HeldFolder originalFolder(keptFolder, root);
    for (const HeldFolder* folder : {&repairFolder, &originalFolder})
        if (!folder->isOpen() && folder->error() == ELOOP && attempt.refusedFolder.isEmpty())
            attempt.refusedFolder = folder->path();
    if (!recordingFolder.isOpen() || !repairFolder.isOpen() || !originalFolder.isOpen()) {
        removeEmptyFolders(made);
        // A folder that could not be made names the folder that refused it (a card that takes no
        // writes, a folder the user cannot write); else the folder that could not be opened.
        const HeldFolder& closed = !recordingFolder.isOpen() ? recordingFolder
                                   : !repairFolder.isOpen()  ? repairFolder
                                                             : originalFolder;
        attempt.error = makeError != 0 ? makeError : closed.error();
        attempt.failedIn = makeError != 0 ? existingAbove(keptFolder) : closed.path();
        attempt.outOfSpace = isSpaceError(attempt.error);
        return attempt;
    }
    const auto fail = [&](int error, const QString& failedIn) {
        attempt.error = error;
        attempt.failedIn = failedIn;
        removeMadeFolders(made, repairFolder, originalFolder, root);
        return attempt;
    };
    const auto failedMove = [&](const AtomicFileResult& result) {
        return fail(result.error, QFileInfo(result.path).absolutePath());
    };
    // The repair writes under a hidden temporary name: a repair that is killed leaves nothing that
    // is listed or played, and the next one in the folder removes it. The copy takes its name only
    // once it is whole, and only the file written here takes it.
    HeldTemporary work(repairFolder, repaired.fileName());
    if (!work.isOpen()) {
        attempt.outOfSpace = isSpaceError(work.error());
        return fail(work.error(), repairFolder.path());
    }
    // The recording is read through the file opened here, and only that file is moved aside later.
    OpenFile source(::openat(recordingFolder.fd(), QFile::encodeName(recording.fileName()).constData(),
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (source.fd() < 0) {
        const int error = errno;
        work.remove();
        return fail(error, recordingFolder.path());
    }
    core.setPumpHook([&host](std::int64_t, std::int64_t) { host.pump(); });
    const bool written = core.Fix(source.fd(), work.fd(), 1, 1, 0, 1) != FALSE;
    core.setPumpHook(nullptr);
    if (!written) {
        work.remove();
        attempt.outOfSpace = isSpaceError(core.TargetError());
        return fail(core.TargetError(), repairFolder.path());
    }
    // A folder moved or swapped while the repair ran: the recording's path no longer leads to the file
    // repaired (or the kept original's to where it would go), so nothing takes anyone's place.
    for (const HeldFolder* folder : {&recordingFolder, &repairFolder, &originalFolder}) {
        if (!folder->isAtItsPath()) {
            work.remove();
            attempt.movedFolder = folder->path();
            return fail(0, folder->path());
        }
    }
    // The recording replaced (or removed) while the repair ran: the repair is of a file the name no
    // longer leads to, and the file there now stays as it is.
    const auto replaced = [&] {
        work.remove();
        attempt.recordingReplaced = true;
        return fail(0, recordingFolder.path());
    };
    if (!namesFile(recordingFolder.fd(), recording.fileName(), source.fd()))
        return replaced();
    if (const AtomicFileResult committed = work.commitAs(repaired.fileName()); !committed)
        return failedMove(committed);
    const auto pumping = [&host](std::int64_t, std::int64_t) {
        host.pump();
        return true;
    };
    // Each move is whole or not at all, also between the card and the desktop.
    const QString name = recording.fileName();
    if (const AtomicFileResult kept =
            moveFileBetween(recordingFolder, name, originalFolder, original.fileName(), pumping, source.fd());
        !kept) {
        if (kept.error == EAGAIN)
            return replaced();
        work.remove();
        return failedMove(kept);
    }
    // The recording's space on a card it was copied off is given back only once nothing holds it open:
    // the repaired file may need it. Only the file repaired here takes the recording's name.
    source.close();
    const AtomicFileResult placed =
        moveFileBetween(repairFolder, work.name(), recordingFolder, name, pumping, work.fd());
    if (placed) {
        attempt.step = Step::Repaired;
        return attempt;
    }
    if (moveFileBetween(originalFolder, original.fileName(), recordingFolder, name, pumping)) {
        work.remove();
        return failedMove(placed);
    }
    // Neither file can take the recording's place: both stay where they are, and the box says where.
    attempt.step = Step::Displaced;
    return attempt;
}

// stem + ext, or when something (a file, folder or link) already has that name, the first of stem +
// "_2" + ext, stem + "_3" + ext... that nothing has: a file of the user's, or the original an earlier
// repair kept, is never taken over.
QString freeName(const QString& stem, const QString& ext)
{
    constexpr int kTries = 10000;
    QString name = stem + ext;
    for (int n = 2; n <= kTries; ++n) {
        struct stat st {};
        if (::lstat(QFile::encodeName(name).constData(), &st) != 0 && errno == ENOENT)
            break;
        name = stem + QStringLiteral("_%1").arg(n) + ext;
    }
    return name;
}

// Why nothing was moved, with the cause where it is known. On the desktop's way the card had too little
// room already, so a desktop without room leaves none anywhere. Two paths take the smaller text.
void tellFailure(RecordingRepairHost& host, const QString& path, bool beside, const Attempt& attempt)
{
    const bool onCard = beside || attempt.failedIn == QFileInfo(path).absolutePath();
    // The card's texts name the recording, the desktop's the folder too.
    const auto tell = [&](const char* cardText, const char* desktopText) {
        if (onCard)
            host.tellText(loadString(QString::fromLatin1(cardText)).arg(shown(path)));
        else
            host.tellText(
                loadString(QString::fromLatin1(desktopText)).arg(shown(path), shown(attempt.failedIn)), 12);
    };
    if (!attempt.refusedFolder.isEmpty())
        host.tellText(loadString(QStringLiteral("RepairFolderLeaves")).arg(shown(attempt.refusedFolder)));
    else if (!attempt.movedFolder.isEmpty())
        host.tellText(loadString(QStringLiteral("RepairFolderMoved")).arg(shown(attempt.movedFolder)));
    else if (attempt.recordingReplaced)
        host.tellText(loadString(QStringLiteral("RepairRecordingReplaced")).arg(shown(path)));
    else if (isSpaceError(attempt.error))
        tell("RepairNoRoomCard", "RepairNoRoomDesktop");
    else if (onCard && attempt.error == EROFS)
        host.tellText(loadString(QStringLiteral("RepairCardReadOnly")).arg(shown(path)));
    // A folder that refuses writes is named, on the card as on the desktop.
    else if (isWriteRefused(attempt.error))
        host.tellText(
            loadString(QStringLiteral("RepairFolderReadOnly")).arg(shown(path), shown(attempt.failedIn)), 12);
    else
        host.tellText(loadString(QStringLiteral("RepairFailed")).arg(shown(path)));
}

}  // namespace

RepairTargets repairTargets(const QString& path, bool beside, const QString& desktopFolder)
{
    const QFileInfo info(path);
    const QString folder = beside ? info.absolutePath() : desktopFolder + QStringLiteral("/VU-VOVEREVO");
    const QString name = info.completeBaseName();
    const QString ext = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return {freeName(folder + QLatin1Char('/') + name + QStringLiteral("_fix"), ext),
            freeName(folder + QStringLiteral("/Original/") + name + QStringLiteral("_Original"), ext)};
}

RepairOutcome repairRecording(const QString& path, int channel, CDivFixppCore& core,
                              RecordingRepairHost& host)
{
    host.releaseRecording();
    // Nothing is asked or created for a file that cannot be read; a file that is gone says nothing.
    const Opened opened = openRecording(path);
    if (opened.length < 0) {
        if (opened.error != ENOENT)
            host.tellText(loadString(QStringLiteral("RepairUnreadable")).arg(shown(path)));
        return RepairOutcome::Unreadable;
    }
    // An empty file holds nothing a repair could find.
    if (opened.length == 0)
        return RepairOutcome::Empty;
    if (!host.ask(channel == 1 ? 699u : 700u))
        return RepairOutcome::Declined;

    host.showBusyNote();
    const QString folder = QFileInfo(path).absolutePath();
    bool beside = expectedRepairedSize(opened.length) <= host.freeBytes(folder);
    Attempt attempt = attemptRepair(path, beside, core, host);
    // The estimate was short of what the card could hold: the desktop takes the repair.
    if (attempt.step == Step::NothingMoved && beside && attempt.outOfSpace) {
        beside = false;
        attempt = attemptRepair(path, beside, core, host);
    }
    host.hideBusyNote();
    switch (attempt.step) {
        case Step::Repaired:
            // Off the card, the box names the folder the damaged file went to.
            if (beside)
                host.tell(629u);
            else
                host.tellText(loadString(QStringLiteral("RepairOriginalMoved"))
                                  .arg(shown(QFileInfo(attempt.targets.original).absolutePath())));
            return RepairOutcome::Repaired;
        case Step::Displaced:
            // Three full paths: a smaller text keeps them inside the box.
            host.tellText(
                loadString(QStringLiteral("RepairOriginalKept"))
                    .arg(shown(path), shown(attempt.targets.original), shown(attempt.targets.repaired)),
                12);
            return RepairOutcome::Displaced;
        case Step::NothingMoved:
            break;
    }
    tellFailure(host, path, beside, attempt);
    return RepairOutcome::Failed;
}
