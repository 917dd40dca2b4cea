#pragma once
// What the display-picture converter keeps and does without its window: the opened picture (decoded
// in memory at 24 bits), the zoom and the crop frame with the mouse and arrow-key rules, the
// painting of both panes into an off-screen client picture and the 480 x 320 result that Save
// writes as the card's Setup/picture.bmp.

#include "content/CropGeometry.h"
#include "platform/WinTypes.h"

#include <QtCore/QString>
#include <QtGui/QImage>

class ImageConverterCore {
public:
    enum class SaveResult { NothingToSave, WriteFailed, Saved };

    // Zoom "50" and no frame, as after each Open.
    void ResetFrame();

    // Decodes the picture (format from content, alpha dropped) and keeps it in place of the previous
    // one. FALSE, keeping the previous picture, for a file that does not decode or has no pixels.
    BOOL LoadPicture(const QString& path);
    bool HasPicture() const { return !m_picture.isNull(); }
    const QImage& Picture() const { return m_picture; }

    // The zoom in m_zoomText.
    int Zoom() const { return ZoomFromText(m_zoomText); }

    // The frame rules run for every input message before it is handled: the frame starts at the
    // pane's top left and follows the zoom, a held left button drags it, it stays clamped, the
    // arrow keys move it. Each returns true when the panes must be repainted.
    bool OnMessage();
    bool OnLeftButton(bool down);
    bool OnMouseMove(POINT client);
    bool OnArrowKey(CropStep step);

    // Paints the client area (client-sized RGB32 image): both panes plain until a picture was
    // read, else the fitted picture, the inverted frame outline and the result. Painting a picture
    // may cut the zoom so the frame fits it and sets the limits; it (re)makes m_resultBitmap.
    void Paint(QImage& client, COLORREF back, COLORREF pane);

    // Writes m_resultBitmap to path as a 480 x 320 24-bit BMP; the old file stays whole on failure.
    SaveResult Save(const QString& path) const;

    QString m_picturePath;
    QString m_zoomText = QStringLiteral("50");
    RECT m_crop{};
    POINT m_cropLimit{};
    BOOL m_dragging = FALSE;
    QImage m_resultBitmap;  // 480 x 320, made at the first drawing of a picture

private:
    void DrawPicture(QImage& client);

    QImage m_picture;  // Format_RGB888
};
