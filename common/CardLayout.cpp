/*
 * Answers three questions about a card: whether an event text file exists, whether the card sorts
 * recordings into type folders, and what started a parking recording. Paths are found through the
 * card's listings. The parking trigger is read at the place the model table gives, either in the
 * recording or in its .dat file. That place is either a marker in the file's last four bytes or a
 * "setup" record in its last 512 bytes.
 */
#include "common/CardLayout.h"

#include "common/ModelTable.h"
#include "platform/CardPaths.h"
#include "platform/KeptFolderListings.h"
#include "platform/PathResolver.h"
#include "platform/RegularFile.h"

#include <QtCore/QFile>
#include <QtCore/QtEndian>

#include <cstring>

namespace {

bool cardEntryExists(const QString& path)
{
    return !resolveListedPath(path).isEmpty();
}

// Setup trigger byte 1 means PM and 2 means PE; any other value is unknown.
ParkingTrigger decodeSetupTrigger(BYTE trigger)
{
    if (trigger == 1)
        return PARKING_TRIGGER_PM;
    if (trigger == 2)
        return PARKING_TRIGGER_PE;
    return PARKING_TRIGGER_UNKNOWN;
}

// The last four bytes of a model-302 recording: a '^' marker in the third byte, or else the fourth,
// sits right after the two trigger bytes A and B.
ParkingTrigger decodeMarkerTrigger(const BYTE tail[4])
{
    BYTE a = 0;
    BYTE b = 0;
    if (tail[2] == '^') {
        a = tail[0];
        b = tail[1];
    } else if (tail[3] == '^') {
        a = tail[1];
        b = tail[2];
    } else {
        return PARKING_TRIGGER_UNKNOWN;
    }
    // The B byte decides before A, so tail "\x02\x01^x" gives PV, not PM.
    if (b == 1)
        return PARKING_TRIGGER_PV;
    if (b == 2)
        return PARKING_TRIGGER_PV2;
    if (a == 1)
        return PARKING_TRIGGER_PE;
    if (a == 2)
        return PARKING_TRIGGER_PM;
    return PARKING_TRIGGER_UNKNOWN;
}

constexpr qint64 kSetupWindow = 512;

// A "setup" tag at T within the window, a u32 length L at T+5 and the trigger byte at T+13+L.
ParkingTrigger decodeSetupWindow(const BYTE* window)
{
    static const char kTag[] = "setup";
    // Only the first "setup" in the window counts; a later one is never tried.
    for (qint64 t = 0; t <= kSetupWindow - 5; ++t) {
        if (std::memcmp(window + t, kTag, 5) != 0)
            continue;
        // The four length bytes must lie inside the window; a tag found at 504 or later cannot
        // carry one.
        if (t + 9 > kSetupWindow)
            return PARKING_TRIGGER_UNKNOWN;
        const quint64 length = qFromLittleEndian<quint32>(window + t + 5);
        // 64 bits: a length near 2^32 must not wrap back into the window.
        const quint64 at = quint64(t) + 13 + length;
        // Example: a tag at 100 with length 20 reads the trigger at 133. A length that points at
        // or past 512 gives unknown.
        if (at >= quint64(kSetupWindow))
            return PARKING_TRIGGER_UNKNOWN;
        return decodeSetupTrigger(window[at]);
    }
    return PARKING_TRIGGER_UNKNOWN;
}

}  // namespace

BOOL EventTextExists(const QString& folder, const QString& stamp)
{
    const QString name = QLatin1String("evt_") + stamp + QLatin1String(".txt");
    // The file looked for is folder/Event/evt_<stamp>.txt.
    return cardEntryExists(joinCardPath(joinCardPath(folder, QStringLiteral("Event")), name)) ? TRUE : FALSE;
}

CardLayout DetectCardLayout(const QString& root)
{
    // One listing of the root answers all five names.
    const QString found = root.isEmpty() ? QString() : resolveListedPath(root);
    // An empty root, or one the listing cannot resolve, counts as flat.
    if (found.isEmpty())
        return CARD_LAYOUT_FLAT;
    const std::shared_ptr<const FolderListing> listing = KeptFolderListings::of(found);
    // A VIDEO folder means flat even when all four type folders are present too.
    if (listing->find(QStringLiteral("VIDEO")))
        return CARD_LAYOUT_FLAT;
    for (const char* folder : {"Drive", "DriveEvent", "Manual", "Parking"}) {
        if (!listing->find(QLatin1String(folder)))
            return CARD_LAYOUT_FLAT;
    }
    return CARD_LAYOUT_TYPE_FOLDERS;
}

ParkingTrigger GetParkingTrigger(const QString& path, RecordingExt ext, int modelCode)
{
    const ParkingTriggerPlace place = ModelParkingTriggerPlace(modelCode);
    if (place == TRIGGER_NONE)
        return PARKING_TRIGGER_UNKNOWN;

    QString filePath = path;
    if (ModelNeedsDataFile(modelCode)) {
        // Models that need a data file read the trigger from a .dat file, e.g. "x.avi" becomes
        // "x.dat"; any other extension gives unknown.
        if (ext == REC_EXT_AVI)
            filePath.replace(QLatin1String(".avi"), QLatin1String(".dat"), Qt::CaseSensitive);
        else if (ext == REC_EXT_MP4)
            filePath.replace(QLatin1String(".mp4"), QLatin1String(".dat"), Qt::CaseSensitive);
        else
            return PARKING_TRIGGER_UNKNOWN;
    }

    const QString existing = resolveExistingPath(filePath);
    if (existing.isEmpty())
        return PARKING_TRIGGER_UNKNOWN;
    QFile file;
    if (!openRegularFile(file, existing))
        return PARKING_TRIGGER_UNKNOWN;
    const qint64 size = file.size();

    if (place == TRIGGER_TAIL_MARKER) {
        BYTE tail[4] = {};
        if (size < 4 || !file.seek(size - 4) || file.read(reinterpret_cast<char*>(tail), 4) != 4)
            return PARKING_TRIGGER_UNKNOWN;
        return decodeMarkerTrigger(tail);
    }

    // Zeroed, so for a file shorter than 512 bytes (start 0, want = size) any bytes past its data
    // read as 0.
    BYTE window[kSetupWindow] = {};
    const qint64 start = size > kSetupWindow ? size - kSetupWindow : 0;
    const qint64 want = size - start;
    if (!file.seek(start) || file.read(reinterpret_cast<char*>(window), want) != want)
        return PARKING_TRIGGER_UNKNOWN;
    return decodeSetupWindow(window);
}
