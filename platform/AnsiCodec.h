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

// Device texts that the device or a Korean system wrote in the Korean code page whatever the country
// of the system reading them (the LED editor's default message name, names typed on a Korean
// system): bytes of code page 949 Hangul syllables read as Korean on every system. Bytes that are
// not wholly such pairs and plain characters, or any bytes on a Korean system, keep the country's
// code page.
AnsiCodePage storedTextCodePage(const QByteArray& bytes, int countryCode);
QString fromStoredText(const QByteArray& bytes, int countryCode);
// The bytes that hold a text typed for such a field: the country's code page when it holds every
// character, else the Korean one when that does (Korean typed on a system of another country), else
// the country's with '?' for what it lacks. fromStoredText gives the same text back.
QByteArray toStoredText(const QString& text, int countryCode);
