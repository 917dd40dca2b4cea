#pragma once
// The user pictures on the card: Setup/kcv_userimage.bin (a 533-byte header, then per picture 768
// palette bytes red, green, blue and 480 x 272 indices, top row first) and Setup/kcv_imageflag.bin
// (the four flag bytes, which win over the header's). Both lie under the card root, g_CardRoot.

#include "content/UserImageSlot.h"
#include "platform/WinTypes.h"

#include <QtCore/QString>

#include <array>

inline constexpr int MaxUserImages = 4;
using UserImageSlots = std::array<UserImageSlot, MaxUserImages>;

inline constexpr int UserImageHeaderSize = 533;
inline constexpr int UserImageFileBodySize = 768 + UserImageSlot::PixelCount;

// The two files under g_CardRoot: the names found on the card in any case, else the names to create.
QString UserImageFilePath();
QString UserImageFlagPath();

// Reads the image file at path into slots 0 to count - 1 (names, flags, palettes, indices), then
// the flags of all four slots from the flag file when it holds at least 4 bytes. A file that is
// missing, shorter than its header, without the "KSV" magic, with more than 4 pictures, pictures
// other than 480 x 272 or a body shorter than its pictures gives FALSE with reason and leaves count
// and slots untouched. A count of 0 is accepted.
BOOL ReadUserImages(UserImageSlots& images, int& count, const QString& path, QString* reason = nullptr);

// Writes slots 0 to count - 1 (count 1 to 4) to path, replacing the file only once the new one is
// complete, then the four flags to the flag file, whose failure is passed over. FALSE with reason
// when the image file could not be written.
BOOL WriteUserImages(const UserImageSlots& images, int count, const QString& path, QString* reason = nullptr);
