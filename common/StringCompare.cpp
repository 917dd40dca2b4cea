/*
 * Compares UTF-16 units one by one after folding only ASCII A-Z to lower case; other letters keep
 * their raw values.
 */
#include "common/StringCompare.h"

namespace {

char16_t foldAsciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

}  // namespace

int CompareNoCase(const QString& a, const QString& b)
{
    const qsizetype n = qMin(a.size(), b.size());
    const char16_t* pa = reinterpret_cast<const char16_t*>(a.utf16());
    const char16_t* pb = reinterpret_cast<const char16_t*>(b.utf16());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = foldAsciiLower(pa[i]);
        const char16_t cb = foldAsciiLower(pb[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    // With one string a prefix of the other, the shorter sorts first: "rec" before "rec0".
    return a.size() < b.size() ? -1 : 1;
}
