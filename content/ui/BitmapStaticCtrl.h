#pragma once
// The user-image preview: shows an 8-bit picture of palette indices, or a plain fill while it has
// none. LoadPreview converts a picture file into that form in memory.

#include "platform/WinTypes.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <memory>

class CBitmapStaticCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CBitmapStaticCtrl(QWidget* parent = nullptr);
    ~CBitmapStaticCtrl() override;

    // Converts the picture at path (480 x 272, 252 octree colours and the fixed entries) and shows
    // it. FALSE when the picture cannot be read or memory is short; the control then shows its
    // empty colour.
    BOOL LoadPreview(const QString& path);

    // Shows width x height indices (bottom row first) with a 256-entry palette of blue, green, red,
    // reserved. Without indices the picture has the right size and nothing drawn into it.
    void SetIndexedImage(int height, const BYTE* indices, int width, const BYTE* palette);

    // Forgets the shown picture; the control shows its empty colour.
    void DeleteBitmap();
    bool HasBitmap() const { return !m_bitmap.isNull(); }

    std::unique_ptr<BYTE[]> m_palette;  // 1024 bytes; null until the first picture
    std::unique_ptr<BYTE[]> m_indices;  // m_width x m_height bytes, the bottom row first
    int m_width = 0;
    int m_height = 0;
    QImage m_bitmap;
    COLORREF m_emptyColor = 0xFF662F;

protected:
    void paintEvent(QPaintEvent* event) override;
};
