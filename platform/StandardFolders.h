#pragma once
// The user's folders.

#include <QtCore/QString>

// The desktop folder, without a trailing '/'.
QString desktopFolder();
// The program's data folder (files the design writes "in the current directory"), created when missing,
// without a trailing '/'.
QString appDataFolder();
// The folder of the running program (files that ship beside it), without a trailing '/'.
QString programFolder();
