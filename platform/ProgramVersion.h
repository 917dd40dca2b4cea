#pragma once
// The version of the programs built from this tree (the player and its update program), set once in
// the top-level CMakeLists.txt. It is never written into a text of the string tables: a translation
// that carried its own number would show a version the program is not.

#include <QtCore/QString>

// "major.minor.patch", the same in every UI language.
QString programVersion();
