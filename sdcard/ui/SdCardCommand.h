#pragma once
// The main window's SD card command: the SD card dialog for the current source, with the main
// window's players paused and stopped before anything touches a card.

#include "platform/WinTypes.h"

#include <QtCore/QString>

#include <functional>

class CardAccess;
class QWidget;

struct SdCardCommandResult {
    int result = IDCANCEL;  // IDOK when the user chose a card to open
    QString root;           // with IDOK, the chosen card's mount root (ending in '/')
};

// root: the current source root (its card is preselected); modelCode: the model open now (its
// recording-file sizes are used by a format); stopPlayers: pauses and stops the main window's players
// before a card is touched, may be empty. access: how cards are reached; the system's when null.
SdCardCommandResult RunSdCardCommand(const QString& root, int modelCode,
                                     const std::function<void()>& stopPlayers, QWidget* parent = nullptr,
                                     CardAccess* access = nullptr);
