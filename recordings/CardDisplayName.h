#pragma once
// The short name of the card or folder a source was read from, as the player shows and tests it: a
// volume's label when the source is a mount root ("I2" for a card labelled I2), else the folder's own
// name. Some devices are recognised by it, so playback, the position tick, snapshots and copies all
// take it from here.

#include <QtCore/QString>

// Empty when path is empty or names nothing that exists.
QString cardDisplayName(const QString& path);

// A display name cut before the blank that precedes its first "(": "I2 (/media/me/I2/)" gives "I2".
QString cutDisplayName(const QString& displayName);
