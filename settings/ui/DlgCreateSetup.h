#pragma once
// The create-settings dialog: one button per device model. A press writes that model's factory
// record as a new settings file in the card root's Setup folder, makes it the open model, gives
// the main window the new file's size and ends with 1; a file that cannot be written is reported
// and the dialog stays open. OK, Esc and closing the window end it with 2.

#include "skin/DrawFrame.h"

#include <QtCore/QString>

class CDlgCreateSetup : public CDrawFrame {
public:
    explicit CDlgCreateSetup(QWidget* parent = nullptr);

    // The card root the file goes to; an empty root leaves the one kept.
    void SetTargetRoot(const QString& root);
    const QString& TargetRoot() const { return m_strRoot; }

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnModelButton(UINT buttonId);

    static constexpr UINT kTemplateId = 107;

private:
    QString m_strRoot;
};
