#pragma once
// One message of led.ksv, 155 bytes as stored: the device's LED line of 64 x 5 dots with its name.

#include "platform/WinTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

class LedGlyphSet;

struct LedMessageRecord {
    static constexpr int Size = 155;
    static constexpr int NameSize = 20;
    static constexpr int MaxGlyphCodes = 65;
    static constexpr int MaxColumns = 64;

    BYTE isDefault;
    BYTE name[NameSize];
    BYTE glyphCountBytes[2];  // u16 little-endian
    BYTE glyphCodes[MaxGlyphCodes];
    BYTE columnCountBytes[2];  // u16 little-endian
    BYTE columns[MaxColumns];
    BYTE spare;

    // The counts as stored, and bounded to their fields: a damaged file may hold any number.
    int StoredGlyphCount() const { return glyphCountBytes[0] | (glyphCountBytes[1] << 8); }
    int StoredColumnCount() const { return columnCountBytes[0] | (columnCountBytes[1] << 8); }
    int GlyphCount() const;
    int ColumnCount() const;
    void SetGlyphCount(int count);
    void SetColumnCount(int count);

    // The name's bytes before the first zero, at most the 20 of the field.
    QByteArray NameBytes() const;
    // Those bytes read as the text they are: in the device files' code page of this system
    // (g_CountryCode), or as Korean where the device or a Korean system stored Korean.
    QString Name() const;

    void Clear();

    // Zeroes the record and fills it from a name (ANSI bytes) and a line of glyph codes: the codes
    // one byte each, the columns the glyphs' bytes one after another. Whatever does not fit its
    // field is left out: at most 19 name bytes (the zero after them stays), 65 codes, 64 columns.
    void Fill(BYTE isDefaultValue, const QByteArray& nameBytes, const QList<int>& codes,
              const LedGlyphSet& glyphs);
};
static_assert(sizeof(LedMessageRecord) == LedMessageRecord::Size);
