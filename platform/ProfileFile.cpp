#include "platform/ProfileFile.h"

#include "platform/AnsiCodec.h"
#include "platform/AtomicFile.h"

#include <QtCore/QFile>
#include <QtCore/QStringConverter>
#include <QtCore/QStringList>

#include <optional>

namespace {

enum class TextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

struct ProfileText {
    TextEncoding encoding = TextEncoding::Ansi;
    QStringList lines;
};

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
}

QString trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin).toString();
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString decode(const QByteArray& bytes, TextEncoding& encoding, int countryCode)
{
    const auto startsWith = [&](std::initializer_list<unsigned char> bom) {
        if (bytes.size() < qsizetype(bom.size()))
            return false;
        qsizetype i = 0;
        for (unsigned char b : bom)
            if (static_cast<unsigned char>(bytes[i++]) != b)
                return false;
        return true;
    };
    std::optional<QStringConverter::Encoding> unicode;
    qsizetype bomSize = 0;
    if (startsWith({0xFF, 0xFE})) {
        encoding = TextEncoding::Utf16LE;
        unicode = QStringConverter::Utf16LE;
        bomSize = 2;
    } else if (startsWith({0xFE, 0xFF})) {
        encoding = TextEncoding::Utf16BE;
        unicode = QStringConverter::Utf16BE;
        bomSize = 2;
    } else if (startsWith({0xEF, 0xBB, 0xBF})) {
        encoding = TextEncoding::Utf8;
        unicode = QStringConverter::Utf8;
        bomSize = 3;
    } else {
        encoding = TextEncoding::Ansi;
        return fromAnsi(bytes, countryCode);
    }
    QStringDecoder decoder(*unicode, QStringDecoder::Flag::Stateless);
    return decoder.decode(QByteArrayView(bytes).sliced(bomSize));
}

QByteArray encode(const QString& text, TextEncoding encoding, int countryCode)
{
    const auto withBom = [&](QStringConverter::Encoding e) {
        QStringEncoder encoder(e, QStringEncoder::Flag::WriteBom);
        return QByteArray(encoder.encode(text));
    };
    switch (encoding) {
        case TextEncoding::Utf8:
            return withBom(QStringConverter::Utf8);
        case TextEncoding::Utf16LE:
            return withBom(QStringConverter::Utf16LE);
        case TextEncoding::Utf16BE:
            return withBom(QStringConverter::Utf16BE);
        case TextEncoding::Ansi:
            break;
    }
    return toAnsi(text, countryCode);
}

// A missing file reads as empty text; only a file that exists and cannot be read is an error.
bool loadProfile(const QString& fileName, int countryCode, ProfileText& profile)
{
    QFile file(fileName);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = decode(file.readAll(), profile.encoding, countryCode);
    profile.lines = text.split(u'\n');
    if (!profile.lines.isEmpty() && profile.lines.last().isEmpty())
        profile.lines.removeLast();
    for (QString& line : profile.lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    return true;
}

// The section name of a "[name]" line; nullopt for any other line.
std::optional<QString> sectionName(const QString& line)
{
    const QString text = trimmed(line);
    if (!text.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = text.lastIndexOf(u']');
    if (close < 1)
        return std::nullopt;
    return trimmed(QStringView(text).mid(1, close - 1));
}

struct KeyLine {
    QString key;
    std::optional<QString> value;  // nullopt for a line without '='
};

KeyLine keyLine(const QString& line)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return {trimmed(line), std::nullopt};
    return {trimmed(QStringView(line).left(eq)), trimmed(QStringView(line).mid(eq + 1))};
}

// Lines [first, last) of the first section named so; first is the header line. nullopt when missing.
std::optional<std::pair<qsizetype, qsizetype>> findSection(const ProfileText& profile, const QString& section)
{
    for (qsizetype i = 0; i < profile.lines.size(); ++i) {
        const auto name = sectionName(profile.lines[i]);
        if (!name || !sameName(*name, section))
            continue;
        qsizetype end = i + 1;
        while (end < profile.lines.size() && !sectionName(profile.lines[end]))
            ++end;
        return std::make_pair(i, end);
    }
    return std::nullopt;
}

std::optional<qsizetype> findKey(const ProfileText& profile, std::pair<qsizetype, qsizetype> range,
                                 const QString& key)
{
    for (qsizetype i = range.first + 1; i < range.second; ++i) {
        const QString text = trimmed(profile.lines[i]);
        if (text.isEmpty())
            continue;
        if (sameName(keyLine(text).key, key))
            return i;
    }
    return std::nullopt;
}

QString unquoted(const QString& value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

}  // namespace

DWORD GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                              QString& value, DWORD size, const QString& fileName, int countryCode)
{
    QString result = defaultValue;
    while (!result.isEmpty() && result.back() == u' ')
        result.chop(1);

    ProfileText profile;
    if (loadProfile(fileName, countryCode, profile)) {
        if (const auto range = findSection(profile, section)) {
            if (const auto line = findKey(profile, *range, key)) {
                const KeyLine entry = keyLine(profile.lines[*line]);
                if (entry.value)
                    result = unquoted(*entry.value);
            }
        }
    }
    if (size == 0) {
        value.clear();
        return 0;
    }
    if (DWORD(result.size()) > size - 1)
        result.truncate(size - 1);
    value = result;
    return DWORD(value.size());
}

int GetPrivateProfileInt(const QString& section, const QString& key, int defaultValue,
                         const QString& fileName, int countryCode)
{
    QString text;
    if (GetPrivateProfileString(section, key, QString(), text, 64, fileName, countryCode) == 0)
        return defaultValue;

    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    int base = 10;
    if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    quint32 number = 0;
    for (; i < text.size(); ++i) {
        const int digit = digitValue(text[i]);
        if (digit < 0 || digit >= base)
            break;
        // Too many digits wrap around in 32 bits; the number never sticks at its largest value.
        number = number * quint32(base) + quint32(digit);
    }
    return int(negative ? 0u - number : number);
}

BOOL WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& fileName, int countryCode)
{
    ProfileText profile;
    if (!loadProfile(fileName, countryCode, profile))
        return FALSE;

    const auto range = findSection(profile, section);
    if (key.isNull()) {
        if (!range)
            return TRUE;
        profile.lines.remove(range->first, range->second - range->first);
    } else if (!range) {
        if (value.isNull())
            return TRUE;
        if (!profile.lines.isEmpty() && !trimmed(profile.lines.last()).isEmpty())
            profile.lines.append(QString());
        profile.lines.append(u'[' + section + u']');
        profile.lines.append(key + u'=' + value);
    } else if (const auto line = findKey(profile, *range, key)) {
        if (value.isNull())
            profile.lines.remove(*line);
        else
            profile.lines[*line] = keyLine(trimmed(profile.lines[*line])).key + u'=' + value;
    } else {
        if (value.isNull())
            return TRUE;
        // After the section's last non-blank line, so that a blank line before the next section stays.
        qsizetype at = range->second;
        while (at > range->first + 1 && trimmed(profile.lines[at - 1]).isEmpty())
            --at;
        profile.lines.insert(at, key + u'=' + value);
    }

    QString text;
    for (const QString& line : std::as_const(profile.lines))
        text += line + QStringLiteral("\r\n");
    return writeFileAtomically(fileName, encode(text, profile.encoding, countryCode)) ? TRUE : FALSE;
}
