// The profile-file reader (version lists, updater.ini): a fixed set of lookups over any file, and the
// index of section names against the walk over the lines.
#include "fuzz/FuzzInput.h"
#include "platform/ProfileFile.h"
#include "platform/ProfileText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::MemoryFile input;
    const QString path = input.put(data, size);
    for (const char* section : {"Version", "1", "", "ITEM_1"})
        for (const char* key : {"Count", "Name", "URL", ""}) {
            QString value;
            GetPrivateProfileString(QLatin1String(section), QLatin1String(key), QStringLiteral("-"), value,
                                    260, path, 82);
            GetPrivateProfileString(QLatin1String(section), QLatin1String(key), QString(), value, 8, path, 1);
            GetPrivateProfileInt(QLatin1String(section), QLatin1String(key), -1, path, 82);
        }

    // Every header of the file, as its own name and in upper case, is looked up both ways.
    ProfileText text;
    text.load(path, 1);
    for (const QString& line : text.lines()) {
        const QString header = ProfileText::trimmed(line);
        if (!header.startsWith(u'[') || header.lastIndexOf(u']') < 1)
            continue;
        const QString name = ProfileText::trimmed(QStringView(header).mid(1, header.lastIndexOf(u']') - 1));
        for (const QString& section : {name, name.toUpper()}) {
            const auto range = text.findSection(section);
            if (!range) {
                // Upper case can lengthen a name ("ß" to "SS"), which then names no section.
                if (section == name || text.value(section, QString()))
                    std::abort();
                continue;
            }
            for (qsizetype i = range->header + 1; i < range->end; ++i) {
                const QString key = ProfileText::keyOf(text.lines()[i]);
                const auto found = text.findKey(*range, key);
                if (!found)
                    continue;
                const QString entry = ProfileText::trimmed(text.lines()[*found]);
                const qsizetype eq = entry.indexOf(u'=');
                const std::optional<QString> expected =
                    eq < 0 ? std::nullopt
                           : std::optional<QString>(ProfileText::trimmed(QStringView(entry).mid(eq + 1)));
                const auto value = text.value(section, key);
                // The value loses one pair of matching quotes; the rest is the line's text.
                if (value.has_value() != expected.has_value() ||
                    (value && *value != *expected && *value != expected->mid(1, expected->size() - 2)))
                    std::abort();
            }
        }
    }
    return 0;
}
