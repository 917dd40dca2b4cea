#pragma once
// The folder where the player keeps its own copies and snapshots, as the general page sets it: a
// folder the user picked becomes the save folder with the player's folder name appended (unless the
// path holds that name already). Only letters, digits, Hangul syllables and : / . _ space , - are
// allowed; a "\" is part of a name here and refused like any other special character.

#include <QtCore/QString>

#include <optional>

// The save folder for a picked folder, ending in "/": "DU DOZ/" for the VGA models (101, 102),
// "VU-VOVEREVO/" for every other one. None when the path holds a character that is not allowed.
std::optional<QString> SaveFolderFor(const QString& picked, bool vga);

// Whether a code keeps its save folder in the VGA value.
bool UsesVgaSavePath(int code);
// The save folder the main window holds for a code; empty without a main window.
QString CurrentSavePath(int code);
// Stores a new save folder at once: in the main window (when there is one) and in the registry
// value "SaveFilePathVGA" or "SaveFilePathHD".
void StoreSavePath(int code, const QString& folder);
