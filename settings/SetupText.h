#pragma once
// The 17-byte text fields of the settings records: at most 16 characters of device code-page text, a
// NUL, and zeros up to the end of the field.

#include <QtCore/QByteArray>

inline constexpr int kSetupTextSize = 17;

// The characters up to the first NUL, or all 17 when the field holds none.
QByteArray ReadSetupText(const char (&field)[kSetupTextSize]);

// Zero-fills the field and copies at most 16 characters, so that a NUL always follows them.
void WriteSetupText(char (&field)[kSetupTextSize], const QByteArray& text);
