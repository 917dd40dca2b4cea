#pragma once
// The skinned push button: a flat face with a white frame, a caption found by its control id (or,
// in the message box, by the box's type), media glyphs on the player's transport buttons, hover and
// press tracked by itself. Buttons lined up in a row or a column draw their captions at one size. A click
// (left button released over it) posts WM_USER / SN_BUTTON_CLICK with the control id to the parent.

#include "platform/ui/Wnd.h"
#include "skin/SkinCodes.h"
#include "skin/TGraphics.h"

#include <QtCore/QStringList>

#include <vector>

class OffscreenImage;

// Where a button's caption comes from: a string id, an entry of the button's own texts, or nothing.
struct SkinCaptionSource {
    int stringId = 0;    // > 0: the string-table text of that id
    int textIndex = -1;  // >= 0: that entry of m_texts
    friend bool operator==(const SkinCaptionSource&, const SkinCaptionSource&) = default;
};

// The caption source of a button by control id and caption mode. Four buttons have a second caption
// that their owner switches on: Play (172) while playing, Event Area (140) while the area is edited,
// Map OnOff (166) while the map panel is shown, LED (167) while a message is modified.
SkinCaptionSource SkinButtonCaptionSource(int id, int captionMode, bool toggled);

struct SkinFontChoice {
    int height = 15;
    int weight = 400;
    friend bool operator==(const SkinFontChoice&, const SkinFontChoice&) = default;
};
SkinFontChoice SkinButtonFont(int id);

// Face fill and caption colour of a button in a state.
struct SkinButtonColors {
    COLORREF fill = 0;
    COLORREF text = 0;
};
SkinButtonColors SkinButtonFaceColors(int id, int state);

// The media glyph shapes of a transport button in client rectangle rc.
struct SkinGlyphBar {
    RECT fill;     // GDI rectangle: right and bottom excluded
    RECT outline;  // CTGraphics outline: both corners included
};
struct SkinGlyphs {
    std::vector<std::vector<POINT>> triangles;
    std::vector<SkinGlyphBar> bars;
};
SkinGlyphs SkinButtonGlyphs(int id, const RECT& rc, bool playing);
// The pixels a caption keeps clear between itself and the outline on each side.
inline constexpr int kSkinCaptionMargin = 2;
// Where the caption is laid out: inside the button's outline less the margin, or in the room beside
// its glyphs when a caption centred on the button would run into them.
RECT SkinButtonTextRect(int id, const RECT& rc, bool playing, const QFont& font, const QString& caption);
// The same for a caption of that advance in its font.
RECT SkinButtonTextRect(int id, const RECT& rc, bool playing, qreal captionWidth);
// The right-pointing triangle of the splitter knob (control 165).
std::vector<POINT> SkinKnobTriangle(const RECT& rc);

class CSkinButton : public CWnd {
public:
    explicit CSkinButton(QWidget* parent = nullptr, int id = 0);

    // Replaces entry index (0..99) of m_texts and repaints; any other index is ignored.
    void SetText(int index, const QString& text);
    // The caption the button shows now.
    QString CaptionText() const;
    // The narrowest width, at the button's height, at which every caption it can show (in either
    // state) fits beside its glyphs in a font of pixelSize, or of its own size when that is 0.
    int CaptionWidth(int pixelSize = 0) const;
    // Switches a two-caption button (and the play button's glyph) to its second state; repaints.
    void SetToggled(bool toggled);
    bool IsToggled() const { return m_bToggled; }

    int m_nState = SBS_NORMAL;
    CTGraphics m_graphics;
    RECT m_rcClient{};
    int m_nCaptionMode = -1;
    QStringList m_texts;

    static constexpr int kTextCount = 100;

    // The face as it is painted now, client size.
    QImage Render();

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void moveEvent(QMoveEvent*) override;

private:
    bool m_bToggled = false;
    // The last answer of wholeCaptionSize and what it was for.
    mutable QString m_wholeSizeKey;
    mutable int m_wholeSize = -1;

    QString captionIn(bool toggled) const;
    // The largest size every caption of this button is drawn whole in, in its own font and box; 0
    // when one of them does not fit even at the smallest size, -1 without a caption.
    int wholeCaptionSize() const;
    // The size the captions of the buttons in its font lined up with this one (a row, a column, or a
    // grid of both) share: the smallest of theirs, leaving out those that cannot fit; 0 for none.
    int rowCaptionSize() const;
    void setState(int state);
    void drawFace(OffscreenImage& dc);
};
