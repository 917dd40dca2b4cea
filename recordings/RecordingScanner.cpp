#include "recordings/RecordingScanner.h"

#include "common/CardLayout.h"
#include "common/ProgramState.h"
#include "platform/CardPaths.h"

#include <QtCore/QLoggingCategory>

#include <utility>

// The time every scan took; shown with QT_LOGGING_RULES="kcv.player.scan.debug=true".
Q_LOGGING_CATEGORY(lcRecordingScan, "kcv.player.scan", QtInfoMsg)

namespace {

// Time-lapse recordings play as such only on the device that writes them, which names its card so.
const QString kTimeLapseLabel = QStringLiteral("KCV-7100-B");

// The partner's name as the row keeps it: the listed text itself where it is spelled so, which saves
// a copy per pair.
QString partnerText(QStringView partner, const QString* onDisk)
{
    return onDisk && *onDisk == partner ? *onDisk : partner.toString();
}

}  // namespace

TypeGroup groupOf(RecordingType type)
{
    switch (type) {
        case REC_TYPE_DRIVE:
        case REC_TYPE_PARKING:
        case REC_TYPE_EVENT:
        case REC_TYPE_MANUAL:
        case REC_TYPE_PARKING_EVENT:
        case REC_TYPE_DRF0:
            return TypeGroup::OneCamera;
        case REC_TYPE_DRIVE_FRONT:
        case REC_TYPE_PARKING_FRONT:
        case REC_TYPE_EVENT_FRONT:
        case REC_TYPE_MANUAL_FRONT:
        case REC_TYPE_PARKING_EVENT_FRONT:
        case REC_TYPE_TIMELAPSE_FRONT:
            return TypeGroup::Front;
        case REC_TYPE_DRIVE_REAR:
        case REC_TYPE_PARKING_REAR:
        case REC_TYPE_EVENT_REAR:
        case REC_TYPE_MANUAL_REAR:
        case REC_TYPE_PARKING_EVENT_REAR:
        case REC_TYPE_DRF1:
        case REC_TYPE_TIMELAPSE_REAR:
            return TypeGroup::Rear;
        default:
            return TypeGroup::None;
    }
}

// A link among the card's files counts only when the file it names lies on the card too: a folder
// copied from another system may hold links to anywhere, and what they name is no recording to play,
// copy or repair.
bool linkLeaves(const FolderListing::Entry& entry, const QString& folder, const QString& card)
{
    return entry.link && !liesInside(joinCardPath(folder, entry.name), card);
}

void RecordingScanner::timeLapseTest(RecordingType type)
{
    if (timeLapse_ || type != REC_TYPE_TIMELAPSE_FRONT)
        return;
    if (!labelRead_) {
        labelRead_ = true;
        timeLapse_ = input_.volumeLabel && input_.volumeLabel(folder_) == kTimeLapseLabel;
    }
}

void RecordingScanner::append(ScanRow row, QStringView stamp)
{
    StampRowsIndex::Rows* const same = rowsOfStamp_.find(stamp);
    if (!same) {
        row.stamp = stamp.toString();
        appendNew(std::move(row));
        return;
    }
    row.stamp = same->stamp;
    const int r = int(rows_.size());
    nextOfStamp_[std::size_t(same->last)] = r;
    same->last = r;
    nextOfStamp_.push_back(-1);
    rows_.push_back(std::move(row));
}

void RecordingScanner::appendNew(ScanRow row)
{
    rowsOfStamp_.insert(row.stamp, int(rows_.size()));
    nextOfStamp_.push_back(-1);
    rows_.push_back(std::move(row));
}

void RecordingScanner::addFront(ScanRow&& file, QStringView stamp, QStringView partner, const QString* onDisk)
{
    addCamera(std::move(file), stamp, true, partner, onDisk);
}

void RecordingScanner::addRear(ScanRow&& file, QStringView stamp, QStringView partner, const QString* onDisk)
{
    addCamera(std::move(file), stamp, false, partner, onDisk);
}

void RecordingScanner::addCamera(ScanRow&& file, QStringView stamp, bool front, QStringView partner,
                                 const QString* onDisk)
{
    // The other camera's cell of the row.
    QString ScanRow::*const other = front ? &ScanRow::rear : &ScanRow::front;
    const StampRowsIndex::Rows* const found = rowsOfStamp_.find(stamp);
    if (!found) {
        ScanRow row = std::move(file);
        row.stamp = stamp.toString();
        row.channels = onDisk ? RCH_BOTH : front ? RCH_FRONT_ONLY : RCH_REAR_ONLY;
        row.event = eventText(row.stamp);
        row.*other = onDisk ? partnerText(partner, onDisk) : QStringLiteral("-");
        appendNew(std::move(row));
        return;
    }
    ScanRow& row = rows_[found->first];
    const bool joins =
        front ? row.channels == RCH_REAR_ONLY
              : row.channels == RCH_FRONT_ONLY || (row.type == REC_TYPE_DRF0 && row.channels == RCH_SINGLE);
    if (!joins)
        return;
    // The row's stamp is the file's, already a text.
    QString kept = std::move(row.*other);
    QString keptStamp = std::move(row.stamp);
    row = std::move(file);
    row.stamp = std::move(keptStamp);
    row.channels = RCH_BOTH;
    row.event = eventText(row.stamp);
    row.*other = std::move(kept);
}

RecordingScanResult RecordingScanner::run()
{
    QElapsedTimer elapsed;
    elapsed.start();
    RecordingScanResult result;
    result.firmwareNumber = input_.firmwareNumber;

    if (!listFolder_.isEmpty()) {
        eventNames_ =
            CardFolderNames::read(resolveListedPath(joinCardPath(listFolder_, QStringLiteral("Event"))));
        const CardLayout layout = DetectCardLayout(folder_);
        if (layout == CARD_LAYOUT_FLAT)
            walkFlat();
        else if (layout == CARD_LAYOUT_TYPE_FOLDERS)
            walkTypeFolders();
    }
    removeDuplicates();
    addRecordStops(result);
    result.table = takeOrderedTable();

    const qint64 ns = elapsed.nsecsElapsed();
    qCDebug(lcRecordingScan, "second : %d, millisecond : %d, microsecond : %d", int(ns / 1000000000),
            int(ns / 1000000), int(ns / 1000));
    g_TimeLapseMode = timeLapse_ ? TRUE : FALSE;
    return result;
}
