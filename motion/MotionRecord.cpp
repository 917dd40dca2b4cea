/*
 * Maps each model code to where its motion area sits in the settings record. It also converts that
 * area between record bytes and the editor's values: 64-bit cell masks for grid models, and node
 * selections for rectangle models. ReadMotionRecord picks the settings file by model, looks the
 * model up in the layout table, and reads the record into a zero-filled buffer. It then checks the
 * file's size on disk and gives the caller a status along with the bytes.
 */
#include "motion/MotionRecord.h"

#include "common/DeviceIdentification.h"
#include "common/ModelTable.h"
#include "common/ProgramState.h"
#include "motion/MotionNodes.h"
#include "platform/PathResolver.h"
#include "settings/LittleEndian.h"
#include "settings/SetupFile.h"
#include "settings/SetupRecord201.h"
#include "settings/SetupRecord202.h"
#include "settings/SetupRecord203.h"
#include "settings/SetupRecord204.h"
#include "settings/SetupRecord205.h"
#include "settings/SetupRecord206.h"
#include "settings/SetupRecord207.h"
#include "settings/SetupRecord301.h"
#include "settings/SetupRecord302.h"
#include "settings/SetupRecord305.h"

#include <QtCore/QFile>

#include <algorithm>
#include <cstddef>

namespace {

// Takes the file and memory sizes from the settings code's own size functions, so only the offsets
// are given per model; -1 marks a field the model lacks.
MotionRecordLayout layout(int code, int frontMask, int rearMask, int rect)
{
    return MotionRecordLayout{code, SetupFileSize(code), SetupRecordMemorySize(code), frontMask, rearMask,
                              rect};
}

// MotionRecordLayoutOf searches this table in order. The grid entries give a front mask offset,
// two of them also a rear one, and the last three give only the rectangle offset.
const MotionRecordLayout kLayouts[] = {
    layout(MODEL_110HD, offsetof(SetupRecord201, motionMask), -1, -1),
    layout(MODEL_110SP, offsetof(SetupRecord202, motionMask), -1, -1),
    layout(MODEL_110SPW, offsetof(SetupRecord203, motionMask), -1, -1),
    layout(MODEL_210HD, offsetof(SetupRecord204, motionMask), -1, -1),
    layout(MODEL_210L, offsetof(SetupRecord205, motionMask), -1, -1),
    layout(MODEL_260HD, offsetof(SetupRecord206, motionMask), -1, -1),
    layout(MODEL_1300HD, offsetof(SetupRecord207, motionMask), -1, -1),
    layout(MODEL_510HD, offsetof(SetupRecord301, motionMaskFront), offsetof(SetupRecord301, motionMaskRear),
           -1),
    layout(MODEL_2300HD, offsetof(SetupRecord302, motionMaskFront), offsetof(SetupRecord302, motionMaskRear),
           -1),
    layout(MODEL_7100FHD, -1, -1, offsetof(SetupRecord302, motionRectFrontX0)),
    layout(MODEL_5100FHD, -1, -1, offsetof(SetupRecord305, motionRectFrontX0)),
    layout(MODEL_6100FHD, -1, -1, offsetof(SetupRecord305, motionRectFrontX0)),
};

// Subtracted when reading and added when writing, so a rear x start round-trips unchanged.
constexpr int kRearXOffset = 6;

}  // namespace

// The pointer refers to the static table, so it stays valid for the whole run.
const MotionRecordLayout* MotionRecordLayoutOf(int code)
{
    for (const MotionRecordLayout& l : kLayouts)
        if (l.code == code)
            return &l;
    return nullptr;
}

bool IsMotionRectModel(int code)
{
    return ModelUsesMotionRectangle(code);
}

QString MotionSetupPath(int code)
{
    return SettingsFilePath(IsMotionRectModel(code) ? g_CardRoot : g_SourceRoot,
                            QLatin1String(kSetupFileName));
}

ULONGLONG ReadMotionMask(const BYTE* record, int offset)
{
    return getLe<quint64>(record + offset);
}

void WriteMotionMask(BYTE* record, int offset, ULONGLONG mask)
{
    setLe<quint64>(record + offset, mask);
}

// Any channel other than 2 reads the front (even) bytes. Example, rear channel with odd bytes 8,
// 2, 3, 4: x0 = 8 - 6 = 2 and y0 = 2, giving {2, 2, 5, 6}. A rear x byte of 3 would give -3 and
// clamp to 0.
void MotionRectFromRecord(const BYTE* record, int offset, int channel, int sel[4])
{
    const int rear = channel == 2 ? 1 : 0;
    const BYTE* b = record + offset;
    const int x0 = int(b[0 + rear]) - (rear ? kRearXOffset : 0);
    const int y0 = b[2 + rear];
    sel[0] = std::clamp(x0, 0, kNodeDivisionsX);
    sel[1] = std::clamp(y0, 0, kNodeDivisionsY);
    sel[2] = std::clamp(x0 + int(b[4 + rear]), 0, kNodeDivisionsX);
    sel[3] = std::clamp(y0 + int(b[6 + rear]), 0, kNodeDivisionsY);
}

// Nothing is clamped here and each value is cast to one byte. The spans are last minus first, so
// the selection must have first <= last. The rear selection {2, 2, 5, 6} writes 8, 2, 3, 4, the
// bytes read above.
void MotionRectToRecord(BYTE* record, int offset, int channel, const int sel[4])
{
    const int rear = channel == 2 ? 1 : 0;
    BYTE* b = record + offset;
    b[0 + rear] = BYTE(sel[0] + (rear ? kRearXOffset : 0));
    b[2 + rear] = BYTE(sel[1]);
    b[4 + rear] = BYTE(sel[2] - sel[0]);
    b[6 + rear] = BYTE(sel[3] - sel[1]);
}

MotionRecordRead ReadMotionRecord(int code, int countryCode)
{
    MotionRecordRead result;
    const QString path = MotionSetupPath(code);
    const QString existing = resolveExistingPath(path);
    // Keeps the computed path when no existing file is found, so an open or read of it fails below
    // with 685.
    result.path = existing.isEmpty() ? path : existing;
    const MotionRecordLayout* layout = MotionRecordLayoutOf(code);
    // Without a layout the record stays empty, and the file only has to exist and open for reading
    // and writing.
    if (!layout) {
        QFile file(result.path);
        if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
            result.status = 685;
        return result;
    }
    // The 304 record is read into a zeroed memory form, without a template.
    result.record.assign(size_t(qMax(layout->recordBytes, layout->fileBytes)), 0);
    // The buffer holds the larger of the memory and file sizes, so either form fits, and any byte
    // the read does not set stays zero.
    const SetupFileResult read = ReadSetupFile(result.path, code, result.record.data(), nullptr);
    if (!read.ok) {
        result.status = 685;
        return result;
    }
    // The size is checked after a successful read, and the record is returned even with a nonzero
    // status. An exact size leaves status 0. A shorter file gives 669 whatever the country, and a
    // longer one is flagged only for country 82.
    const qint64 size = QFile(result.path).size();
    if (size < layout->fileBytes)
        result.status = 669;
    else if (size > layout->fileBytes && countryCode == 82)
        result.status = 670;
    return result;
}
