#include "platform/AnsiCodec.h"

#include <iconv.h>
#include <algorithm>
#include <cerrno>

namespace {

const char* codeSetName(AnsiCodePage codePage)
{
    return codePage == AnsiCodePage::Cp949 ? "CP949" : "CP1252";
}

// Length of the UTF-8 sequence that starts with lead (1 for a stray byte).
int utf8Length(unsigned char lead)
{
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    if (lead >= 0xE0)
        return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// Converts with iconv; whatever does not convert becomes one '?' (one character of the input when
// encoding from UTF-8, one byte when decoding).
QByteArray convert(const QByteArray& input, const char* to, const char* from, bool inputIsUtf8,
                   const QByteArray& unknown)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return {};
    QByteArray out;
    out.reserve(input.size() * 2 + 16);
    char buffer[4096];
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = size_t(input.size());
    while (inLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t r = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        out.append(buffer, qsizetype(dst - buffer));
        if (r != size_t(-1))
            continue;
        if (errno == E2BIG)
            continue;
        // EILSEQ: an unconvertible character; EINVAL: a sequence cut short at the end. The converter
        // may have taken the bad bytes already (CP949 does at the very end), so nothing is left to skip.
        out.append(unknown);
        if (inLeft == 0)
            break;
        const size_t skip = std::min<size_t>(inputIsUtf8 ? utf8Length(uchar(*in)) : 1, inLeft);
        in += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

}  // namespace

AnsiCodePage ansiCodePageFor(int countryCode)
{
    return countryCode == 82 ? AnsiCodePage::Cp949 : AnsiCodePage::Cp1252;
}

QByteArray toAnsi(const QString& text, int countryCode)
{
    return toAnsi(text, ansiCodePageFor(countryCode));
}

QByteArray toAnsi(const QString& text, AnsiCodePage codePage)
{
    return convert(text.toUtf8(), codeSetName(codePage), "UTF-8", true, QByteArrayLiteral("?"));
}

QString fromAnsi(const QByteArray& bytes, int countryCode)
{
    return fromAnsi(bytes, ansiCodePageFor(countryCode));
}

QString fromAnsi(const QByteArray& bytes, AnsiCodePage codePage)
{
    const qsizetype nul = bytes.indexOf('\0');
    const QByteArray text = nul < 0 ? bytes : bytes.left(nul);
    return QString::fromUtf8(convert(text, "UTF-8", codeSetName(codePage), false, QByteArrayLiteral("?")));
}

QString fromAnsi(const char* data, qsizetype size, int countryCode)
{
    return fromAnsi(QByteArray(data, size), countryCode);
}

AnsiCodePage storedTextCodePage(const QByteArray& bytes, int countryCode)
{
    const AnsiCodePage country = ansiCodePageFor(countryCode);
    if (country == AnsiCodePage::Cp949)
        return country;
    // Code page 949 puts the Hangul syllables of KS X 1001 at leads B0-C8 with trails A1-FE. Text of
    // code page 1252 rarely holds two such letters in a row and never only such pairs.
    bool hangul = false;
    const qsizetype nul = bytes.indexOf('\0');
    const qsizetype end = nul < 0 ? bytes.size() : nul;
    for (qsizetype i = 0; i < end; ++i) {
        const uchar lead = uchar(bytes[i]);
        if (lead < 0x80)
            continue;
        if (lead < 0xB0 || lead > 0xC8 || i + 1 >= end)
            return country;
        const uchar trail = uchar(bytes[i + 1]);
        if (trail < 0xA1 || trail > 0xFE)
            return country;
        hangul = true;
        ++i;
    }
    return hangul ? AnsiCodePage::Cp949 : country;
}

QString fromStoredText(const QByteArray& bytes, int countryCode)
{
    return fromAnsi(bytes, storedTextCodePage(bytes, countryCode));
}

QByteArray toStoredText(const QString& text, int countryCode)
{
    const AnsiCodePage country = ansiCodePageFor(countryCode);
    const QByteArray own = toAnsi(text, country);
    if (country == AnsiCodePage::Cp949 || fromAnsi(own, country) == text)
        return own;
    const QByteArray korean = toAnsi(text, AnsiCodePage::Cp949);
    if (fromStoredText(korean, countryCode) == text)
        return korean;
    return own;
}
