#pragma once
// The user-image editor's card work without its window: reading the card's pictures when it
// opens, the slot moves of its editing steps, and what OK does to the two card files.

#include "content/UserImageFile.h"
#include "platform/WinTypes.h"

#include <QtCore/QString>

// Reads the card's picture file into the slots (ReadUserImages) when a card root is set; without one
// nothing is read and the result is FALSE.
BOOL ReadCardUserImages(UserImageSlots& images, int& count);

// Deleting row s of rows: slots s + 1 to rows - 1 move down one place (name, flag, pixels,
// palette); the last of them keeps its data, as a slot past the rows may.
void RemoveUserImageSlot(UserImageSlots& images, int s, int rows);

// What OK did: the dialog's end code, the message to show (empty for none) and whether the
// dialog repaints first.
struct UserImageConfirm {
    int result = IDCANCEL;
    QString message;
    bool invalidate = false;
};

// OK: nothing to write when neither images are shown nor a file was read (IDCANCEL, no message);
// with no rows left of a file that was read, both card files are deleted; otherwise the rows are
// written. Without a card root nothing is written and the failure is reported.
UserImageConfirm ConfirmUserImages(const UserImageSlots& images, int rows, BOOL hasImages, BOOL fileLoaded);
