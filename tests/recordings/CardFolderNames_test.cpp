// The folder names answered in any case, and the folder order, held against plain readings of their
// rules: the case-blind set against a linear search of the names, the order against a sort by the
// full case-blind comparison.

#include "recordings/CardFolderNames.h"

#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <QtCore/QRandomGenerator>

#include <algorithm>
#include <numeric>
#include <type_traits>

namespace {

// Every row of a card asks its folder's table: a copy per question made opening a card of thousands of
// parking pairs grow with the square of its recordings, so a table can be moved but never copied.
static_assert(!std::is_copy_constructible_v<CardFolderNames> && !std::is_copy_assignable_v<CardFolderNames>);
static_assert(std::is_nothrow_move_constructible_v<CardFolderNames>);

// The names searched one by one: the first in sorted order of those equal to a name ignoring case,
// or an empty text.
class PlainNames {
public:
    explicit PlainNames(const QStringList& names) : m_names(names)
    {
        for (const QString& name : names)
            m_folded.append(name.toCaseFolded());
    }
    QString spellingOf(const QString& name) const
    {
        const QString key = name.toCaseFolded();
        QString found;
        for (qsizetype i = 0; i < m_names.size(); ++i) {
            if (m_folded[i] == key && (found.isEmpty() || m_names[i] < found))
                found = m_names[i];
        }
        return found;
    }

private:
    QStringList m_names;
    QStringList m_folded;
};

// Names of a card with their case, length and characters mixed: many share their first 24
// characters, some reach past them, a few are beyond ASCII.
QStringList randomNames(QRandomGenerator& random, int count, bool beyondAscii)
{
    static const QStringList starts = {"rec0_2015010",
                                       "REC0_2015010",
                                       "Rec1_2015010",
                                       "evtPM0_201501",
                                       "a",
                                       "A",
                                       "_",
                                       "",
                                       "rec0_20150101_120000.avi.rec0_20150101_1200"};
    static const QString tail = QStringLiteral("0123456789_.aAbBzZ-~");
    QStringList names;
    for (int i = 0; i < count; ++i) {
        QString name = starts[random.bounded(int(starts.size()))];
        const int more = random.bounded(30);
        for (int j = 0; j < more; ++j)
            name += tail[random.bounded(int(tail.size()))];
        if (beyondAscii && random.bounded(8) == 0)
            name.insert(random.bounded(int(name.size()) + 1),
                        random.bounded(2) ? QChar(0x00C4) : QChar(0x00E4));
        names.append(name);
    }
    return names;
}

TEST(CardFolderNames, AnswersEveryCaseAsALinearSearch)
{
    const QStringList listed = {"REC0_20150101_120000.avi",
                                "rec0_20150101_120000.avi",
                                "Rec0_20150101_120000.AVI",
                                "other.txt",
                                QString::fromUtf8("\xc3\x84rger.avi"),
                                QString(40, QChar('x')) + ".mp4"};
    CardFolderNames names;
    for (const QString& name : listed)
        names.insert(name);
    const QStringList asked = {"rec0_20150101_120000.avi",
                               "REC0_20150101_120000.AVI",
                               "rec0_20150101_120001.avi",
                               "OTHER.TXT",
                               "other.txt",
                               QString::fromUtf8("\xc3\xa4RGER.AVI"),
                               QString(40, QChar('X')) + ".MP4",
                               "",
                               "other.tx"};
    for (const QString& name : asked) {
        SCOPED_TRACE(name.toStdString());
        const QString expected = PlainNames(listed).spellingOf(name);
        EXPECT_EQ(names.contains(name), !expected.isEmpty());
        // The exact spelling where it is listed, else the first listed one in sorted order.
        EXPECT_EQ(names.actualName(name), listed.contains(name) ? name : expected);
        const QString* spelling = names.spellingOf(name);
        EXPECT_EQ(spelling ? *spelling : QString(), expected);
        EXPECT_EQ(names.spellingOf(name, names.ask(name)), spelling);
    }
}

TEST(CardFolderNames, LargeFolderAsALinearSearch)
{
    QRandomGenerator random(7);
    const QStringList listed = randomNames(random, 3000, true);
    CardFolderNames names;
    for (const QString& name : listed)
        names.insert(name);
    QStringList asked = randomNames(random, 300, true);
    for (int i = 0; i < 300; ++i) {
        const QString& name = listed[random.bounded(int(listed.size()))];
        asked.append(random.bounded(2) ? name.toUpper() : name.toLower());
    }
    const PlainNames plain(listed);
    for (const QString& name : asked) {
        const QString expected = plain.spellingOf(name);
        const QString* spelling = names.spellingOf(name);
        ASSERT_EQ(spelling ? *spelling : QString(), expected) << name.toStdString();
    }
}

TEST(CardFolderNames, OrderIsTheCaseBlindSort)
{
    for (const bool beyondAscii : {false, true}) {
        SCOPED_TRACE(beyondAscii ? "beyond ASCII" : "ASCII");
        QRandomGenerator random(beyondAscii ? 11 : 5);
        const QStringList names = randomNames(random, 2000, beyondAscii);
        std::vector<qsizetype> expected(std::size_t(names.size()));
        std::iota(expected.begin(), expected.end(), 0);
        std::stable_sort(expected.begin(), expected.end(), [&](qsizetype a, qsizetype b) {
            const int c = names[a].compare(names[b], Qt::CaseInsensitive);
            return c != 0 ? c < 0 : names[a] < names[b];
        });
        const std::vector<qsizetype> order = CardFolderNames::nameOrder(names);
        ASSERT_EQ(order.size(), expected.size());
        // Equal names may come in either order; their texts may not.
        for (std::size_t i = 0; i < order.size(); ++i)
            ASSERT_EQ(names[order[i]], names[expected[i]]) << i;
    }
}

}  // namespace
