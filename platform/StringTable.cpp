#include "platform/StringTable.h"
#include "platform/StateReset.h"

#include <QtCore/QFile>
#include <QtCore/QHash>

#include <atomic>
#include <utility>

namespace {

std::atomic<UiLanguage> g_language{UiLanguage::English};
const StateReset reset([] { g_language = UiLanguage::English; });

using Table = QHash<QString, StringRow>;

bool unescape(const QByteArray& field, QString& text)
{
    if (!field.contains('\\')) {
        text = QString::fromUtf8(field);
        return true;
    }
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            out.append(field[i]);
            continue;
        }
        if (++i >= field.size())
            return false;
        switch (field[i]) {
            case 'n':
                out.append('\n');
                break;
            case 't':
                out.append('\t');
                break;
            case '\\':
                out.append('\\');
                break;
            default:
                return false;
        }
    }
    text = QString::fromUtf8(out);
    return true;
}

Table loadTable(const char* path)
{
    Table table;
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return table;
    const QList<StringRow> rows = parseStringTable(file.readAll());
    table.reserve(rows.size());
    for (const StringRow& row : rows)
        table.insert(row.key, row);
    return table;
}

const Table& playerTable()
{
    static const Table table = loadTable(kStringTablePath);
    return table;
}

const Table& updaterTable()
{
    static const Table table = loadTable(kUpdaterStringTablePath);
    return table;
}

QString textOf(const StringRow& row, UiLanguage language)
{
    switch (language) {
        case UiLanguage::Korean:
            return row.ko;
        case UiLanguage::Japanese:
            return row.ja;
        case UiLanguage::English:
            break;
    }
    return row.en;
}

QString lookup(const Table& table, const QString& key, UiLanguage language)
{
    const auto it = table.constFind(key);
    if (it == table.constEnd())
        return {};
    for (const QString& text : {textOf(*it, language), it->en, it->ko, it->ja}) {
        if (!text.isEmpty())
            return text;
    }
    return {};
}

}  // namespace

void setUiLanguage(UiLanguage language)
{
    g_language = language;
}

UiLanguage uiLanguage()
{
    return g_language;
}

UiLanguage uiLanguageFromName(const QString& localeName)
{
    const QString language = localeName.left(2).toLower();
    if (language == QLatin1String("ko") && (localeName.size() == 2 || !localeName[2].isLetter()))
        return UiLanguage::Korean;
    if (language == QLatin1String("ja") && (localeName.size() == 2 || !localeName[2].isLetter()))
        return UiLanguage::Japanese;
    return UiLanguage::English;
}

QString loadString(UINT id)
{
    return loadString(QString::number(id));
}

QString loadString(const QString& key)
{
    return loadString(key, g_language);
}

QString loadString(const QString& key, UiLanguage language)
{
    return lookup(playerTable(), key, language);
}

bool hasString(const QString& key)
{
    return playerTable().contains(key);
}

QString loadUpdaterString(UINT id)
{
    return loadUpdaterString(id, g_language);
}

QString loadUpdaterString(UINT id, UiLanguage language)
{
    return loadUpdaterString(QString::number(id), language);
}

QString loadUpdaterString(const QString& key, UiLanguage language)
{
    return lookup(updaterTable(), key, language);
}

QList<StringRow> parseStringTable(const QByteArray& data, QStringList* errors)
{
    QList<StringRow> rows;
    const auto fail = [&](int line, const QString& reason) {
        if (errors)
            errors->append(QStringLiteral("line %1: %2").arg(line).arg(reason));
    };
    const QList<QByteArray> lines = data.split('\n');
    rows.reserve(lines.size());
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QByteArray& line = lines[n];
        const int number = int(n + 1);
        if (n == 0) {
            if (line != "id\ten\tko\tja")
                fail(number, QStringLiteral("header is not id, en, ko, ja"));
            continue;
        }
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 4) {
            fail(number, QStringLiteral("%1 fields instead of 4").arg(fields.size()));
            continue;
        }
        StringRow row;
        row.key = QString::fromUtf8(fields[0]);
        if (row.key.isEmpty()) {
            fail(number, QStringLiteral("empty id"));
            continue;
        }
        if (!unescape(fields[1], row.en) || !unescape(fields[2], row.ko) || !unescape(fields[3], row.ja)) {
            fail(number, QStringLiteral("bad escape"));
            continue;
        }
        rows.append(std::move(row));
    }
    return rows;
}
