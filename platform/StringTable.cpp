#include "platform/StringTable.h"
#include "platform/StateReset.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QFile>
#include <QtCore/QHash>

#include <atomic>
#include <cstring>

namespace {

std::atomic<UiLanguage> g_language{UiLanguage::English};
const StateReset reset([] { g_language = UiLanguage::English; });

// A line's four fields, still escaped: the key and the English, Korean and Japanese texts.
struct RowFields {
    QByteArrayView key;
    QByteArrayView en;
    QByteArrayView ko;
    QByteArrayView ja;
};

bool holdsBackslash(QByteArrayView field)
{
    return std::memchr(field.data(), '\\', size_t(field.size())) != nullptr;
}

// Every backslash starts \n, \t or \\.
bool escapesValid(QByteArrayView field)
{
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != '\\')
            continue;
        if (++i >= field.size() || (field[i] != 'n' && field[i] != 't' && field[i] != '\\'))
            return false;
    }
    return true;
}

// The text of a field whose escapes are valid.
QString unescape(QByteArrayView field)
{
    if (!holdsBackslash(field))
        return QString::fromUtf8(field);
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            out.append(field[i]);
            continue;
        }
        const char escaped = field[++i];
        out.append(escaped == 'n' ? '\n' : escaped == 't' ? '\t' : '\\');
    }
    return QString::fromUtf8(out);
}

// Splits a row's line; why it is refused, or an empty text when fields holds it.
QString splitRow(QByteArrayView line, RowFields& fields)
{
    QByteArrayView parts[4];
    qsizetype count = 0;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] != '\t')
            continue;
        if (count < 4)
            parts[count] = line.sliced(from, i - from);
        ++count;
        from = i + 1;
    }
    if (count != 4)
        return QStringLiteral("%1 fields instead of 4").arg(count);
    if (parts[0].isEmpty())
        return QStringLiteral("empty id");
    if (!escapesValid(parts[1]) || !escapesValid(parts[2]) || !escapesValid(parts[3]))
        return QStringLiteral("bad escape");
    fields = RowFields{parts[0], parts[1], parts[2], parts[3]};
    return {};
}

// Hands every well-formed row of a table to take, in order; the other lines are reported in errors.
template <typename Take>
void scanTable(QByteArrayView data, QStringList* errors, Take take)
{
    const auto fail = [&](int line, const QString& reason) {
        if (errors)
            errors->append(QStringLiteral("line %1: %2").arg(line).arg(reason));
    };
    qsizetype from = 0;
    for (int number = 1;; ++number) {
        const void* newline =
            from < data.size() ? std::memchr(data.data() + from, '\n', size_t(data.size() - from)) : nullptr;
        const qsizetype end = newline ? static_cast<const char*>(newline) - data.data() : data.size();
        const QByteArrayView line = data.sliced(from, end - from);
        if (number == 1) {
            if (line != "id\ten\tko\tja")
                fail(number, QStringLiteral("header is not id, en, ko, ja"));
        } else if (!line.isEmpty()) {
            RowFields fields;
            const QString refused = splitRow(line, fields);
            if (refused.isEmpty())
                take(fields, line);
            else
                fail(number, refused);
        }
        if (!newline)
            break;
        from = end + 1;
    }
}

// A table as read once from its resource: its bytes and the line of each key's row in them. A row's texts
// are decoded when asked for, so the first lookup does not pay for the hundreds the start-up never shows.
struct Table {
    QByteArray data;
    QHash<QByteArray, QByteArrayView> rows;
};

Table loadTable(const char* path)
{
    Table table;
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return table;
    table.data = file.readAll();
    // The keys and lines point into data, which the table keeps unchanged.
    scanTable(table.data, nullptr, [&](const RowFields& fields, QByteArrayView line) {
        table.rows.insert(QByteArray::fromRawData(fields.key.data(), fields.key.size()), line);
    });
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

QString lookup(const Table& table, const QString& key, UiLanguage language)
{
    const auto it = table.rows.constFind(key.toUtf8());
    if (it == table.rows.constEnd())
        return {};
    RowFields fields;
    splitRow(*it, fields);
    const QByteArrayView chosen = language == UiLanguage::Korean     ? fields.ko
                                  : language == UiLanguage::Japanese ? fields.ja
                                                                     : fields.en;
    // A field is empty exactly when its text is.
    for (const QByteArrayView text : {chosen, fields.en, fields.ko, fields.ja}) {
        if (!text.isEmpty())
            return unescape(text);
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
    return playerTable().rows.contains(key.toUtf8());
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
    scanTable(data, errors, [&](const RowFields& fields, QByteArrayView) {
        rows.append(StringRow{QString::fromUtf8(fields.key), unescape(fields.en), unescape(fields.ko),
                              unescape(fields.ja)});
    });
    return rows;
}
