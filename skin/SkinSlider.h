#pragma once
// The painted slider of the skin in four modes: the volume wedge with its muting label and
// percentage, a stepped slider with a red filled part, an inner stepped slider and a two-thumb
// range on a ten-step scale. The owner writes mode, minimum and maximum directly. Every press and
// drag posts WM_USER / SN_SLIDER_MOVED: the position itself for the wedge, else the address of a
// record inside the slider, overwritten by the next post. A slider without width or without range
// (maximum = minimum) ignores the mouse and draws no thumb.

#include "platform/ui/Wnd.h"
#include "skin/SkinCodes.h"
#include "skin/TGraphics.h"

#include <optional>

class OffscreenImage;

enum SkinSliderMode : int {
    SKS_CONTINUOUS = 0,
    SKS_STEPPED = 1,
    SKS_INNER_STEPPED = 2,
    SKS_RANGE = 3,
};

// The smallest step i in [from, to) with i*d - d/2 < x < i*d + d/2.
std::optional<int> SliderStepAt(double x, double d, int from, int to);
// The value a press or drag at x gives in SKS_STEPPED (a position) or SKS_INNER_STEPPED (a step).
std::optional<int> SliderStepValue(int mode, int x, int width, int min, int max);
// The value a drag at x gives the active thumb (0 first, 1 second) in SKS_RANGE.
std::optional<int> SliderRangeValue(int thumb, int x, int width, int min, int max, int first, int second);
// The thumb a press picks in SKS_RANGE: 0 first, 1 second, 2 none.
int SliderRangeThumbAt(int x, int y, int width, int height, int first, int second);

class CSkinSlider : public CWnd {
public:
    explicit CSkinSlider(QWidget* parent = nullptr, int id = 0);

    BOOL SetPos(int pos);
    void SetThumbs(int value, int span, BOOL twoThumbs);

    BOOL m_bEnabled = TRUE;
    double m_fSavedFraction = 0;
    int m_nSavedPos = 0;
    BOOL m_bMuted = FALSE;
    BOOL m_bLabelHover = FALSE;
    int m_nMode = SKS_CONTINUOUS;
    int m_nMin = 0;
    int m_nMax = 100;
    RECT m_rcClient{};
    double m_fStep = 0;
    int m_nPos = -1;
    int m_nFirst = 0;
    int m_nSecond = 0;
    int m_nActiveThumb = 2;
    CTGraphics m_graphics;
    double m_fFraction = 0.5;
    BOOL m_bShaded = FALSE;
    BOOL m_bDragging = FALSE;
    SliderValueNotify m_valueNotify;
    SliderRangeNotify m_rangeNotify;

    // The slider as it is painted now, client size.
    QImage Render();
    // Whether a point lies in the muting label's box.
    static bool InLabelBox(int x, int y);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    bool usable() const;
    void post(LPARAM value);
    void setLevelFromX(int x);
    void applyStep(int x, bool press);
    void paintTo(OffscreenImage& dc);
    void paintSteps(OffscreenImage& dc);
    void paintWedge(OffscreenImage& dc);
};
