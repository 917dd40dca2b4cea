#pragma once
// A picture loaded from the program's compiled-in resources by type and id (":/<type>/<id>").

#include "platform/WinTypes.h"
#include "skin/GdiPlusBitmap.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>

class CGdiPlusBitmapResource : public CGdiPlusBitmap {
public:
    // Drops whatever was held, then decodes the resource. False, holding nothing, when it is
    // missing, empty or undecodable.
    bool Load(UINT id, const QString& type = QStringLiteral("PNG"));

    static QString ResourcePath(UINT id, const QString& type);

    // The picture at a resource path, decoded by the reader of the format named and by no other: left
    // to guess, Qt loads every image plugin installed to ask it before it tries its own reader. Null
    // when missing or undecodable.
    static QImage ReadResourceImage(const QString& path, const QByteArray& format);
};
