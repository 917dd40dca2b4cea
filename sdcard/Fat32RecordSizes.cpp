/*
 * Chooses the byte sizes of the pre-allocated recording files from the model, the firmware number,
 * the time-lapse or info-folder state, and a few bytes of a settings file. Sizes are whole MiB.
 * sizes[1] is set only by the 5100FHD branch and the QHD 6100FHD branch; every other path,
 * including a model matched by no branch, leaves it unchanged.
 */
#include "common/ModelTable.h"
#include "sdcard/Fat32Format.h"

#include "common/FileFunctions.h"
#include "common/ProgramState.h"
#include "platform/PathResolver.h"

#include <QtCore/QFile>

namespace {

constexpr DWORD kMiB = 1048576;

// Up to count bytes from the start of an existing settings file into buffer, which is left cleared
// past what the file holds. False when the file is missing or cannot be opened or read.
bool readSettingsBytes(const QString& path, char* buffer, qint64 count)
{
    if (path.isEmpty() || !FileExists(path))
        return false;
    QString found = resolveExistingPath(path);
    QFile file(found.isEmpty() ? path : found);
    // The file is opened for reading and writing, so a file that can only be read is treated like
    // a missing one.
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return false;
    return file.read(buffer, count) >= 0;
}

}  // namespace

void CFat32Format::GetRecordFileSizes(DWORD sizes[2])
{
    // With firmware 200 or later, this state sends any model except a 2300HD on firmware 209 or
    // later to the second branch, ahead of the model branches below.
    const bool timeLapseOrInfo = g_TimeLapseMode || g_InfoFolderFound;
    char buffer[256] = {};
    auto at = [&](int offset) { return BYTE(buffer[offset]); };

    if (g_ModelCode == MODEL_2300HD && g_FirmwareNumber >= 209) {
        DWORD mib = 50;
        // The default applies whenever the file cannot be read; only the two byte combinations
        // below change it.
        if (readSettingsBytes(g_SetupPath, buffer, 179)) {
            if (at(7) == 0 && at(2) == 1)
                mib = 66;
            else if (at(7) == 1 && at(2) == 0)
                mib = 38;
        }
        sizes[0] = mib * kMiB;
        return;
    }

    if ((g_ModelCode == MODEL_7100FHD || timeLapseOrInfo) && g_FirmwareNumber >= 200) {
        // In time-lapse or info state the local settings path is read, otherwise the setup path.
        if (!readSettingsBytes(timeLapseOrInfo ? g_LocalSetupPath : g_SetupPath, buffer, 89)) {
            sizes[0] = (timeLapseOrInfo ? 130 : 68) * kMiB;
            return;
        }
        const bool second = at(30) != 0;
        // Byte 30 chooses the second size of each pair: pick(40, 42) gives 41943040 bytes when it
        // is 0 and 44040192 otherwise.
        auto pick = [&](DWORD first, DWORD other) { return (second ? other : first) * kMiB; };
        const BYTE mode = at(7);
        const BYTE interval = at(79);
        if (!timeLapseOrInfo) {
            switch (mode) {
                case 1:
                    sizes[0] = pick(32, 34);
                    break;
                case 2:
                    sizes[0] = pick(40, 42);
                    break;
                case 3:
                    sizes[0] = pick(20, 21);
                    break;
                default:
                    sizes[0] = pick(64, 68);
                    break;
            }
        } else if (mode <= 1) {
            // Byte 79 values of 1 and 2 pick the smaller pairs; any other value takes the largest
            // pair.
            sizes[0] = interval == 1 ? pick(62, 65) : interval == 2 ? pick(31, 33) : pick(124, 130);
        } else if (mode <= 3) {
            sizes[0] = interval == 1 ? pick(34, 36) : interval == 2 ? pick(17, 18) : pick(68, 72);
        } else {
            sizes[0] = pick(124, 130);
        }
        return;
    }

    if (g_ModelCode == MODEL_5100FHD) {
        DWORD front = 64, rear = 36;
        if (readSettingsBytes(g_SetupPath, buffer, 88)) {
            if (at(2) != 0) {
                front = 32;
                rear = 18;
            }
            // A nonzero byte 40 sets the rear size to 0, which makes the two-channel
            // pre-allocation create no rear files.
            if (at(40) != 0)
                rear = 0;
        }
        sizes[0] = front * kMiB;
        sizes[1] = rear * kMiB;
    } else if (g_ModelCode == MODEL_6100FHD && !g_IsQhdModel) {
        sizes[0] = 75 * kMiB;
    } else if (g_ModelCode == MODEL_6100FHD) {
        DWORD front = 180, rear = 115;
        if (readSettingsBytes(g_SetupPath, buffer, 88)) {
            if (at(7) == 1) {
                front = 145;
                rear = 95;
            } else if (at(7) == 2) {
                front = 110;
                rear = 75;
            }
            if (at(40) != 0)
                rear = 0;
        }
        sizes[0] = front * kMiB;
        sizes[1] = rear * kMiB;
    }
}
