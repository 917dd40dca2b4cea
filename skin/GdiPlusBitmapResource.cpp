#include "skin/GdiPlusBitmapResource.h"

#include <QtCore/QFile>

QString CGdiPlusBitmapResource::ResourcePath(UINT id, const QString& type)
{
    return QStringLiteral(":/%1/%2").arg(type).arg(id);
}

bool CGdiPlusBitmapResource::Load(UINT id, const QString& type)
{
    Empty();
    QFile file(ResourcePath(id, type));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return false;
    QImage image;
    if (!image.loadFromData(bytes, type.toLatin1().constData()))
        return false;
    m_pBitmap = image;
    return true;
}
