#pragma once
// What the play-position update needs of the main window and its value panel.

#include <QtCore/QString>

class TelemetryHost {
public:
    virtual ~TelemetryHost() = default;
    // The main window's motion-edit mode is on.
    virtual bool motionEditActive() const = 0;
    // The mouse lies strictly inside the graph's window rectangle (the border counts as outside).
    virtual bool mouseInsideGraph() const = 0;
    // The value panel's fifteen texts, column by column.
    virtual void SetTexts(const QString (&texts)[15]) = 0;
};
