/*
 * Implements the three classic profile calls on top of ProfileText, loading the file afresh on
 * every call. Reads answer from ProfileText's section index. The writer finds the section and key
 * by walking the lines, then edits the list obtained from editLines with exactly one change. It
 * joins every line with CRLF and replaces the file through writeFileAtomically, in the encoding
 * the file was read in.
 */
#include "platform/ProfileFile.h"

#include "platform/AtomicFile.h"
#include "platform/ProfileText.h"

DWORD GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                              QString& value, DWORD size, const QString& fileName, int countryCode)
{
    ProfileText text;
    text.load(fileName, countryCode);
    return text.string(section, key, defaultValue, value, size);
}

int GetPrivateProfileInt(const QString& section, const QString& key, int defaultValue,
                         const QString& fileName, int countryCode)
{
    ProfileText text;
    text.load(fileName, countryCode);
    return text.integer(section, key, defaultValue);
}

BOOL WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& fileName, int countryCode)
{
    ProfileText profile;
    // A missing file loads as no lines and returns true, so writing to a new file goes on and
    // creates it. Only an existing file that cannot be read stops here.
    if (!profile.load(fileName, countryCode))
        return FALSE;

    // The section is found before editLines, and each branch changes the lines at most once, so
    // range still points at the right lines when it is used.
    const auto range = profile.findSection(section);
    QStringList& lines = profile.editLines();
    const auto blank = [](const QString& line) { return ProfileText::trimmed(line).isEmpty(); };
    if (key.isNull()) {
        if (!range)
            return TRUE;
        lines.remove(range->header, range->end - range->header);
    } else if (!range) {
        if (value.isNull())
            return TRUE;
        // A blank line separates the new section from the one before it, unless the file is empty
        // or already ends blank.
        if (!lines.isEmpty() && !blank(lines.last()))
            lines.append(QString());
        lines.append(u'[' + section + u']');
        lines.append(key + u'=' + value);
    } else if (const auto line = profile.findKey(*range, key)) {
        if (value.isNull())
            lines.remove(*line);
        else
            lines[*line] = ProfileText::keyOf(lines[*line]) + u'=' + value;
    } else {
        if (value.isNull())
            return TRUE;
        // After the section's last non-blank line, so that a blank line before the next section stays.
        qsizetype at = range->end;
        while (at > range->header + 1 && blank(lines[at - 1]))
            --at;
        lines.insert(at, key + u'=' + value);
    }

    QString text;
    for (const QString& line : std::as_const(lines))
        text += line + QStringLiteral("\r\n");
    return writeFileAtomically(fileName, profile.encode(text, countryCode)) ? TRUE : FALSE;
}
