#pragma once
// The "General Setting" page on template 116's grid of eleven rows: the file deletion method with
// its storage-ratio slider and labels (or deletion by date on 101 and 102), the impact sensing
// alarm, the device's time zone, the device time, the player's save folder, the card's firmware
// version and, on the models with a screen, the LCD rows. Each choice is written into the dialog's
// record at once; the save folder is the player's own setting and takes effect at once, also when
// the dialog is cancelled.

#include "settings/GeneralPage.h"
#include "settings/StorageRatio.h"
#include "settings/ui/OptionPage.h"

#include <QtCore/QDateTime>

#include <array>

class CDateCtrl;
class CDropButton;
class COptionDeleteType;
class COptionLine;
class COptionString;
class CSkinRadioButton;
class CSkinSlider;
class QLineEdit;
class QPainter;
struct SliderRangeNotify;

class CDlgTabOption3 : public COptionPage {
public:
    CDlgTabOption3(QWidget* parent, CStructSetup* setup);

    static constexpr UINT kTemplateId = 116;
    static constexpr int kRadios = 44;
    static constexpr UINT kSavePathId = 361;
    static constexpr UINT kSliderId = 271;
    static constexpr UINT kFirstRatioLabelId = 276;
    static constexpr UINT kTimeZoneButtonId = 102;

    // Shows the model's row titles and separators; sets m_LcdStandbyCodes.
    void ShowRowCaptions();
    // Captions and shows the model's radios, creates the time-zone button and the picker, and
    // places the slider, the path box and the firmware text in their rows.
    void CreateRowControls();
    // Shows the record, repairing what the page repairs.
    void LoadFromSetup() override;
    // OK: writes the confirmed device time (models with the time row).
    void ApplyTimeSetting() override;
    void OnRadioClick(UINT id);
    void OnSliderMoved(const SliderRangeNotify* notify);
    void ShowRatioLabels();
    // The folder chooser of the path box; a chosen folder is stored at once.
    void ChooseSavePath();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    BYTE* Record() const;
    COptionString* Title(int row) const { return m_Captions[std::size_t(row - 1)]; }
    COptionLine* Line(int row) const { return m_Lines[std::size_t(row - 1)]; }
    CSkinRadioButton* Radio(UINT id) const;
    // The rectangle a widget takes in a row: across the row's four radios, at their height.
    RECT RowRect(int row) const;

    std::array<COptionString*, kGeneralRows> m_Captions{};
    std::array<COptionLine*, kGeneralRows> m_Lines{};
    std::array<CSkinRadioButton*, kRadios> m_Radios{};
    QLineEdit* m_SavePathEdit = nullptr;
    CSkinSlider* m_Slider = nullptr;
    std::array<COptionDeleteType*, 3> m_RatioLabels{};
    CDropButton* m_pTimeZoneButton = nullptr;
    CDateCtrl* m_pDateCtrl = nullptr;
    QDateTime m_DeviceTime;
    int m_nFirmwareRow = 0;
    RECT m_rcFirmware{};
    QString m_strFirmware;
    BOOL m_bRatioShown = FALSE;
    int m_nNormalRatio = 0;
    int m_nEventRatio = 0;
    int m_nParkingRatio = 0;
    std::array<BYTE, 4> m_LcdStandbyCodes{1, 2, 3, 4};

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // The background, the bands of the highlighted rows and the firmware text.
    void PaintPage(QPainter& p);
    GeneralPageRows rows() const;
    void applyRatio(const StorageRatioView& view);
    void checkOnly(const std::vector<UINT>& checked, const std::vector<UINT>& unchecked);
    void OnDateChanged();
    void OnTimeZoneChosen(int row);
};
