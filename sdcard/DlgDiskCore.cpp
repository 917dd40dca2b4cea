/*
 * Runs the SD card dialog's commands behind an IDlgDiskView. FillRows lists the mounted removable
 * drives and the unmounted volumes that can be pinned, and picks the row to preselect from the
 * card last worked on. OnFormat and OnSdCheck take the selected row through chooseCard, which pins
 * the device and checks access, before unmounting, raw work and remounting. OnFormat wraps the
 * format in a CardBackup: copy out, ask, unmount, open raw, format, rewrite the label, rescan,
 * remount and restore. It then reports any copies left on the desktop. m_busy blocks re-entry, and
 * m_root and m_lastDevice outlive each command to steer the next preselection.
 */
#include "sdcard/DlgDiskCore.h"

#include "common/FileFunctions.h"
#include "common/ModelTable.h"
#include "common/ProgramState.h"
#include "platform/RawVolume.h"
#include "platform/RemovableVolumes.h"
#include "platform/StringTable.h"
#include "sdcard/CardBackup.h"
#include "sdcard/CardFormat.h"
#include "sdcard/Fat32Format.h"
#include "sdcard/SdJobs.h"

namespace {

// The message box types of the two questions (the skin's kFormatQuestion and kCheckQuestion).
constexpr UINT kFormatQuestion = 11;
constexpr UINT kCheckQuestion = 12;
// The wait after a restore that put back a settings file or info.txt.
constexpr int kRestorePauseMs = 2000;
// At most five mount calls with a second between them: four waits in all.
constexpr int kMountAttempts = 5;
constexpr int kMountRetryMs = 1000;

class BusyScope {
public:
    // The flag is cleared on every return path of the command holding the scope.
    explicit BusyScope(bool* busy) : m_busy(busy) { *m_busy = true; }
    ~BusyScope() { *m_busy = false; }

private:
    bool* m_busy;
};

// The raw layer and the jobs fall back on the same access as the dialog while it works on a card.
class AccessScope {
public:
    // The earlier access comes back on exit, so nested scopes unwind in order.
    explicit AccessScope(CardAccess* access) : m_previous(cardAccess()) { setCardAccess(access); }
    ~AccessScope() { setCardAccess(m_previous); }

private:
    CardAccess* m_previous;
};

QString sizeText(ULONGLONG bytes)
{
    QString text;
    FormatFileSize(LONGLONG(bytes), text);
    return text;
}

}  // namespace

QStringList CardRow::sizeTexts() const
{
    if (!mounted())
        return {total ? sizeText(total) : QString(), QString(), QString()};
    return {sizeText(total), sizeText(used), sizeText(free)};
}

DlgDiskCore::DlgDiskCore(IDlgDiskView* view, CardAccess* access) : m_view(view), m_access(access)
{
    GetDesktopFolder(m_desktop);
}

void DlgDiskCore::FillRows()
{
    m_rows.clear();
    QStringList roots;
    GetRemovableDrives(roots);
    for (const QString& root : roots) {
        CardRow row;
        GetVolumeDisplayName(root, row.name);
        row.root = root;
        // The device may be empty; chooseCard then refuses the row.
        row.device = m_access->deviceOfRoot(root);
        GetDiskSpace(root, row.total, row.free, row.used);
        m_rows << row;
    }
    // A card left without a mount (after a format the system could not mount, or one never
    // mounted) can still be formatted.
    for (const QString& name : m_access->unmountedVolumes()) {
        VolumeRef ref;
        QString why;
        // A volume that cannot be pinned is left out of the list.
        if (!m_access->pin(name, &ref, &why))
            continue;
        CardRow row;
        const QString label = volumeLabelOfDevice(name);
        row.name = QStringLiteral("%1 (%2)").arg(label.isEmpty() ? QStringLiteral("Removable Disk") : label,
                                                 ref.path);
        row.device = name;
        // The size is counted in 512-byte sectors.
        row.total = ref.sizeSectors * 512;
        m_rows << row;
    }

    m_preselected = -1;
    // The row of the last card's device wins. Otherwise the longest mounted root under m_root
    // wins: for m_root "/m/u/CARD/DCIM", the root "/m/u/CARD/" beats "/m/".
    if (!m_lastDevice.isEmpty()) {
        for (int i = 0; i < m_rows.size() && m_preselected < 0; ++i) {
            if (m_rows[i].device == m_lastDevice)
                m_preselected = i;
        }
    }
    if (m_preselected < 0 && !m_root.isEmpty()) {
        qsizetype best = 0;
        for (int i = 0; i < m_rows.size(); ++i) {
            const QString& root = m_rows[i].root;
            // The second test matches an m_root kept without its trailing slash, such as
            // "/m/u/CARD" against "/m/u/CARD/".
            if (!root.isEmpty() && root.size() > best && (m_root.startsWith(root) || m_root + u'/' == root)) {
                best = root.size();
                m_preselected = i;
            }
        }
    }
}

BOOL DlgDiskCore::Accept(const QList<int>& selectedRows)
{
    // Only one mounted row can be accepted.
    if (selectedRows.size() != 1 || selectedRows[0] < 0 || selectedRows[0] >= m_rows.size() ||
        !m_rows[selectedRows[0]].mounted())
        return FALSE;
    m_root = m_rows[selectedRows[0]].root;
    return TRUE;
}

const CardRow* DlgDiskCore::chosenRow(const QList<int>& selectedRows)
{
    if (selectedRows.isEmpty()) {
        m_view->Tell(loadString(619));
        return nullptr;
    }
    if (selectedRows.size() > 1) {
        m_view->Tell(loadString(618));
        return nullptr;
    }
    // An index out of range is refused without a message.
    if (selectedRows[0] < 0 || selectedRows[0] >= m_rows.size())
        return nullptr;
    const CardRow* row = &m_rows[selectedRows[0]];
    if (row->mounted())
        m_root = row->root;
    // Kept even for an unmounted row, so the next FillRows finds the same card again.
    m_lastDevice = row->device;
    return row;
}

bool DlgDiskCore::chooseCard(const QList<int>& selectedRows, bool write, CardRow* row, VolumeRef* ref)
{
    const CardRow* chosen = chosenRow(selectedRows);
    if (!chosen)
        return false;
    *row = *chosen;
    // This text stands when the device is empty, because pin is then never called.
    QString why = QStringLiteral("%1 is not on a block device").arg(row->root);
    if (row->device.isEmpty() || !m_access->pin(row->device, ref, &why)) {
        m_view->Tell(loadString(QStringLiteral("CardNotFormattable")).arg(why));
        return false;
    }
    // write is true for a format and false for a check.
    const CardAccess::Result reach = m_access->canReach(*ref, write);
    if (!reach.ok()) {
        m_view->Tell(AccessMessage(reach));
        return false;
    }
    return true;
}

QString DlgDiskCore::AccessMessage(const CardAccess::Result& result)
{
    switch (result.status) {
        case CardAccess::Done:
            return QString();
        case CardAccess::NotAuthorized:
            return loadString(QStringLiteral("CardNotAuthorized"));
        case CardAccess::Busy:
            return loadString(QStringLiteral("CardBusy"));
        case CardAccess::ServiceMissing:
            return loadString(QStringLiteral("CardServiceMissing"));
        case CardAccess::Failed:
            break;
    }
    // Failed, and any status outside the cases above, gives the general text with the detail.
    return loadString(QStringLiteral("CardAccessFailed")).arg(result.detail);
}

QString DlgDiskCore::CheckResultText(int mode, int endCode)
{
    // The first two outcomes read the same for both modes.
    if (endCode == 3)
        return loadString(623);
    // Said as the format says it: the card is not at fault.
    if (endCode == SD_JOB_END_CARD_BUSY)
        return loadString(QStringLiteral("CardBusy"));
    if (mode == SD_JOB_CHKDSK)
        return loadString(endCode == 1 ? 621 : 622);
    if (endCode != 1)
        return loadString(626);
    if (SdReadTestStats.slowPercent >= 1.00) {
        // The text is handed to asprintf as UTF-8 bytes.
        const QByteArray format = loadString(625).toUtf8();
        // The Korean text names the total as well.
        if (g_CountryCode == 82)
            return QString::asprintf(format.constData(), SdReadTestStats.total, SdReadTestStats.slow);
        return QString::asprintf(format.constData(), SdReadTestStats.slow);
    }
    return loadString(624);
}

void DlgDiskCore::refreshLocalSetup(const QString& oldRoot, const QString& newRoot)
{
    if (m_modelCode != MODEL_7100FHD || g_TimeLapseMode)
        return;
    QString source = g_SetupPath;
    // The settings file of the card just formatted is read where the card is mounted now.
    if (!oldRoot.isEmpty() && !newRoot.isEmpty() && source.startsWith(oldRoot))
        source = newRoot + source.mid(oldRoot.size());
    CopyFileMakeFolder(source, g_LocalSetupPath);
}

bool DlgDiskCore::mountAgain(const VolumeRef& ref, QString* root)
{
    QString mounted;
    CardAccess::Result result = m_access->mount(ref, &mounted);
    // Right after a format the system may still be reading the new file system: a failure that is
    // no refusal is tried again a few times.
    for (int attempt = 1; result.status == CardAccess::Failed && attempt < kMountAttempts; ++attempt) {
        m_view->Wait(kMountRetryMs);
        result = m_access->mount(ref, &mounted);
    }
    if (!result.ok() || mounted.isEmpty())
        return false;
    *root = mounted.endsWith(u'/') ? mounted : mounted + u'/';
    return true;
}

void DlgDiskCore::OnFormat(const QList<int>& selectedRows)
{
    if (m_busy)
        return;
    BusyScope busy(&m_busy);
    AccessScope access(m_access);
    // The record sizes are read here, while the card is still mounted.
    CFat32Format::GetRecordFileSizes(m_recordFileSizes);
    CardRow row;
    VolumeRef ref;
    if (!chooseCard(selectedRows, true, &row, &ref))
        return;

    CardBackup backup(m_desktop);
    // Only a mounted card has files to copy. On failure nothing is formatted, and the settings
    // copies go back to the card.
    if (row.mounted() && !backup.BackupCardFiles(row.root)) {
        m_view->Tell(loadString(QStringLiteral("CardBackupFailed")).arg(backup.FailedFile()));
        backup.PutBackSettings(row.root);
        FillRows();
        return;
    }

    // IDOK formats, IDNO zero-fills first, and any other answer formats nothing but still runs the
    // settings step below.
    const int answer = m_view->Ask(kFormatQuestion, 615, 18);
    m_view->PauseAndStop();

    QString root = row.root;  // where the card is mounted when step 9 runs; empty when it is not
    if (answer == IDOK || answer == IDNO) {
        CardAccess::Result refusal = row.mounted() ? m_access->unmount(ref) : CardAccess::Result();
        RawVolume raw;
        if (refusal.ok() && raw.open(ref) != RawVolume::Opened) {
            // A failed open is always treated as a refusal: a Done status becomes Failed, and an
            // empty detail becomes the device path.
            refusal = {raw.accessStatus() == CardAccess::Done ? CardAccess::Failed : raw.accessStatus(),
                       raw.errorString()};
            if (refusal.status == CardAccess::Failed && refusal.detail.isEmpty())
                refusal.detail = ref.path;
            // Nothing was written: the card goes back where it was.
            if (row.mounted() && !mountAgain(ref, &root))
                root.clear();
        }
        if (!refusal.ok()) {
            m_view->Tell(AccessMessage(refusal));
        } else {
            CFat32Format format;
            QByteArray label;
            // The label is read before the format and written after it, so the card keeps its
            // name; an unreadable label is not rewritten.
            if (format.ReadVolumeLabel(raw, &label) != 0)
                label.clear();
            BOOL formatOk = FALSE;
            if (answer == IDOK) {
                formatOk = FormatCardVolume(raw, m_recordFileSizes, row.total);
            } else if (m_view->RunJob(SD_JOB_ZERO_FILL, &raw, ref) == 1) {
                // The first format after the zero-fill lays the ground; the second one decides.
                FormatCardVolume(raw, m_recordFileSizes, 0);
                // Only the second format's result is reported.
                formatOk = FormatCardVolume(raw, m_recordFileSizes, 0);
            }
            if (!label.isEmpty())
                format.WriteVolumeLabel(raw, label);
            raw.close();
            // The rescan comes before the remount, so the new file system is the one mounted.
            m_access->rescan(ref);
            QString newRoot;
            if (mountAgain(ref, &newRoot)) {
                root = newRoot;
                if (backup.RestoreCardFiles(root))
                    m_view->Wait(kRestorePauseMs);
            } else {
                root.clear();
                backup.KeepAll();
            }
            m_view->Tell(loadString(formatOk ? 616 : 617));
        }
    }

    // Every answer ends here. A mounted card gets any settings copy still on the desktop, and the
    // local settings are refreshed from it. Without a mount, every copy stays and is reported.
    if (!root.isEmpty()) {
        backup.PutBackSettings(root);
        refreshLocalSetup(row.root, root);
    } else {
        backup.KeepAll();
    }
    if (!backup.KeptCopies().isEmpty())
        m_view->Tell(loadString(QStringLiteral("CardCopiesKept")).arg(backup.KeptCopies().join(u'\n')));
    FillRows();
}

void DlgDiskCore::OnSdCheck(const QList<int>& selectedRows)
{
    if (m_busy)
        return;
    BusyScope busy(&m_busy);
    AccessScope access(m_access);
    CardRow row;
    VolumeRef ref;
    if (!chooseCard(selectedRows, false, &row, &ref))
        return;
    const int answer = m_view->Ask(kCheckQuestion, 620);
    int mode;
    if (answer == IDOK)
        mode = SD_JOB_CHKDSK;
    else if (answer == IDNO)
        mode = SD_JOB_READ_TEST;
    else
        return;

    int end;
    // The read test runs on the card as mounted; only the check unmounts it, and the result of the
    // remount is not checked, only shown through FillRows.
    if (mode == SD_JOB_CHKDSK && row.mounted()) {
        // The check reads the file system unmounted; the players must let go of the card first.
        m_view->PauseAndStop();
        const CardAccess::Result unmounted = m_access->unmount(ref);
        if (!unmounted.ok()) {
            m_view->Tell(AccessMessage(unmounted));
            return;
        }
        end = m_view->RunJob(mode, nullptr, ref);
        QString root;
        mountAgain(ref, &root);
        FillRows();
    } else {
        end = m_view->RunJob(mode, nullptr, ref);
    }
    m_view->Tell(CheckResultText(mode, end));
}
