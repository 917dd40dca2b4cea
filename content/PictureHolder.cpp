/*
 * Decodes a picture from memory into a holder, which is emptied first so a failed decode leaves
 * nothing held. It draws the picture stretched, with the painter's state saved and restored around
 * the draw.
 */
#include "content/PictureHolder.h"

#include <QtGui/QPainter>

BOOL LoadPictureFromMemory(int size, PictureHolder& holder, const BYTE* data)
{
    holder.ReleasePicture();
    if (!data || size <= 0)
        return FALSE;
    QImage image;
    if (!image.loadFromData(data, size) || image.width() <= 0 || image.height() <= 0)
        return FALSE;
    holder.picture = image;
    return TRUE;
}

BOOL RenderPicture(const PictureHolder& holder, QPainter* dc, int x, int y, int cx, int cy)
{
    if (holder.picture.isNull() || !dc)
        return FALSE;
    dc->save();
    dc->setRenderHint(QPainter::SmoothPixmapTransform, false);
    dc->drawImage(QRect(x, y, cx, cy), holder.picture);
    dc->restore();
    return TRUE;
}
