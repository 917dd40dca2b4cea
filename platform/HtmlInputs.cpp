/*
 * Scans HTML as flat text without building a tree. parseTextInputs jumps from one '<' to the next,
 * passes over comments and the contents of script and style elements, and hands each <input> tag
 * to readAttributes. readAttributes collects lowercased attribute names with values decoded by
 * decodeHtmlEntities, and isTextType then decides whether the input is kept. Malformed markup
 * never stops the scan: an unclosed quote, comment, script or style runs to the end of the text.
 */
#include "platform/HtmlInputs.h"

#include <QtCore/QHash>

namespace {

// HTML's own whitespace only; a no-break space belongs to the name or value around it.
bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool isTextType(const QString& type)
{
    // A type is text unless it is listed here after trimming and lowercasing: "TEXT", "", a
    // missing type and an unknown "foo" are all text.
    static const QStringList otherTypes = {
        "hidden", "search",         "tel",    "url",   "email", "password", "date",  "month", "week",
        "time",   "datetime-local", "number", "range", "color", "checkbox", "radio", "file",  "submit",
        "image",  "reset",          "button"};
    const QString t = type.trimmed().toLower();
    return !otherTypes.contains(t);
}

// Whether html at pos starts with a tag of this name ("<input", "</script"), any case.
bool tagAt(const QString& html, qsizetype pos, QStringView name)
{
    if (pos + name.size() > html.size())
        return false;
    if (QStringView(html).mid(pos, name.size()).compare(name, Qt::CaseInsensitive) != 0)
        return false;
    const qsizetype after = pos + name.size();
    // The name must end here, so "<inputs" is no input, while "<input>", "<input/" and a tag cut
    // off at the text's end all match.
    return after == html.size() || isSpace(html[after]) || html[after] == u'>' || html[after] == u'/';
}

// Reads the attributes of a tag from pos up to its '>'; returns the position after the tag.
qsizetype readAttributes(const QString& html, qsizetype pos, QHash<QString, QString>& attributes)
{
    const qsizetype n = html.size();
    while (pos < n) {
        while (pos < n && (isSpace(html[pos]) || html[pos] == u'/'))
            ++pos;
        if (pos >= n)
            break;
        if (html[pos] == u'>')
            return pos + 1;
        const qsizetype nameStart = pos;
        while (pos < n && !isSpace(html[pos]) && html[pos] != u'=' && html[pos] != u'>' && html[pos] != u'/')
            ++pos;
        const QString name = html.mid(nameStart, pos - nameStart).toLower();
        // look peeks past spaces for '=', so a bare attribute such as "disabled" leaves pos on the
        // next name and gets an empty value.
        qsizetype look = pos;
        while (look < n && isSpace(html[look]))
            ++look;
        QString value;
        if (look < n && html[look] == u'=') {
            pos = look + 1;
            while (pos < n && isSpace(html[pos]))
                ++pos;
            if (pos < n && (html[pos] == u'"' || html[pos] == u'\'')) {
                const QChar quote = html[pos];
                const qsizetype end = html.indexOf(quote, pos + 1);
                // An unclosed quote makes the rest of the text the value and ends the tag.
                const qsizetype stop = end < 0 ? n : end;
                value = html.mid(pos + 1, stop - pos - 1);
                pos = end < 0 ? n : end + 1;
            } else {
                const qsizetype valueStart = pos;
                // An unquoted value stops only at a space or '>', so "value=a/>" gives "a/".
                while (pos < n && !isSpace(html[pos]) && html[pos] != u'>')
                    ++pos;
                value = html.mid(valueStart, pos - valueStart);
            }
        }
        // The first of two attributes with one name counts, as in a browser.
        if (!name.isEmpty() && !attributes.contains(name))
            attributes.insert(name, decodeHtmlEntities(value));
    }
    return n;
}

}  // namespace

QString decodeHtmlEntities(const QString& text)
{
    static const QHash<QString, QChar> named = {{"amp", u'&'},  {"lt", u'<'},    {"gt", u'>'},
                                                {"quot", u'"'}, {"apos", u'\''}, {"nbsp", QChar(0xA0)}};
    if (!text.contains(u'&'))
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        // A reference runs from '&' to the next ';' at most 12 characters on; without such a ';'
        // the '&' is plain text.
        const qsizetype semi = text[i] == u'&' ? text.indexOf(u';', i + 1) : -1;
        if (semi < 0 || semi - i > 12) {
            out += text[i++];
            continue;
        }
        const QString ref = text.mid(i + 1, semi - i - 1);
        bool ok = false;
        char32_t code = 0;
        if (ref.startsWith(u'#')) {
            const bool hex = ref.size() > 1 && (ref[1] == u'x' || ref[1] == u'X');
            code = ref.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            // Zero, values past U+10FFFF and surrogate halves are refused and kept as written;
            // "&#x41;" and "&#65;" both give 'A'.
            ok = ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        } else if (named.contains(ref)) {
            code = named.value(ref).unicode();
            ok = true;
        }
        // Only the '&' is copied, so a real reference later in the same span still decodes:
        // "&x&amp;" becomes "&x&".
        if (!ok) {
            out += text[i++];
            continue;
        }
        out += QString::fromUcs4(&code, 1);
        i = semi + 1;
    }
    return out;
}

QList<HtmlInput> parseTextInputs(const QString& html)
{
    QList<HtmlInput> inputs;
    const qsizetype n = html.size();
    qsizetype pos = 0;
    while (pos < n) {
        pos = html.indexOf(u'<', pos);
        if (pos < 0)
            break;
        if (QStringView(html).mid(pos, 4) == u"<!--") {
            const qsizetype end = html.indexOf(QStringLiteral("-->"), pos + 4);
            // An unclosed comment hides the rest of the page.
            pos = end < 0 ? n : end + 3;
            continue;
        }
        for (const QStringView raw : {QStringView(u"script"), QStringView(u"style")}) {
            if (tagAt(html, pos, QString(QStringLiteral("<") + raw.toString()))) {
                QHash<QString, QString> ignored;
                pos = readAttributes(html, pos + 1 + raw.size(), ignored);
                const QString close = QStringLiteral("</") + raw.toString();
                qsizetype end = pos;
                // Matches of the closing text that do not end the name, such as "</scripts", are
                // stepped over; pos then rests on the real closing tag, which the final ++pos
                // moves past.
                while ((end = html.indexOf(close, end, Qt::CaseInsensitive)) >= 0 && !tagAt(html, end, close))
                    end += close.size();
                pos = end < 0 ? n : end;
                break;
            }
        }
        if (pos >= n)
            break;
        if (tagAt(html, pos, u"<input")) {
            QHash<QString, QString> attributes;
            pos = readAttributes(html, pos + 6, attributes);
            // Inputs without a name are kept too, with an empty name.
            if (isTextType(attributes.value(QStringLiteral("type"))))
                inputs.append(
                    {attributes.value(QStringLiteral("name")), attributes.value(QStringLiteral("value"))});
            continue;
        }
        ++pos;
    }
    return inputs;
}
