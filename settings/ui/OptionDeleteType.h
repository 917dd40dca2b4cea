#pragma once
// The label the general page puts on its storage-ratio bars: one line centred both ways in the
// text colour over the dialog background.

#include "platform/ui/Wnd.h"

#include <QtCore/QString>

class COptionDeleteType : public CWnd {
public:
    explicit COptionDeleteType(QWidget* parent = nullptr, int id = 0);

    // Stores the text; the owner repaints.
    void SetText(const QString& text);

    QString m_strText;

protected:
    void paintEvent(QPaintEvent*) override;
};
