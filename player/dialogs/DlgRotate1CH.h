#pragma once
// Flip or rotation of the pictures (template 118): six radios, of which 90 and 270 degrees stay
// hidden, and OK (170). A choice goes to the engine at once and into both of the caller's states.

#include "skin/DrawFrame.h"

class CSkinRadioButton;
class IMediaEngine;

class CDlgRotate1CH : public CDrawFrame {
public:
    explicit CDlgRotate1CH(QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The action of one radio.
    void OnRotateRadio(UINT id);

    // Set by the caller before DoModal; both states always hold the same value (360: none).
    int* m_pRotateFront = nullptr;
    int* m_pRotateRear = nullptr;
    IMediaEngine* m_pVlc = nullptr;

    static constexpr UINT kTemplateId = 118;

private:
    // Checks the radio of a state (VFLIP 0, HFLIP 1, 90, 180, 270, FLIP Cancel otherwise) alone.
    void checkOnly(int state);
    CSkinRadioButton* radio(int id) const;
};
