#pragma once
// An owner-painted text label with its own font, colours, margins, optional frame colour, outline
// copies of the text in up to four directions and arrow glyphs at both ends. The owner sets the
// members directly after SetTextStyle; the font is made again when the point size changes.

#include "platform/ui/Wnd.h"

#include <QtGui/QCursor>
#include <QtGui/QFont>

#include <optional>

inline constexpr COLORREF kNoColor = COLORREF(-1);

class CIpStaticLabel : public CWnd {
public:
    explicit CIpStaticLabel(QWidget* parent = nullptr, int id = 0);

    void SetTextStyle(int pointSize, BOOL bold, const QString& face, COLORREF textColor, COLORREF backColor,
                      int backMode, UINT drawTextFlags);
    void SetWindowText(const QString& text);
    QString GetWindowText() const { return m_strText; }
    // Deletes the label when m_bDeleteOnDestroy is set, else only hides it.
    void DestroyWindow();

    std::optional<QCursor> m_hCursor;
    BOOL m_bDeleteOnDestroy = FALSE;
    QFont m_font;
    BOOL m_bArrows = FALSE;
    int m_nPointSize = 0;
    BOOL m_bBold = FALSE;
    BYTE m_bItalic = 0;
    BYTE m_bUnderline = 0;
    BYTE m_bStrikeOut = 0;
    QString m_strFaceName;
    COLORREF m_clrText = 0;
    COLORREF m_clrBack = 0;
    int m_nBackMode = 1;
    UINT m_nDrawTextFlags = 0;
    int m_nOutlineWidth = 0;
    COLORREF m_clrOutline[4] = {kNoColor, kNoColor, kNoColor, kNoColor};  // left, up, right, down
    int m_nFontPointSize = 0;
    RECT m_rcOuterMargin{};
    RECT m_rcInnerMargin{};
    RECT m_rcTextMargin{1, 1, 1, 1};
    RECT m_rcLastText{};
    COLORREF m_clrFrame = kNoColor;

    // The label as it is painted now, client size.
    QImage Render();

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;

private:
    void paintTo(QPainter& p);
    QFont makeFont(int pointSize) const;

    QString m_strText;
};
