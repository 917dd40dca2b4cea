/*
 * Repairs a damaged recording once the user agrees. The repair is written to a _fix copy beside
 * the recording when the card has room, else in a desktop folder. The damaged file is then moved
 * to an Original folder, and the copy takes its name. A failure undoes the moves already made and
 * tells the user.
 */
#include "player/RecordingRepair.h"

#include "platform/StringTable.h"
#include "skin/DlgMessage.h"
#include "skin/SkinCodes.h"
#include "telemetry/DivFixppCore.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <sys/stat.h>

namespace {

// The length of the file as the file system tells it; -1 when it cannot be read.
qint64 fileLength(const QString& path)
{
    struct stat st {};
    // Directories and other non-regular files count as unreadable.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return qint64(st.st_size);
}

// Renames, or copies and removes across file systems; never replaces an existing file.
bool moveFile(const QString& from, const QString& to)
{
    if (QFileInfo::exists(to))
        return false;
    QFile file(from);
    return file.rename(to);
}

void reportFailure(const QString& path)
{
    ShowMessage(MBT_OK, loadString(QStringLiteral("RepairFailed")).arg(QDir::toNativeSeparators(path)));
}

}  // namespace

RepairTargets repairTargets(const QString& path, bool beside, const QString& desktopFolder)
{
    const QFileInfo info(path);
    // For "/card/REC.AVI" beside, the targets are "/card/REC_fix.AVI" and
    // "/card/Original/REC_Original.AVI"; a name without a suffix gets no dot.
    const QString folder = beside ? info.absolutePath() : desktopFolder + QStringLiteral("/VU-VOVEREVO");
    const QString name = info.completeBaseName();
    const QString ext = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return {folder + QLatin1Char('/') + name + QStringLiteral("_fix") + ext,
            folder + QStringLiteral("/Original/") + name + QStringLiteral("_Original") + ext};
}

RepairOutcome repairRecording(const QString& path, int channel, CDivFixppCore& core,
                              RecordingRepairHost& host)
{
    host.releaseRecording();
    // Anything but yes ends the repair before the busy note appears.
    if (ShowMessageId(channel == 1 ? 699u : 700u, MBT_OKCANCEL) != IDYES)
        return RepairOutcome::Declined;

    host.showBusyNote();
    const QString folder = QFileInfo(path).absolutePath();
    const ULONGLONG free = host.freeBytes(folder);
    const qint64 length = fileLength(path);
    if (length < 0) {
        host.hideBusyNote();
        return RepairOutcome::Unreadable;
    }
    // The repair goes beside the recording only when the file fits in the free space: a 500 MB
    // file with 400 MB free goes to the desktop.
    const bool beside = ULONGLONG(length) <= free;
    const RepairTargets targets = repairTargets(path, beside, host.desktopFolder());

    // The kept original is the user's only copy of the damaged recording: never overwrite one.
    const bool made = QDir().mkpath(QFileInfo(targets.original).absolutePath());
    bool ok = made && !QFileInfo::exists(targets.original);
    if (ok) {
        // The hook lets the host pump messages during Fix; it is cleared afterwards because it
        // holds host by reference.
        core.setPumpHook([&host](std::int64_t, std::int64_t) { host.pump(); });
        ok = core.Fix(path, targets.repaired, 1, 1, 0, 1) != FALSE;
        core.setPumpHook(nullptr);
    }
    if (ok && !moveFile(path, targets.original)) {
        QFile::remove(targets.repaired);
        ok = false;
    }
    if (ok && !moveFile(targets.repaired, path)) {
        // The damaged file goes back to its name before the copy is removed.
        moveFile(targets.original, path);
        QFile::remove(targets.repaired);
        ok = false;
    }
    host.hideBusyNote();
    if (!ok) {
        reportFailure(path);
        return RepairOutcome::Failed;
    }
    ShowMessageId(beside ? 629u : 631u, MBT_OK);
    return RepairOutcome::Repaired;
}
