#pragma once
// The caption of a settings row (also hint lines and section titles): one left-aligned,
// vertically centred line in the option text colour, clipped at the right edge, over the dialog
// background or, when m_bHighlight is exactly 1, over the band colour of highlighted rows.

#include "platform/ui/Wnd.h"

#include <QtCore/QString>

class COptionString : public CWnd {
public:
    explicit COptionString(QWidget* parent = nullptr, int id = 0);

    // Stores the text and the highlight flag; the owner shows and repaints the control.
    void SetText(const QString& text, BOOL highlight);

    BOOL m_bHighlight = FALSE;
    QString m_strText;

protected:
    void paintEvent(QPaintEvent*) override;
};

// The font of the option rows: 15 pixels high (12 for the Korean face Gulim) in g_UiFaceName.
QFont OptionRowFont();
