#pragma once
// What a card's folders and files say beyond the recording names: the card layout, an event's text
// file and the parking trigger stored in or beside a parking recording. Every name on the card is
// looked up in any case, as the devices' FAT cards are read elsewhere, so a copy of a card on a
// case-sensitive file system reads like the card.

#include "common/RecordingNames.h"
#include "platform/WinTypes.h"

#include <QtCore/QString>

enum CardLayout : int {
    CARD_LAYOUT_FLAT = 1,
    CARD_LAYOUT_TYPE_FOLDERS = 2,
};

enum ParkingTrigger : int {
    PARKING_TRIGGER_PE = 0,
    PARKING_TRIGGER_PM = 1,
    PARKING_TRIGGER_PV = 2,
    PARKING_TRIGGER_PV2 = 3,
    PARKING_TRIGGER_UNKNOWN = 8,
};

// TRUE when folder + "Event/evt_" + stamp + ".txt" exists.
BOOL EventTextExists(const QString& folder, const QString& stamp);

// CARD_LAYOUT_TYPE_FOLDERS when the root has no "VIDEO" but all of "Drive", "DriveEvent", "Manual" and
// "Parking" (files or folders); CARD_LAYOUT_FLAT otherwise.
CardLayout DetectCardLayout(const QString& root);

// The trigger of a parking recording, PARKING_TRIGGER_UNKNOWN when the model stores none or the file
// is missing, short or unreadable.
ParkingTrigger GetParkingTrigger(const QString& path, RecordingExt ext, int modelCode);
