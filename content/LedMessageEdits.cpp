/*
 * Applies the LED message table's row rules: which rows are editable, how rows are numbered and
 * named, and how records are opened, removed, stored and moved. Models with defaults keep rows 0
 * and 1 apart: they share one index text, cannot be edited, and no move swaps them. Each edit
 * checks its row against table.Count() and returns false or -1, leaving the table unchanged, when
 * it does not apply.
 */
#include "content/LedMessageEdits.h"

#include "content/LedGlyphSet.h"
#include "platform/AnsiCodec.h"
#include "platform/StringTable.h"

#include <cstring>
#include <utility>

bool LedModelHasDefaults(int modelCode)
{
    return modelCode != LedMessageTable::ModelWithoutDefaults;
}

bool LedRowEditable(int row, int modelCode)
{
    return row >= 0 && (!LedModelHasDefaults(modelCode) || row > 1);
}

QString LedRowIndexText(int row, int modelCode)
{
    if (!LedModelHasDefaults(modelCode))
        return QString::number(row + 1);
    if (row < 2)
        return loadString(QStringLiteral("LedDefaultIndex"));
    // With defaults, row 2 shows as 1, row 3 as 2 and so on.
    return QString::number(row - 1);
}

QString LedRowNameText(const LedMessageRecord& record)
{
    if (LedMessageTable::IsSecurityDefault(record))
        return loadString(QStringLiteral("LedSecurityName"));
    return record.Name();
}

QString LedFitName(const QString& name, int countryCode)
{
    QString fitted = name;
    // Drops characters from the end until the stored form fits NameSize - 1 units. A trailing low
    // surrogate is removed with its partner so a pair is never split.
    while (toStoredText(fitted, countryCode).size() > LedMessageRecord::NameSize - 1)
        fitted.chop(fitted.size() >= 2 && fitted.at(fitted.size() - 1).isLowSurrogate() ? 2 : 1);
    return fitted;
}

bool LedOpenRecord(LedMessageTable& table)
{
    const int count = table.Count();
    if (count >= LedMessageTable::MaxMessages)
        return false;
    table.SetCount(count + 1);
    table.header[1] = 65;
    table.header[2] = 0;
    return true;
}

bool LedDiscardLastRecord(LedMessageTable& table)
{
    const int count = table.Count();
    if (count <= 0)
        return false;
    table.SetCount(count - 1);
    table.records[count - 1].Clear();
    return true;
}

bool LedDeleteRecord(LedMessageTable& table, int row)
{
    const int count = table.Count();
    if (row < 0 || row >= count)
        return false;
    for (int i = row; i + 1 < count; ++i)
        table.records[i] = table.records[i + 1];
    // Every slot from the old last record onward is cleared, so the record that moved up leaves no
    // copy behind.
    for (int i = count - 1; i < LedMessageTable::MaxMessages; ++i)
        table.records[i].Clear();
    table.SetCount(count - 1);
    return true;
}

bool LedStoreRecord(LedMessageTable& table, int row, const QString& name, const QList<int>& codes,
                    const LedGlyphSet& glyphs, int countryCode)
{
    if (row < 0 || row >= table.Count())
        return false;
    LedMessageRecord& record = table.records[row];
    // The default flag survives the store only as 0 or 1.
    const BYTE wasDefault = record.isDefault == 1 ? 1 : 0;
    record.Fill(wasDefault, toStoredText(LedFitName(name, countryCode), countryCode), codes, glyphs);
    return true;
}

int LedMoveRecord(LedMessageTable& table, int row, bool up, int modelCode)
{
    const int count = table.Count();
    // With fewer than four records no move is made.
    if (count < 4 || row < 0 || row >= count)
        return -1;
    const int target = up ? row - 1 : row + 1;
    // With defaults, rows 2 and below cannot move up, so rows 0 and 1 stay in place; without
    // defaults only row 0 is refused.
    if (up && row <= (LedModelHasDefaults(modelCode) ? 2 : 0))
        return -1;
    // Moving down is refused for rows 0 and 1 in every model, for the last record and for the
    // table's last slot.
    if (!up && (row <= 1 || row >= LedMessageTable::MaxMessages - 1 || row == count - 1))
        return -1;
    std::swap(table.records[row], table.records[target]);
    return target;
}
