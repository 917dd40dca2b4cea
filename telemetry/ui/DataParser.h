#pragma once
// The G-sensor graph of the main window (control 187): the telemetry of the recording that plays
// and the widget that shows it. One trace per axis across the whole recording (and the vector norm
// where the device records it), bars where the device flagged an event and a cursor at the play
// position. A click or drag asks the parent to seek there (SN_GRAPH_SEEK); hovering shows the samples
// under the mouse in the value panel.

#include "platform/ui/Wnd.h"
#include "telemetry/TelemetryModel.h"

#include <QtGui/QImage>

class CDataParser : public CWnd, public CTelemetryModel {
public:
    explicit CDataParser(QWidget* parent = nullptr, int id = 0);

    // The graph as OnPaint draws it, client size.
    QImage Render();

    void OnLButtonDown(int x);
    void OnLButtonUp(int x);
    void OnMouseMove(int x, int y);
    void OnSize();

protected:
    void Invalidate() override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;

private:
    void PaintFrame(QImage& image) const;
    void PaintSensorSamples(QImage& image) const;
    void PaintFloatSamples(QImage& image) const;
    void PaintFinfSamples(QImage& image) const;
    // Cursor and position at client x, posted to the parent.
    void seekTo(int x);
};
