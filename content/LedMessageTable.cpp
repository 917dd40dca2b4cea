/*
 * Loads, defaults and saves the LED message file as the table's raw image. Reading copies the
 * file's bytes over a zeroed table, and writing takes the table's first bytes for the current
 * count. Count() and SetCount() keep header byte 0 within the 20 records. When an existing file
 * holds no messages, LoadMessageFile writes the two default messages through SaveMessageFile.
 */
#include "content/LedMessageTable.h"

#include "common/ProgramState.h"
#include "content/LedGlyphSet.h"
#include "content/ReplaceFile.h"
#include "platform/AtomicFile.h"
#include "platform/CardPaths.h"
#include "platform/PathResolver.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <cstring>

namespace {

// "Security LED " and the code-page-949 bytes of the Korean word, stored as they are on any system.
const char kSecurityName[] = "Security LED \xBC\xB3\xC1\xA4";
const QList<int> kSecurityCodes = {28, 36, 14, 36, 12, 36, 30, 36, 27, 36, 18, 36, 29, 36, 34, 36};
const char kBrandName[] = "ORVIA BLACK";
const QList<int> kBrandCodes = {85, 36, 80, 36, 83, 36, 77, 36, 84, 36, 84, 36, 85, 36};

constexpr int kMaxErrorText = 500;

}  // namespace

int LedMessageTable::Count() const
{
    return std::min<int>(header[0], MaxMessages);
}

void LedMessageTable::SetCount(int count)
{
    header[0] = BYTE(std::clamp(count, 0, MaxMessages));
}

void LedMessageTable::Clear()
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

void LedMessageTable::CreateDefaults(const LedGlyphSet& glyphs)
{
    header[0] = 2;
    header[1] = 65;
    header[2] = 0;
    header[3] = 1;
    // Both defaults carry isDefault 1, which IsSecurityDefault checks along with the exact name
    // bytes.
    records[0].Fill(1, QByteArray(kSecurityName), kSecurityCodes, glyphs);
    records[1].Fill(1, QByteArray(kBrandName), kBrandCodes, glyphs);
}

bool LedMessageTable::IsSecurityDefault(const LedMessageRecord& record)
{
    return record.isDefault == 1 && record.NameBytes() == QByteArray(kSecurityName);
}

QByteArray LedMessageTable::FileBytes() const
{
    // The header and the records follow one another in the struct, so 2 messages give 3 + 310 =
    // 313 bytes.
    return QByteArray(reinterpret_cast<const char*>(this), 3 + LedMessageRecord::Size * Count());
}

int LedMessageTable::LoadMessageFile(QString& setupFolder, const LedGlyphSet& glyphs, QString* errorText,
                                     bool* createdDefaults)
{
    if (createdDefaults)
        *createdDefaults = false;
    const QString wanted = joinCardPath(setupFolder, QLatin1String(FileName));
    const QString existing = resolveExistingPath(wanted);
    // From here setupFolder names the file itself, found or not, and the default write below uses
    // that path.
    setupFolder = existing.isEmpty() ? resolveCardPath(wanted) : existing;
    Clear();

    if (existing.isEmpty() || !QFileInfo(existing).isFile())
        return LoadEndDialog;
    QFile file(existing);
    if (!file.open(QIODevice::ReadOnly))
        return LoadEndDialog;
    // A file shorter than the table fills only its start, and the rest stays as Clear left it.
    // Only a read error counts as failure.
    if (file.read(reinterpret_cast<char*>(this), Size) < 0) {
        Clear();
        return LoadEndDialog;
    }
    file.close();
    // A stored count above 20 is cut to 20 here.
    SetCount(header[0]);

    // Defaults are written only for a file that exists and holds no messages, since a missing file
    // already ended the dialog above.
    if (Count() != 0 || g_ModelCode == ModelWithoutDefaults)
        return LoadOk;
    if (!SaveMessageFile(setupFolder, TRUE, glyphs, errorText))
        return LoadEndDialog;
    if (createdDefaults)
        *createdDefaults = true;
    return LoadOk;
}

int LedMessageTable::SaveMessageFile(const QString& path, BOOL createDefaults, const LedGlyphSet& glyphs,
                                     QString* errorText)
{
    if (createDefaults)
        CreateDefaults(glyphs);
    SetCount(Count());
    // A row opened but left without columns is dropped, but only when it is the last one.
    if (Count() > 0 && records[Count() - 1].StoredColumnCount() == 0)
        SetCount(Count() - 1);

    QString reason;
    // The file's "Setup" folder stays on its card: one that is a link leading away is refused.
    if (!WriteFileReplacing(path, FileBytes(), &reason, cardOfSetupFile(path))) {
        if (errorText)
            *errorText = reason.left(kMaxErrorText);
        return 0;
    }
    return 1;
}
