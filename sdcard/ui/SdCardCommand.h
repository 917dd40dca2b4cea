#pragma once
// The main window's SD card command: the SD card dialog for the current source, with the main
// window's players paused and stopped before anything touches a card.

#include "platform/WinTypes.h"

#include <QtCore/QString>

class CardAccess;
class IMediaEngine;
class QWidget;

struct SdCardCommandResult {
    int result = IDCANCEL;  // IDOK when the user chose a card to open
    QString root;           // with IDOK, the chosen card's mount root (ending in '/')
};

// root: the current source root (its card is preselected); modelCode: the model open now (its
// recording-file sizes are used by a format); engine: the main window's players, may be null.
// access: how cards are reached; the system's when null.
SdCardCommandResult RunSdCardCommand(const QString& root, int modelCode, IMediaEngine* engine,
                                     QWidget* parent = nullptr, CardAccess* access = nullptr);
