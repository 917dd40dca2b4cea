#include "platform/AnsiCodec.h"

AnsiCodePage ansiCodePageFor(int countryCode) { return countryCode == 82 ? AnsiCodePage::Cp949 : AnsiCodePage::Cp1252; }
QByteArray toAnsi(const QString& text, int countryCode) { return toAnsi(text, ansiCodePageFor(countryCode)); }
QByteArray toAnsi(const QString& text, AnsiCodePage) { return text.toLatin1(); }
QString fromAnsi(const QByteArray& bytes, int countryCode) { return fromAnsi(bytes, ansiCodePageFor(countryCode)); }
QString fromAnsi(const QByteArray& bytes, AnsiCodePage) { return QString::fromLatin1(bytes); }
QString fromAnsi(const char* data, qsizetype size, int countryCode) { return fromAnsi(QByteArray(data, size), countryCode); }
