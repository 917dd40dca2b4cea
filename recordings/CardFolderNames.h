#pragma once
// The names in one folder of a card, answered in any case as the card's own file system would: a
// listing read once stands in for one look-up per name, which on a case-sensitive file system costs
// a whole folder listing for every name that is not spelled as on disk.

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

class CardFolderNames {
public:
    CardFolderNames() = default;

    // Every entry of the folder (files, folders, links, hidden ones), or none when it cannot be read.
    static CardFolderNames read(const QString& folder);
    // Every entry of the folder in name order: ignoring case first, then exact, so that the order
    // does not depend on the file system.
    static QStringList sortedEntries(const QString& folder);
    // The positions of names in that order.
    static std::vector<qsizetype> nameOrder(const QStringList& names);

    void reserve(qsizetype names) { smallest_.reserve(names); }
    void insert(const QString& name);
    bool isEmpty() const { return smallest_.isEmpty(); }
    bool contains(const QString& name) const { return smallest_.contains(folded(name)); }
    // The name as on disk: the exact one when present, else the first matching one in sorted order;
    // empty when there is none.
    QString actualName(const QString& name) const;

private:
    // The name case-folded (an ASCII name by a plain loop, which gives the same text faster).
    static QString folded(const QString& name);

    // Folded name -> the first in sorted order of the names that fold to it, and all of them where
    // there is more than one.
    QHash<QString, QString> smallest_;
    QHash<QString, QStringList> clashes_;
};
