#pragma once
// The skinned radio button of the option grids: an anti-aliased ring and dot with its caption, the
// row shading of the settings pages, and a press that checks it (never unchecks) and posts
// WM_USER / SN_RADIO_CLICK with the control id to the parent. The owner keeps a group exclusive.

#include "platform/ui/Wnd.h"
#include "skin/SkinCodes.h"
#include "skin/TGraphics.h"

class OffscreenImage;

// Whether a radio button's background is shaded (g_ColorPressed) rather than plain (g_ColorBack);
// plainRow is a row the odd-row bands leave plain (0: none).
bool SkinRadioShaded(int id, BOOL shadeOddRows, BOOL shadeLastRow, int plainRow);
// The string id of a radio button's fixed caption; 0 when it shows its own text.
int SkinRadioCaptionStringId(int id);
// Font height of a radio button's caption.
int SkinRadioFontHeight(int id, bool hasOwnText);

class CSkinRadioButton : public CWnd {
public:
    explicit CSkinRadioButton(QWidget* parent = nullptr, int id = 0);

    // Stores the flag and repaints; posts nothing.
    void SetCheck(BOOL checked);
    void SetText(const QString& text);
    QString CaptionText() const;

    BOOL m_bChecked = FALSE;
    BOOL m_bShadeOddRows = FALSE;
    BOOL m_bShadeLastRow = FALSE;
    // A row its owner's page leaves plain among the odd-row bands (0: none).
    int m_nPlainRow = 0;
    CTGraphics m_graphics;
    RECT m_rcClient{};
    QString m_strText;
    // FALSE: the button ignores the mouse.
    BOOL m_bEnabled = TRUE;

    QImage Render();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void moveEvent(QMoveEvent*) override;

private:
    void drawFace(OffscreenImage& dc);
};
