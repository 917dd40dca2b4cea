#include "platform/StringTable.h"

namespace {
UiLanguage g_language = UiLanguage::English;
}

void setUiLanguage(UiLanguage language) { g_language = language; }
UiLanguage uiLanguage() { return g_language; }
UiLanguage uiLanguageFromName(const QString&) { return UiLanguage::English; }
QString loadString(UINT id) { return loadString(QString::number(id)); }
QString loadString(const QString& key) { return loadString(key, g_language); }
QString loadString(const QString&, UiLanguage) { return {}; }
bool hasString(const QString&) { return false; }
QString loadUpdaterString(UINT id) { return loadUpdaterString(id, g_language); }
QString loadUpdaterString(UINT, UiLanguage) { return {}; }
QList<StringRow> parseStringTable(const QByteArray&, QStringList*) { return {}; }
