/*
 * Converts between the 17-byte text fields and QByteArray.
 */
#include "settings/SetupText.h"

#include <algorithm>
#include <cstring>

QByteArray ReadSetupText(const char (&field)[kSetupTextSize])
{
    const char* end = std::find(field, field + kSetupTextSize, '\0');
    return QByteArray(field, int(end - field));
}

void WriteSetupText(char (&field)[kSetupTextSize], const QByteArray& text)
{
    std::memset(field, 0, kSetupTextSize);
    // Capped at 16 so that the zero memset put at byte 16 survives; 20 characters keep only their
    // first 16.
    const int length = std::min<int>(int(text.size()), kSetupTextSize - 1);
    std::memcpy(field, text.constData(), std::size_t(length));
}
