#pragma once
// led.ksv in memory: a 4-byte header and room for 20 records, the file's image while the LED
// message editor runs. The file holds 3 + 155 x count bytes: the last record's spare byte is left
// out, and the reader starts from a zeroed table, so it reads back as 0.

#include "common/ModelTable.h"
#include "content/LedMessageRecord.h"
#include "platform/WinTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

class LedGlyphSet;

struct LedMessageTable {
    static constexpr int MaxMessages = 20;
    static constexpr int HeaderSize = 4;
    static constexpr int Size = HeaderSize + MaxMessages * LedMessageRecord::Size;
    static constexpr const char* FileName = "led.ksv";
    // The model whose messages are all the user's: it gets no default messages.
    static constexpr int ModelWithoutDefaults = MODEL_5100FHD;
    // What LoadMessageFile asks of the editor: go on, or end the dialog with 2.
    static constexpr int LoadOk = 0;
    static constexpr int LoadEndDialog = 2;

    BYTE header[HeaderSize];
    LedMessageRecord records[MaxMessages];

    // The message count of byte 0, bounded to the 20 records.
    int Count() const;
    void SetCount(int count);
    void Clear();

    // Header 2, 65, 0, 1 and the two default messages, filled from the glyphs.
    void CreateDefaults(const LedGlyphSet& glyphs);
    // Whether a record is the first default message as CreateDefaults writes it.
    static bool IsSecurityDefault(const LedMessageRecord& record);

    // The bytes a write puts in the file, for the current count.
    QByteArray FileBytes() const;

    // The editor's start-up: setupFolder (the card's Setup folder) becomes the path of led.ksv in
    // it, matched in any case; the file is read into the zeroed table. A missing or unreadable file
    // gives LoadEndDialog. A file without messages gets the defaults written, except for the model
    // without defaults (g_ModelCode); when that write fails, errorText is the text to show and the
    // result is LoadEndDialog. createdDefaults tells whether the defaults were written.
    int LoadMessageFile(QString& setupFolder, const LedGlyphSet& glyphs, QString* errorText,
                        bool* createdDefaults = nullptr);

    // Writes the table to path, after building the defaults when asked. A last message without
    // columns is dropped first. The file is replaced only once the new one is complete. Returns 1
    // when written, 0 with errorText (at most 500 characters) when not.
    int SaveMessageFile(const QString& path, BOOL createDefaults, const LedGlyphSet& glyphs,
                        QString* errorText);
};
static_assert(sizeof(LedMessageTable) == LedMessageTable::Size);
