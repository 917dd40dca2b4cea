/*
 * Does the card side of the user-image editor: ReadCardUserImages fills the slots,
 * RemoveUserImageSlot shifts them as rows are deleted, and ConfirmUserImages either deletes both
 * card files or writes the rows back and returns what the dialog should show.
 */
#include "content/UserImageEditing.h"

#include "common/ProgramState.h"
#include "platform/StringTable.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

// Keys of the editor's messages in the string table.
const char* const kDeleted = "userimage.deleted";
const char* const kNotDeleted = "userimage.not_deleted";
const char* const kSaved = "userimage.saved";
const char* const kSaveFailed = "userimage.save_failed";

QString text(const char* key)
{
    return loadString(QString::fromLatin1(key));
}

}  // namespace

BOOL ReadCardUserImages(UserImageSlots& images, int& count)
{
    // Without a card root the paths would be relative to whatever folder the program runs in.
    if (g_CardRoot.isEmpty())
        return FALSE;
    return ReadUserImages(images, count, UserImageFilePath());
}

void RemoveUserImageSlot(UserImageSlots& images, int s, int rows)
{
    // Example: s 1 of rows 4 copies slot 2 into 1 and slot 3 into 2, and slot 3 keeps its data;
    // the MaxUserImages bound keeps i + 1 inside the array even when rows is larger.
    for (int i = s; i + 1 < rows && i + 1 < MaxUserImages; ++i)
        images[i] = images[i + 1];
}

UserImageConfirm ConfirmUserImages(const UserImageSlots& images, int rows, BOOL hasImages, BOOL fileLoaded)
{
    UserImageConfirm confirm;
    if (!hasImages && !fileLoaded)
        return confirm;
    confirm.result = IDOK;
    if (rows == 0 && fileLoaded) {
        const QString images = UserImageFilePath();
        QFile::remove(images);
        QFile::remove(UserImageFlagPath());
        // The message is chosen by whether the picture file still exists after the removal, so a
        // file that could not be removed reports not deleted.
        confirm.message = text(QFileInfo::exists(images) ? kNotDeleted : kDeleted);
        return confirm;
    }
    // Rows of 0 without a loaded file reach WriteUserImages, which refuses a count below 1, so the
    // save-failed message shows and the dialog repaints.
    if (!g_CardRoot.isEmpty() && WriteUserImages(images, rows, UserImageFilePath())) {
        confirm.message = text(kSaved);
    } else {
        confirm.message = text(kSaveFailed);
        confirm.invalidate = true;
    }
    return confirm;
}
