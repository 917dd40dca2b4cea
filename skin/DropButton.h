#pragma once
// A combo-box-like button of the settings pages: it shows the current choice and a small arrow and
// opens its popup list directly below itself. A row the user picks becomes the caption and reaches
// the parent as the button's DropButtonNotify message (wParam the button id, lParam the row);
// DBN_DROPDOWN is posted just before the list opens.

#include "platform/ui/Wnd.h"
#include "skin/SkinCodes.h"

#include <QtGui/QFont>

#include <optional>

class CListWnd;
class CDropList;

// The list id and selection message that belong to a button id; none for an id outside the table.
struct DropListBinding {
    int listId;
    UINT message;
    friend bool operator==(const DropListBinding&, const DropListBinding&) = default;
};
std::optional<DropListBinding> DropListBindingFor(int buttonId);

// The screen rectangle of the open list below a button whose screen rectangle is button: the full
// list when it is lower than maxHeight, else maxHeight. The popup window is one pixel taller, as
// its top border lies on the button's bottom edge.
RECT DropPopupRect(const RECT& button, int width, int maxHeight, int count, int itemHeight);

inline constexpr COLORREF kDropDefaultFill = 0xCDD9DD;
inline constexpr COLORREF kDropDefaultOpenFill = 0xD9E5E9;
inline constexpr COLORREF kDropNoColor = COLORREF(-1);

class CDropButton : public CWnd {
public:
    explicit CDropButton(QWidget* parent = nullptr);
    ~CDropButton() override;

    // Makes the button visible at rect in the parent and its hidden popup with the list. A colour
    // of -1 picks the default (black text; with fillColor -1 both default fills). FALSE, with the
    // button left uncreated, for an id that has no list.
    BOOL Create(const QString& text, QWidget* parent, UINT id, COLORREF textColor, COLORREF openTextColor,
                const QFont* font, COLORREF listBackColor, const RECT& rect, COLORREF fillColor,
                COLORREF openFillColor);

    void OpenList();
    // Relays a row chosen in the list to the parent.
    void OnSelect(int index);

    void SetWindowText(const QString& text);
    QString GetWindowText() const { return m_strText; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The face as it is painted now, client size.
    QImage Render();

    int m_nWidth = 0;
    int m_nListHeight = 100;
    int m_nId = 0;
    BYTE m_bOwnFont = 0;
    BYTE m_bCaptionFollows = 1;
    BYTE m_bHot = 0;
    QWidget* m_pParent = nullptr;
    RECT m_rcClient{};
    RECT m_rcPopup{};
    QFont m_font;
    COLORREF m_clrFill = 0;
    COLORREF m_clrOpenFill = 0;
    COLORREF m_clrText = 0;
    COLORREF m_clrOpenText = 0;
    CListWnd* m_pPopup = nullptr;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void DrawItem(QPainter& p);
    bool popupVisible() const;

    QString m_strText;
    UINT m_nMessage = 0;
};
