#pragma once
// The 8-bit code page of the device's files and of INI text: CP949 for Korea (country code 82),
// Windows-1252 for everything else. Callers pass g_CountryCode. Characters that the code page cannot
// hold become '?', and so do byte sequences that do not decode.

#include <QtCore/QByteArray>
#include <QtCore/QString>

enum class AnsiCodePage { Cp949, Cp1252 };

AnsiCodePage ansiCodePageFor(int countryCode);

QByteArray toAnsi(const QString& text, int countryCode);
QByteArray toAnsi(const QString& text, AnsiCodePage codePage);

// Decodes the bytes before the first NUL (fixed-width fields of the device files end there).
QString fromAnsi(const QByteArray& bytes, int countryCode);
QString fromAnsi(const QByteArray& bytes, AnsiCodePage codePage);
QString fromAnsi(const char* data, qsizetype size, int countryCode);
