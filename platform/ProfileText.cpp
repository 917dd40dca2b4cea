/*
 * Turns an INI file's bytes into lines and answers lookups on them by the profile rules. load
 * picks the encoding from a byte-order mark, decodes, and splits the text into lines without CR.
 * value, string and integer find a section through a lazily built index of section headers, then
 * walk only that section's lines for the key. findSection and findKey walk all lines for a caller
 * that edits, and editLines drops the index so that the next lookup builds it again. The read hook
 * is process-wide state shared by every ProfileText.
 */
#include "platform/ProfileText.h"

#include "platform/AnsiCodec.h"
#include "platform/StateReset.h"

#include <QtCore/QFile>
#include <QtCore/QStringConverter>

namespace {

ProfileText::ReadHook& readHook()
{
    // A function-local static, so one hook serves all objects and exists from its first use.
    static ProfileText::ReadHook hook;
    return hook;
}

// Gives StateReset a callback that empties the hook.
const StateReset resetHook([] { readHook() = {}; });

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString decode(const QByteArray& bytes, ProfileText::Encoding& encoding, int countryCode)
{
    // Compares the leading bytes with the mark; input shorter than the mark never matches.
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
        encoding = ProfileText::Encoding::Utf16LE;
        unicode = QStringConverter::Utf16LE;
        bomSize = 2;
    } else if (startsWith({0xFE, 0xFF})) {
        encoding = ProfileText::Encoding::Utf16BE;
        unicode = QStringConverter::Utf16BE;
        bomSize = 2;
    } else if (startsWith({0xEF, 0xBB, 0xBF})) {
        encoding = ProfileText::Encoding::Utf8;
        unicode = QStringConverter::Utf8;
        bomSize = 3;
    } else {
        encoding = ProfileText::Encoding::Ansi;
        // Without a mark, an empty file included, the text is taken as the country code's ANSI
        // code page.
        return fromAnsi(bytes, countryCode);
    }
    QStringDecoder decoder(*unicode, QStringDecoder::Flag::Stateless);
    // The mark's bytes are cut off before decoding, so the first line starts with the file's first
    // character.
    return decoder.decode(QByteArrayView(bytes).sliced(bomSize));
}

// The section name of a "[name]" line; nullopt for any other line.
std::optional<QString> sectionName(const QString& line)
{
    const QString text = ProfileText::trimmed(line);
    if (!text.startsWith(u'['))
        return std::nullopt;
    // The last ']' closes the name, so "[main] ; note" gives "main" and "[a]b]" gives "a]b". "[]"
    // gives an empty name.
    const qsizetype close = text.lastIndexOf(u']');
    if (close < 1)
        return std::nullopt;
    return ProfileText::trimmed(QStringView(text).mid(1, close - 1));
}

struct KeyLine {
    QString key;
    std::optional<QString> value;  // nullopt for a line without '='
};

KeyLine keyLine(const QString& line)
{
    // The first '=' splits the line, so "a=b=c" has key "a" and value "b=c".
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return {ProfileText::trimmed(line), std::nullopt};
    return {ProfileText::trimmed(QStringView(line).left(eq)),
            ProfileText::trimmed(QStringView(line).mid(eq + 1))};
}

QString unquoted(const QString& value)
{
    // Only a matching pair is removed: "'x'" gives x, while "'x\"" and a lone quote stay as they
    // are.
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

QString ProfileText::trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // For example, " \tab \r" gives "ab". A string of blanks only gives an empty string.
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin).toString();
}

QString ProfileText::keyOf(const QString& line)
{
    return keyLine(trimmed(line)).key;
}

ProfileText::ReadHook ProfileText::setReadHook(ReadHook hook)
{
    // The new hook takes its place and the old one is handed back, so a caller can restore it
    // later.
    std::swap(hook, readHook());
    return hook;
}

bool ProfileText::load(const QString& fileName, int countryCode)
{
    // All state is cleared first, so a failed or missing read leaves empty ANSI text with no stale
    // index.
    m_encoding = Encoding::Ansi;
    m_lines.clear();
    m_headers.reset();
    m_firstByName.clear();
    QFile file(fileName);
    // The hook is not called for a missing file, since nothing is read from disk.
    if (!file.exists())
        return true;
    if (readHook())
        readHook()(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = decode(file.readAll(), m_encoding, countryCode);
    // Splitting at '\n' and chopping '\r' reads both LF and CRLF files. The empty piece after a
    // final newline is dropped, so "a\r\nb\r\n" gives two lines.
    m_lines = text.split(u'\n');
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
    for (QString& line : m_lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    return true;
}

QStringList& ProfileText::editLines()
{
    // The caller may insert or remove lines, which would shift the header positions the index
    // holds.
    m_headers.reset();
    m_firstByName.clear();
    return m_lines;
}

QByteArray ProfileText::encode(const QString& text, int countryCode) const
{
    const auto withBom = [&](QStringConverter::Encoding e) {
        // The mark is written first so that decode recognises the encoding when the file is read
        // back.
        QStringEncoder encoder(e, QStringEncoder::Flag::WriteBom);
        return QByteArray(encoder.encode(text));
    };
    switch (m_encoding) {
        case Encoding::Utf8:
            return withBom(QStringConverter::Utf8);
        case Encoding::Utf16LE:
            return withBom(QStringConverter::Utf16LE);
        case Encoding::Utf16BE:
            return withBom(QStringConverter::Utf16BE);
        case Encoding::Ansi:
            break;
    }
    return toAnsi(text, countryCode);
}

std::optional<ProfileText::Section> ProfileText::findSection(const QString& section) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const auto name = sectionName(m_lines[i]);
        // The first section with a matching name is returned; later ones of that name are never
        // reached.
        if (!name || !sameName(*name, section))
            continue;
        qsizetype end = i + 1;
        // The section ends at the next header or at the end of the text.
        while (end < m_lines.size() && !sectionName(m_lines[end]))
            ++end;
        return Section{i, end};
    }
    return std::nullopt;
}

std::optional<qsizetype> ProfileText::findKey(Section section, const QString& key) const
{
    for (qsizetype i = section.header + 1; i < section.end; ++i) {
        const QString text = trimmed(m_lines[i]);
        // Blank lines are skipped. A line without '=' counts by its whole trimmed text as a key
        // name, so value() then finds it and reports no value.
        if (text.isEmpty())
            continue;
        if (sameName(keyLine(text).key, key))
            return i;
    }
    return std::nullopt;
}

// Case-insensitive comparison of names folds each character on its own, as toCaseFolded() does, so
// names that compare equal have the same folded text and the index finds what the walk would.
void ProfileText::buildIndex() const
{
    // emplace marks the index as built even when the text has no sections, so value() does not
    // rebuild it on every call.
    m_headers.emplace();
    m_firstByName.clear();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const auto name = sectionName(m_lines[i]);
        if (!name)
            continue;
        // The first section of a name counts.
        const QString folded = name->toCaseFolded();
        if (!m_firstByName.contains(folded))
            m_firstByName.insert(folded, m_headers->size());
        m_headers->append(i);
    }
}

std::optional<QString> ProfileText::value(const QString& section, const QString& key) const
{
    if (!m_headers)
        buildIndex();
    const auto found = m_firstByName.constFind(section.toCaseFolded());
    if (found == m_firstByName.constEnd())
        return std::nullopt;
    const qsizetype at = *found;
    const qsizetype header = (*m_headers)[at];
    const qsizetype end = at + 1 < m_headers->size() ? (*m_headers)[at + 1] : m_lines.size();
    const auto line = findKey(Section{header, end}, key);
    if (!line)
        return std::nullopt;
    // The line is trimmed before splitting, so the quotes that unquoted checks are the value's
    // outermost characters.
    const KeyLine entry = keyLine(trimmed(m_lines[*line]));
    if (!entry.value)
        return std::nullopt;
    return unquoted(*entry.value);
}

DWORD ProfileText::string(const QString& section, const QString& key, const QString& defaultValue,
                          QString& value, DWORD size) const
{
    QString result = defaultValue;
    // Only spaces are dropped from the default, not tabs. For example, "abc  " becomes "abc".
    while (!result.isEmpty() && result.back() == u' ')
        result.chop(1);
    if (const auto found = this->value(section, key))
        result = *found;
    if (size == 0) {
        value.clear();
        return 0;
    }
    // For example, size 4 and "hello" give "hel" and return 3.
    if (DWORD(result.size()) > size - 1)
        result.truncate(size - 1);
    value = result;
    return DWORD(value.size());
}

int ProfileText::integer(const QString& section, const QString& key, int defaultValue) const
{
    QString text;
    // At most 63 characters are parsed. A missing or empty value gives the default. A value of
    // blanks only has a nonzero length, so it parses to 0.
    if (string(section, key, QString(), text, 64) == 0)
        return defaultValue;

    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    int base = 10;
    // "0x" alone switches to base 16 with no digits after it, giving 0. In base 10, a hexadecimal
    // letter ends the number: "12ab" gives 12.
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
    // The negation is done in unsigned arithmetic. For example, "-5" gives 0u - 5, which converts
    // back to -5.
    return int(negative ? 0u - number : number);
}
