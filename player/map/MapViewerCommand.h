#pragma once
// The copy-data messages the player sends to the outside map viewer, and the texts they and the map
// page's inputs carry. Numbers are written as printf's "%lf" in the C locale would write them
// (fixed, six decimals, '-' for south and west), whatever locale the process runs in.

#include "platform/WinTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

enum MapViewerCommand : DWORD {
    MAPVIEWER_POSITION = 0x9999,
    MAPVIEWER_CLOSE = 0x9998,
};

// The title of the viewer's window.
inline constexpr const char* kMapViewerTitle = "KSV_MapViewer";

// "%lf" of the value.
QString formatLf(double value);

// The position message's text "'<latitude>','<longitude>'" as ASCII bytes, without a terminating zero.
QByteArray MapViewerPositionText(double latitude, double longitude);
