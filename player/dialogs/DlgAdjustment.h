#pragma once
// The picture adjustment of the players (template 105): brightness (slider 129) and contrast
// (slider 130) in seven steps from 0.4 to 1.6. Each move is written into the caller's value and
// applied at once; Cancel (133) puts back the values of the starting positions, OK (170) keeps them.

#include "skin/DrawFrame.h"

class CSkinSlider;
class IMediaEngine;

// The value a slider position stands for: 0.4 + 0.2 x position, as the nearest double to that
// decimal.
double AdjustmentValue(int position);
// The slider position of a value: its step when the value lies on the 0.2 grid (within float
// error), the step below otherwise, kept within 0-6.
int AdjustmentPosition(float value);

class CDlgAdjustment : public CDrawFrame {
public:
    explicit CDlgAdjustment(QWidget* parent = nullptr);

    // The caller's values, written while the dialog runs; the night flag shows both sliders at 1.0.
    void Init(float* contrast, float* brightness, BOOL nightMode);

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void reject() override;

    // The players the values are applied to; set by the caller before DoModal.
    IMediaEngine* m_pVlc = nullptr;
    float* m_pContrast = nullptr;
    float* m_pBrightness = nullptr;
    BOOL m_bNightMode = FALSE;
    int m_nStartContrast = 3;
    int m_nStartBrightness = 3;
    CSkinSlider* m_pBrightnessSlider = nullptr;
    CSkinSlider* m_pContrastSlider = nullptr;

    static constexpr UINT kTemplateId = 105;

protected:
    void paintClient(QPainter& dc) override;

private:
    void OnSliderMoved(int id, int position);
    void OnCancel();
};
