/*
 * Reads and writes the fields of one stored LED message. The two little-endian counts are bounded
 * when read. The name is cut at its first zero byte and decoded. A record is rebuilt from a name
 * and a line of glyph codes, with its columns copied from each glyph's bytes.
 */
#include "content/LedMessageRecord.h"

#include "common/ProgramState.h"
#include "content/LedGlyphSet.h"
#include "platform/AnsiCodec.h"

#include <algorithm>
#include <cstring>

int LedMessageRecord::GlyphCount() const
{
    return std::min(StoredGlyphCount(), MaxGlyphCodes);
}

int LedMessageRecord::ColumnCount() const
{
    return std::min(StoredColumnCount(), MaxColumns);
}

void LedMessageRecord::SetGlyphCount(int count)
{
    // Low byte first: 300 is stored as 0x2C, 0x01.
    glyphCountBytes[0] = BYTE(count & 0xFF);
    glyphCountBytes[1] = BYTE((count >> 8) & 0xFF);
}

void LedMessageRecord::SetColumnCount(int count)
{
    columnCountBytes[0] = BYTE(count & 0xFF);
    columnCountBytes[1] = BYTE((count >> 8) & 0xFF);
}

QByteArray LedMessageRecord::NameBytes() const
{
    const auto* begin = reinterpret_cast<const char*>(name);
    const auto* zero = static_cast<const char*>(std::memchr(begin, 0, NameSize));
    return QByteArray(begin, zero ? zero - begin : NameSize);
}

QString LedMessageRecord::Name() const
{
    return fromStoredText(NameBytes(), g_CountryCode);
}

void LedMessageRecord::Clear()
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

void LedMessageRecord::Fill(BYTE isDefaultValue, const QByteArray& nameBytes, const QList<int>& codes,
                            const LedGlyphSet& glyphs)
{
    Clear();
    isDefault = isDefaultValue;
    // Clear left every name byte zero, so copying at most 19 bytes keeps a zero in the field's
    // last byte.
    std::memcpy(name, nameBytes.constData(), size_t(std::min<qsizetype>(nameBytes.size(), NameSize - 1)));

    const int codeCount = int(std::min<qsizetype>(codes.size(), MaxGlyphCodes));
    for (int i = 0; i < codeCount; ++i)
        glyphCodes[i] = BYTE(codes[i]);
    SetGlyphCount(codeCount);

    int columnCount = 0;
    for (int i = 0; i < codeCount && columnCount < MaxColumns; ++i) {
        // A code without a glyph keeps its place in glyphCodes but adds no columns. The last glyph
        // may be cut: at 60 columns a 6-byte glyph gives only 4, and the loop then stops at 64.
        const FileBlock* glyph = glyphs.Glyph(codes[i]);
        if (!glyph)
            continue;
        const int take = std::min(glyph->size, MaxColumns - columnCount);
        std::memcpy(columns + columnCount, glyph->data.get(), size_t(take));
        columnCount += take;
    }
    SetColumnCount(columnCount);
}
