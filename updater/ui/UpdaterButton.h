#pragma once
// The update program's skin button: the shared face, with the one caption this program has, its
// table's string 2008 ("OK", or its Korean text) in the language of the program's messages (chosen by the
// country code), on the OK button (1024) of its message box in caption mode 0.

#include "skin/SkinButton.h"

inline constexpr int kUpdaterOkButtonId = 1024;
inline constexpr UINT kUpdaterOkStringId = 2008;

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
