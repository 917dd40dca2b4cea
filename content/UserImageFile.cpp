/*
 * Converts between the card's picture file and the editor's slots. Reading checks the whole header
 * and body before any slot changes, then lets the flag file replace the flags of all four slots.
 * Writing builds both files in memory, stages them as atomic files and commits the pictures before
 * the flags; when the flag commit fails, the old pictures are written back, or the new file is
 * removed if there was none. Palettes swap between red, green, blue triples and blue, green, red,
 * reserved quads, and rows flip between top-first and bottom-first.
 */
#include "content/UserImageFile.h"

#include "common/DeviceIdentification.h"
#include "common/ProgramState.h"
#include "platform/AtomicFile.h"
#include "platform/FolderBeneath.h"
#include "platform/PathResolver.h"
#include "platform/RegularFile.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QtEndian>

#include <cstring>

namespace {

// Each name field is 64 UTF-16 units, 128 bytes, starting at byte 21, so picture 3's field ends at
// 21 + 4 * 128 = 533, the header size; flags sit at bytes 17 to 20, one per picture.
constexpr int kNameUnits = 64;
constexpr int kNamesOffset = 21;
constexpr int kFlagsOffset = 17;

// Reads two little-endian bytes, so the caller must keep offset + 1 inside bytes; a width of 480
// is stored as 0xE0, 0x01.
int readU16(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

void putU16(QByteArray& bytes, int offset, int value)
{
    qToLittleEndian(quint16(value), bytes.data() + offset);
}

// Rows are flipped between the file (top row first) and the slot (bottom row first).
void copyRowsReversed(const BYTE* from, BYTE* to)
{
    constexpr int w = UserImageSlot::Width;
    // The flip is its own inverse, so one helper serves both reading and writing: file row 0
    // becomes slot row 271, and slot row 271 becomes file row 0.
    for (int row = 0; row < UserImageSlot::Height; ++row)
        std::memcpy(to + (UserImageSlot::Height - 1 - row) * w, from + row * w, w);
}

BOOL refuse(QString* reason, const QString& path, const QString& why)
{
    if (reason)
        *reason = QStringLiteral("%1: %2").arg(path, why);
    return FALSE;
}

}  // namespace

QString UserImageFilePath()
{
    return SettingsFilePath(g_CardRoot, QLatin1String(kUserImageFileName));
}

QString UserImageFlagPath()
{
    return SettingsFilePath(g_CardRoot, QLatin1String(kImageFlagFileName));
}

BOOL ReadUserImages(UserImageSlots& images, int& count, const QString& path, QString* reason)
{
    const QString existing = resolveExistingPath(path);
    if (existing.isEmpty() || !QFileInfo(existing).isFile())
        return refuse(reason, path, QStringLiteral("no such file"));
    QFile file(existing);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(reason, path, file.errorString());

    const QByteArray header = file.read(UserImageHeaderSize);
    if (header.size() < UserImageHeaderSize)
        return refuse(reason, path, QStringLiteral("header shorter than %1 bytes").arg(UserImageHeaderSize));
    if (!header.startsWith("KSV"))
        return refuse(reason, path, QStringLiteral("not a user-image file"));
    // The count is read as an unsigned byte, 0 to 255, so only the upper bound needs a check.
    const int newCount = BYTE(header[16]);
    if (newCount > MaxUserImages)
        return refuse(reason, path,
                      QStringLiteral("holds %1 pictures, at most %2").arg(newCount).arg(MaxUserImages));
    const int width = readU16(header, 5);
    const int height = readU16(header, 7);
    // Width and height are checked only when there are pictures, so an empty file reads whatever
    // dimensions it states.
    if (newCount > 0 && (width != UserImageSlot::Width || height != UserImageSlot::Height))
        return refuse(reason, path,
                      QStringLiteral("pictures of %1 x %2, %3 x %4 expected")
                          .arg(width)
                          .arg(height)
                          .arg(UserImageSlot::Width)
                          .arg(UserImageSlot::Height));
    // Example: four pictures need 4 * 131328 = 525312 body bytes; bytes after the last picture are
    // not read.
    const QByteArray body = file.read(qint64(newCount) * UserImageFileBodySize);
    if (body.size() < qsizetype(newCount) * UserImageFileBodySize)
        return refuse(reason, path, QStringLiteral("ends before its %1 pictures").arg(newCount));
    file.close();

    // Everything is checked before a slot changes.
    for (int i = 0; i < newCount; ++i) {
        UserImageSlot& slot = images[i];
        const char* field = header.constData() + kNamesOffset + i * kNameUnits * 2;
        QString name;
        for (int u = 0; u < kNameUnits; ++u) {
            // Units are taken until the first zero or all 64, so a name filling its whole field
            // needs no terminator.
            const char16_t unit = qFromLittleEndian<quint16>(field + 2 * u);
            if (unit == 0)
                break;
            name.append(QChar(unit));
        }
        slot.name = name;
        slot.flag = BYTE(header[kFlagsOffset + i]);
        const auto* image =
            reinterpret_cast<const BYTE*>(body.constData()) + qsizetype(i) * UserImageFileBodySize;
        // File triples are red, green, blue; the slot wants blue, green, red, and its fourth,
        // reserved byte keeps what it held.
        for (int e = 0; e < 256; ++e) {
            slot.palette[4 * e + 0] = image[3 * e + 2];
            slot.palette[4 * e + 1] = image[3 * e + 1];
            slot.palette[4 * e + 2] = image[3 * e + 0];
        }
        copyRowsReversed(image + 768, slot.pixels.data());
    }
    count = newCount;

    QFile flags;
    if (openRegularFile(flags, UserImageFlagPath())) {
        const QByteArray bytes = flags.read(MaxUserImages);
        // Only a flag file of at least four bytes counts, and it then replaces the flags of every
        // slot, those past count included; a shorter or missing flag file keeps the header's
        // flags, and the read succeeds either way.
        if (bytes.size() == MaxUserImages) {
            for (int i = 0; i < MaxUserImages; ++i)
                images[i].flag = BYTE(bytes[i]);
        }
    }
    return TRUE;
}

BOOL WriteUserImages(const UserImageSlots& images, int count, const QString& path, QString* reason)
{
    // A count of 0 is refused, so an emptied set cannot be written as a file.
    if (count < 1 || count > MaxUserImages)
        return refuse(reason, path,
                      QStringLiteral("%1 pictures, 1 to %2 can be written").arg(count).arg(MaxUserImages));

    // The buffer starts zeroed, so unused flag bytes, name units past each name and header bytes
    // not set below stay 0.
    QByteArray bytes(UserImageHeaderSize + qsizetype(count) * UserImageFileBodySize, '\0');
    std::memcpy(bytes.data(), "KSV", 3);
    bytes[4] = 8;
    putU16(bytes, 5, UserImageSlot::Width);
    putU16(bytes, 7, UserImageSlot::Height);
    bytes[15] = char(count);
    bytes[16] = char(count);
    for (int i = 0; i < count; ++i) {
        bytes[kFlagsOffset + i] = char(images[i].flag);
        // Names over 64 units are cut to 64; shorter names end at the zero units already in the
        // buffer.
        const QString name = images[i].name.left(kNameUnits);
        for (int u = 0; u < name.size(); ++u)
            putU16(bytes, kNamesOffset + i * kNameUnits * 2 + 2 * u, name[u].unicode());

        auto* image = reinterpret_cast<BYTE*>(bytes.data()) + UserImageHeaderSize +
                      qsizetype(i) * UserImageFileBodySize;
        for (int e = 0; e < 256; ++e) {
            image[3 * e + 0] = images[i].palette[4 * e + 2];
            image[3 * e + 1] = images[i].palette[4 * e + 1];
            image[3 * e + 2] = images[i].palette[4 * e + 0];
        }
        copyRowsReversed(images[i].pixels.data(), image + 768);
    }

    const QString existing = resolveExistingPath(path);
    // A file already on the card, found in any case, is replaced where it lies; otherwise the card
    // path to create is used, and the flag file is resolved the same way.
    const QString target = existing.isEmpty() ? resolveCardPath(path) : existing;
    // The flag file always carries all four slots' flags, even for slots past count.
    QByteArray flags(MaxUserImages, '\0');
    for (int i = 0; i < MaxUserImages; ++i)
        flags[i] = char(images[i].flag);
    const QString flagPath = UserImageFlagPath();
    const QString existingFlags = resolveExistingPath(flagPath);
    const QString flagTarget = existingFlags.isEmpty() ? resolveCardPath(flagPath) : existingFlags;

    // The device reads the two files together: both are written whole before either replaces its
    // old file, and the pictures go back to what they were when the flags cannot follow.
    // A link in the file's place is replaced like a file, but what it names is neither read nor put back.
    const QFileInfo oldInfo(target);
    const bool hadOld = oldInfo.isFile() && !oldInfo.isSymLink();
    QFile old;
    const QByteArray oldBytes = hadOld && openRegularFile(old, target) ? old.readAll() : QByteArray();
    // A failed or short read of the old file stops everything before either file is touched,
    // because without those bytes the pictures could not be put back.
    if (hadOld && (old.error() != QFileDevice::NoError || oldBytes.size() != old.size()))
        return refuse(reason, target, QStringLiteral("the old file cannot be read back"));
    old.close();
    // Both files stay on the card: a "Setup" folder that is a link leading away is refused.
    AtomicFile pictures(target, cardOfSetupFile(target));
    AtomicFile flagFile(flagTarget, cardOfSetupFile(flagTarget));
    // Both staged writes finish before any commit, so a failed open, write or flush leaves both
    // old files as they were.
    if (!pictures.open() || !pictures.write(bytes) || !pictures.flush())
        return refuse(reason, target, pictures.errorString());
    if (!flagFile.open() || !flagFile.write(flags) || !flagFile.flush())
        return refuse(reason, flagTarget, flagFile.errorString());
    if (!pictures.commit())
        return refuse(reason, target, pictures.errorString());
    if (!flagFile.commit()) {
        const QString why = flagFile.errorString();
        // Put back in the same card folder, never through a link swapped in meanwhile.
        if (hadOld)
            writeFileAtomically(target, oldBytes, cardOfSetupFile(target));
        else
            removeFileBeneath(target, cardOfSetupFile(target));
        return refuse(reason, flagTarget, why);
    }
    return TRUE;
}
