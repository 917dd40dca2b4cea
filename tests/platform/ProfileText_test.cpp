/*
 * Checks ProfileText's section and key lookups against a reference walk built from its own
 * findSection and findKey, over headers that differ only in case, look alike, repeat, or are
 * malformed, and checks that lines replaced through editLines are used by the next lookup. The
 * helper walked reads a value the way a writer finds a key: it takes the section's range, finds
 * the key's line inside it, cuts the line at its first '=' and removes one pair of matching
 * quotes.
 */
#include "platform/ProfileText.h"

#include "support/QStringPrinter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// The walk over the lines, as the writer finds a key: the answer the index must give.
std::optional<QString> walked(const ProfileText& text, const QString& section, const QString& key)
{
    // findSection gives no range for an absent section, so every key of a missing section walks to
    // nullopt.
    const auto range = text.findSection(section);
    if (!range)
        return std::nullopt;
    // findKey searches only inside the section's range, so a key of the same name in a later
    // section is never returned.
    const auto line = text.findKey(*range, key);
    if (!line)
        return std::nullopt;
    const QString entry = ProfileText::trimmed(text.lines()[*line]);
    // A line that findKey matched but that has no '=' gives no value rather than an empty one.
    const qsizetype eq = entry.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    // Everything after the first '=' is the value, so "k=a=b" gives "a=b".
    QString value = ProfileText::trimmed(QStringView(entry).mid(eq + 1));
    // Quotes are removed only when both ends hold the same quote and there are at least two
    // characters: "\"x\"" gives x, a lone quote or 'x" stays as it is.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

// Names that compare equal in any case, those that only look alike, repeated and odd headers: the
// index finds the section the walk over the lines finds, every time.
TEST(ProfileText, TheIndexFindsTheSectionTheWalkFinds)
{
    kcvtest::TempDir dir;
    // The first line sits before any header, so neither the index nor the walk may give it to a
    // section; "[open" and "[a]b]" test headers without a closing bracket and with one inside the
    // name.
    const QString text = QString::fromUtf8(
        "k=before any section\n"
        "[item0]\nk=first\n"
        "[ITEM0]\nk=second copy\n"
        "[ item1 ]\nk=blanks\n"
        "[\xE2\x84\xAA"
        "elvin]\nk=kelvin sign\n"  // U+212A folds to 'k'
        "[kelvin]\nk=later ascii\n"
        "[\xC5\xBF"
        "ection]\nk=long s\n"                                          // U+017F folds to 's'
        "[\xCE\xA3\xCE\xB9\xCE\xB3\xCE\xBC\xCE\xB1]\nk=sigma upper\n"  // "Σιγμα"
        "[\xCF\x83\xCE\xB9\xCE\xB3\xCE\xBC\xCE\xB1]\nk=sigma lower\n"
        "[\xC3\x9F"
        "]\nk=sharp s\n"
        "[ss]\nk=two s\n"
        "[a]b]\nk=bracket inside\n"
        "[]\nk=empty name\n"
        "[open\nk=not a header\n"
        "[dotless \xC4\xB1]\nk=dotless i\n"
        "[Dup]\nother=1\n[dup]\nk=only in the second\n");
    ProfileText profile;
    // A UTF-8 byte order mark is put before the text, so load must cope with it ahead of the first
    // line.
    ASSERT_TRUE(profile.load(dir.write("a.ini", text.toUtf8().prepend("\xEF\xBB\xBF")), 1));
    // Names are asked in other cases, with and without the blanks of "[ item1 ]", split at the
    // inner bracket ("a" against "a]b"), empty, from the unclosed header, and absent.
    const QStringList sections = {"item0",
                                  "Item0",
                                  "item1",
                                  "kelvin",
                                  "KELVIN",
                                  QString::fromUtf8("\xE2\x84\xAA"
                                                    "ELVIN"),
                                  "section",
                                  "SECTION",
                                  QString::fromUtf8("\xC5\xBF"
                                                    "ection"),
                                  QString::fromUtf8("\xCF\x83\xCE\xB9\xCE\xB3\xCE\xBC\xCE\xB1"),
                                  QString::fromUtf8("\xCF\x82\xCE\xB9\xCE\xB3\xCE\xBC\xCE\xB1"),
                                  QString::fromUtf8("\xC3\x9F"),
                                  "SS",
                                  QString::fromUtf8("\xE1\xBA\x9E"),
                                  "a]b",
                                  "a",
                                  "",
                                  "open",
                                  "dotless i",
                                  "DOTLESS I",
                                  "dup",
                                  "missing"};
    // Every section is asked for k, K and other, so the index must agree with the walk even where
    // both give nullopt.
    for (const QString& section : sections)
        for (const QString& key : {QString("k"), QString("K"), QString("other")})
            EXPECT_EQ(profile.value(section, key), walked(profile, section, key))
                << section.toStdString() << "/" << key.toStdString();
    // Section and key match in any case, and of the two sections that match "ITEM0" the first one
    // in the file answers: "first", not "second copy".
    EXPECT_EQ(profile.value("ITEM0", "K"), "first");
    // "[Dup]" comes first and only holds other=1; the lookup stays in that first match and never
    // reaches k in "[dup]", so the answer is nullopt.
    EXPECT_EQ(profile.value("dup", "k"), std::nullopt);
}

// An edit of the lines is seen by the next lookup.
TEST(ProfileText, LookupsFollowEditedLines)
{
    kcvtest::TempDir dir;
    ProfileText profile;
    ASSERT_TRUE(profile.load(dir.write("a.ini", "[a]\nk=1\n"), 1));
    EXPECT_EQ(profile.value("a", "k"), "1");
    // Assigning through editLines replaces every line; the next value call must see the new order,
    // where "a" now comes after "b" and holds 3.
    profile.editLines() = QStringList{"[b]", "k=2", "[a]", "k=3"};
    EXPECT_EQ(profile.value("a", "k"), "3");
    EXPECT_EQ(profile.value("b", "k"), "2");
}

}  // namespace
