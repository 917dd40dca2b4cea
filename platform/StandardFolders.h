#pragma once
// The user's folders.

#include <QtCore/QString>

// The desktop folder, without a trailing '/'.
QString desktopFolder();
// The program's own data folder, for files it keeps between runs (the local copy of the card's
// settings among them); created when missing, without a trailing '/'.
QString appDataFolder();
// The folder of the running program (files that ship beside it), without a trailing '/'.
QString programFolder();
