#pragma once
// The program's message box: one text, word-wrapped and centred over up to three skin buttons
// whose captions and answers follow the box's MessageBoxType. ShowMessage and ShowMessageId run it
// modally; a busy note is a heap box of type MBT_NOBUTTONS shown with Create() and deleted by its
// owner. Every modal box asks the UI hooks first, so a scripted answer replaces the window.

#include "skin/DrawFrame.h"
#include "skin/SkinButton.h"

#include <QtGui/QFont>

#include <cstdint>

using INT_PTR = std::intptr_t;

// How one program's box is built. The defaults are the player's box (template 104); the update
// program builds its own with its template, button ids and font, modeless and destroyed on answer.
struct DlgMessageOptions {
    UINT templateId = 104;
    SIZE templateSize{224, 125};  // dialog units
    int buttonIds[3] = {144, 180, 181};
    RECT buttonRects[3] = {{7, 106, 75, 121}, {82, 106, 150, 121}, {156, 106, 224, 121}};  // dialog units
    int fontHeight = 16;
    bool bringToTop = true;
    // Esc, Space, Enter and a button click destroy the window instead of ending a modal run.
    bool destroyOnAnswer = false;
};

// The drawing rectangle of a text measured as textWidth x textHeight in the text area: moved in by
// half the spare room on each side, never by a negative amount.
RECT CenteredTextRect(const RECT& area, int textWidth, int textHeight);

class CDlgMessage : public CDrawFrame {
public:
    explicit CDlgMessage(QWidget* parent = nullptr, const DlgMessageOptions& options = {});

    void SetMessage(UINT type, const QString& text);
    void SetMessageId(UINT type, UINT stringId);
    // Shows the box without a modal run (the busy note).
    BOOL Create();

    int DoModal() override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void ShowButtons();

    CSkinButton* m_btnLeft;
    CSkinButton* m_btnMiddle;
    CSkinButton* m_btnRight;
    int m_nResultLeft = 0;
    int m_nResultMiddle = 0;
    int m_nResultRight = 0;
    QFont m_font;
    COLORREF m_clrText;
    RECT m_rcText{};
    int m_nType = MBT_OK;
    QString m_strText;

    const DlgMessageOptions& options() const { return m_options; }

protected:
    void paintClient(QPainter& dc) override;

private:
    void answer(int result);

    DlgMessageOptions m_options;
};

// A modal box with this text; returns the answer (IDOK, IDCANCEL, IDYES or IDNO). fontHeight other
// than 0 replaces the box's text height: a tool asks for a smaller one for a longer text.
INT_PTR ShowMessage(UINT type, const QString& text, int fontHeight = 0);
// The same with the string-table text of stringId; the UI hooks see the id as the caption. Note
// the order: id first, then type.
INT_PTR ShowMessageId(UINT stringId, UINT type, int fontHeight = 0);
// An information box by string id with its OK button.
INT_PTR ShowMessageBoxById(UINT stringId);
