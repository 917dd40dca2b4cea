#pragma once
// The popup of a drop-down button: a topmost window with a one-pixel black border that holds the
// button's CDropList and opens below the button. It is a Qt popup, so it receives every mouse event
// while open, and a press outside it closes it without reaching the widget below.

#include "platform/ui/Wnd.h"

class CDropButton;
class CDropList;

class CListWnd : public CWnd {
public:
    explicit CListWnd(QWidget* parent = nullptr);
    ~CListWnd() override;

    // Makes the list for the button whose list code (button id + 1) this is; FALSE for a code with
    // no list, which leaves the popup empty.
    BOOL Create(UINT code, CDropButton* owner);

    // The list changed its selection by the user: a click inside the popup reports the row to the
    // button; a key pressed with the cursor elsewhere puts the earlier row back and reports nothing.
    void OnSelChange();

    CDropButton* m_pOwner = nullptr;
    CDropList* m_pList = nullptr;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    UINT m_nMessage = 0;
};
