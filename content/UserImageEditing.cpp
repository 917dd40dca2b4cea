#include "content/UserImageEditing.h"

#include "common/ProgramState.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

const QString kDeleted = QStringLiteral("파일을 삭제하였습니다.");
const QString kNotDeleted = QStringLiteral("파일을 삭제하지 못하였습니다.");
const QString kSaved = QStringLiteral("파일에 저장되었습니다.");
const QString kSaveFailed = QStringLiteral("파일저장에 실패하였습니다.");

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
        confirm.message = QFileInfo::exists(images) ? kNotDeleted : kDeleted;
        return confirm;
    }
    if (!g_CardRoot.isEmpty() && WriteUserImages(images, rows, UserImageFilePath())) {
        confirm.message = kSaved;
    } else {
        confirm.message = kSaveFailed;
        confirm.invalidate = true;
    }
    return confirm;
}
