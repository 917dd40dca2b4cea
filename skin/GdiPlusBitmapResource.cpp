#include "skin/GdiPlusBitmapResource.h"

#include <QtCore/QFile>
#include <QtGui/QImageReader>

QString CGdiPlusBitmapResource::ResourcePath(UINT id, const QString& type)
{
    return QStringLiteral(":/%1/%2").arg(type).arg(id);
}

bool CGdiPlusBitmapResource::Load(UINT id, const QString& type)
{
    Empty();
    m_pBitmap = ReadResourceImage(ResourcePath(id, type), type.toLatin1());
    return !m_pBitmap.isNull();
}

QImage CGdiPlusBitmapResource::ReadResourceImage(const QString& path, const QByteArray& format)
{
    // A missing one is not handed to a reader: the first reader of a program lists the image plugins
    // installed, and one without a file complains on the console.
    if (!QFile::exists(path))
        return QImage();
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}
