#pragma once
// A decoded picture owned by the object; empty when nothing was loaded.

#include <QtGui/QImage>

class CGdiPlusBitmap {
public:
    virtual ~CGdiPlusBitmap() = default;

    bool IsEmpty() const { return m_pBitmap.isNull(); }
    const QImage& Bitmap() const { return m_pBitmap; }
    void Empty() { m_pBitmap = QImage(); }

protected:
    QImage m_pBitmap;
};
