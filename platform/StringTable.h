#pragma once
// The program's texts by string id, in Korean, English and Japanese (resources/strings.tsv, compiled in).
// A lookup gives the text of the UI language, else the English one, else the first language that holds
// the id, else an empty text. Keys are string ids ("110") or, for texts that have no id, names.

#include "platform/WinTypes.h"

#include <QtCore/QString>

enum class UiLanguage { English, Korean, Japanese };

// The language the string tables are read in; English until the start-up chooses one.
void setUiLanguage(UiLanguage language);
UiLanguage uiLanguage();
// ko -> Korean, ja -> Japanese, anything else English ("ko_KR", "ja-JP", "de" ...).
UiLanguage uiLanguageFromName(const QString& localeName);

// The player's table.
QString loadString(UINT id);
QString loadString(const QString& key);
QString loadString(const QString& key, UiLanguage language);
bool hasString(const QString& key);
// The update program's own table (resources/updater_strings.tsv).
QString loadUpdaterString(UINT id);
QString loadUpdaterString(UINT id, UiLanguage language);
QString loadUpdaterString(const QString& key, UiLanguage language);

// Resource paths of the two tables.
inline constexpr const char* kStringTablePath = ":/strings/strings.tsv";
inline constexpr const char* kUpdaterStringTablePath = ":/strings/updater_strings.tsv";

// One row of a table file: the key and its texts by language, unescaped.
struct StringRow {
    QString key;
    QString en;
    QString ko;
    QString ja;
};
// Parses a table (header line first; \n, \t and \\ escaped; trailing blanks kept). Malformed lines are
// reported in errors (line number and reason) and skipped.
QList<StringRow> parseStringTable(const QByteArray& data, QStringList* errors = nullptr);
