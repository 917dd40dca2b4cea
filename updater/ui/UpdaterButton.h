#pragma once
// The update program's skin button: the shared face, with the one caption this program has, "확인"
// on the OK button (1024) of its message box in caption mode 0, in both languages.

#include "skin/SkinButton.h"

inline constexpr int kUpdaterOkButtonId = 1024;

// The caption of a button of the update program; empty for every other control or mode.
QString UpdaterButtonCaption(int id, int captionMode);

class UpdaterButton : public CSkinButton {
public:
    explicit UpdaterButton(QWidget* parent = nullptr, int id = 0);

    QString caption() const { return UpdaterButtonCaption(GetDlgCtrlID(), m_nCaptionMode); }
    // The face with the caption, client size.
    QImage RenderWithCaption();

protected:
    void paintEvent(QPaintEvent*) override;
};
