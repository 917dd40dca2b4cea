#pragma once
// Paths on a card or a copied card, with '/' as the only separator.

#include <QtCore/QString>
#include <QtCore/QStringList>

// folder + name, with one '/' inserted when the folder does not already end in one.
QString joinCardPath(const QString& folder, const QString& name);

// The components of path counted from a scanned root: component 0 is the root itself (without its
// trailing '/', so that "/" gives an empty text and joining the list with '/' gives the path back),
// then one component per folder and the file name. A path that does not lie below the root gives an
// empty list. A card opened at /media/card/ and the same card copied to /home/me/copy/ thus give the
// same components 1 and up.
QStringList pathComponentsFromRoot(const QString& root, const QString& path);

// Whether path, with every link on its way followed, is folder or lies inside it (its links followed
// too). A
// folder copied from another system may hold links to anywhere: a recording that is a link leaving the
// card is no recording of the card. A link to nothing lies nowhere.
bool liesInside(const QString& path, const QString& folder);
