#pragma once
// The LED editor's changes to the message table, row i being record i: the row texts, which rows
// the user may change, a new row opened and discarded, a row stored, deleted or moved. Refused
// requests change nothing and say so.

#include "content/LedMessageTable.h"

#include <QtCore/QList>
#include <QtCore/QString>

class LedGlyphSet;

// Every model but this one keeps two default messages in rows 0 and 1.
bool LedModelHasDefaults(int modelCode);
// Rows 0 and 1 are the defaults, except for the model without them; no row (-1) is a default row.
bool LedRowEditable(int row, int modelCode);
// Column 0: 1-based for the model without defaults; "Default" in the UI language for the two
// defaults and the user's messages numbered from 1 after them otherwise.
QString LedRowIndexText(int row, int modelCode);
// Column 1: the record's name as the text it is; the first default message, as the editor wrote it,
// by its name in the UI language, on the first opening and every later one alike.
QString LedRowNameText(const LedMessageRecord& record);

// The name cut, one character at a time from its end, until its device bytes (toStoredText) fit
// the 19 of the name field.
QString LedFitName(const QString& name, int countryCode);

// One more message (the new, empty row at the end). False when all 20 are in use.
bool LedOpenRecord(LedMessageTable& table);
// Drops the last message. False when there is none.
bool LedDiscardLastRecord(LedMessageTable& table);
// Removes message row, moving the later ones up. False when row is not a message.
bool LedDeleteRecord(LedMessageTable& table, int row);
// Stores the name and the line into message row, keeping whether it is a default. False when row
// is not a message.
bool LedStoreRecord(LedMessageTable& table, int row, const QString& name, const QList<int>& codes,
                    const LedGlyphSet& glyphs, int countryCode);
// Swaps message row with the one above (up) or below; returns the row it moved to, or -1 when the
// move is not allowed: fewer than 4 messages, the first user message up, a default row or the
// last message (or row 19) down.
int LedMoveRecord(LedMessageTable& table, int row, bool up, int modelCode);
