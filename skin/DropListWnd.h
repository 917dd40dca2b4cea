#pragma once
// A small owner-drawn popup menu of captions with values, opened by the main window above or below
// one of its buttons. The row under the mouse is highlighted and the row whose value is the current
// setting is written in red. A click inside reports the row hovered last as SN_MENU_CHOSEN, a press
// outside as SN_MENU_DISMISSED, both posted to the owner as WM_USER with lParam pointing to
// m_result. The popup never destroys itself; it hides.

#include "platform/ui/Wnd.h"
#include "skin/SkinCodes.h"
#include "skin/TGraphics.h"

#include <QtCore/QStringList>
#include <QtGui/QFont>

#include <vector>

// The row count the row height is computed from: the item count for layout 105, 2 for 106 and 107,
// none for any other id (nothing is drawn).
int DropMenuLayoutRows(int id, int count);
// The height of one row in a client area of this height; 0 without rows.
int DropMenuRowHeight(int clientHeight, int rows);
// Top of row i (0-based); the row covers rowHeight pixels from there, then a one-pixel gap.
inline int DropMenuRowTop(int i, int rowHeight)
{
    return 1 + i * (rowHeight + 1);
}
// The 1-based row hovered at y: 0 at y = 0, the last row at y = height, the row whose band holds y
// otherwise, and the old row when y lies in a gap or outside every row.
int DropMenuHoverAt(int y, int height, int rowHeight, int count, int oldHover);
// The top of the popup shown for y: layout 105 opens upwards by its height plus one row.
int DropMenuShowY(int id, int y, int height, int count);
// The menu font of a layout for the UI face.
QFont DropMenuFont(int id, const QString& face);

class CDropListWnd : public CWnd {
public:
    explicit CDropListWnd(QWidget* parent = nullptr);
    ~CDropListWnd() override;

    // Makes the hidden popup, owned by owner, which receives the notifications.
    BOOL Create(QWidget* owner, UINT id, int width, int height);
    // Appends a row; the value is kept as value x 1000 rounded to the nearest integer.
    void AddItem(const QString& caption, float value);
    // Clears the hover and moves the popup to (x, y), or above y for layout 105. The caller shows it.
    void ShowAt(int y, int x);

    // The popup as it paints now, client size, one pixel a pixel.
    QImage Render();

    QStringList m_captions;
    int m_nCount = 0;
    QWidget* m_pOwner = nullptr;
    int m_nId = 0;
    BOOL m_bCreated = FALSE;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nX = 0;
    int m_nY = 0;
    BOOL m_bPressed = FALSE;
    int m_nHover = 0;
    int m_nPrevHover = 0;
    CTGraphics m_graphics;
    int m_nRowHeight = 0;
    DropMenuResult m_result;
    std::vector<DWORD> m_values;
    float m_fCurrentValue = 0.0f;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void fillResult();
    // The popup drawn for a target of the pixel ratio.
    void paintTo(QPainter& target, qreal pixelRatio);
    void paintRows(QPainter& target, qreal pixelRatio);
};
