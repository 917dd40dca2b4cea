#pragma once
// The G-sensor graph of the main window (control 187): the telemetry of the recording that plays
// and the widget that shows it. The model's repaint request becomes a repaint of the widget; the
// graph's painting and mouse handling live beside it in this folder.

#include "platform/ui/Wnd.h"
#include "telemetry/TelemetryModel.h"

class CDataParser : public CWnd, public CTelemetryModel {
public:
    explicit CDataParser(QWidget* parent = nullptr, int id = 0);

protected:
    void Invalidate() override;
    void paintEvent(QPaintEvent*) override;
};
