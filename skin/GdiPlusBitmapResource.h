#pragma once
// A picture loaded from the program's compiled-in resources by type and id (":/<type>/<id>").

#include "platform/WinTypes.h"
#include "skin/GdiPlusBitmap.h"

#include <QtCore/QString>

class CGdiPlusBitmapResource : public CGdiPlusBitmap {
public:
    // Drops whatever was held, then decodes the resource. False, holding nothing, when it is
    // missing, empty or undecodable.
    bool Load(UINT id, const QString& type = QStringLiteral("PNG"));

    static QString ResourcePath(UINT id, const QString& type);
};
