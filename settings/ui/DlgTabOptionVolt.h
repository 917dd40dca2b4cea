#pragma once
// The "Voltage Setting" page (codes 302, 304-306) on template 112: per month the battery type and
// the cut-off level list, the level mode row and the cut-off time list. Every click and list choice
// edits the record at once through the page's model; the page shows what the model says.

#include "settings/VoltagePage.h"
#include "settings/ui/OptionPage.h"

#include <array>

class CDropButton;
class COptionLine;
class COptionString;
class CSkinRadioButton;

class CDlgTabOptionVolt : public COptionPage {
public:
    CDlgTabOptionVolt(QWidget* parent, CStructSetup* setup);

    static constexpr UINT kTemplateId = 112;
    static constexpr int kRadios = 56;

    void LoadFromSetup() override;
    void OnRadioClick(UINT id);
    // TRUE shows all 24 month buttons and loads the record, which hides those that do not apply.
    void ShowMonthLists(BOOL show);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Captions 373-386, lines 362-364, radios 199-202 and 207-258.
    COptionString* Caption(UINT id) const;
    COptionLine* Line(UINT id) const;
    CSkinRadioButton* Radio(UINT id) const;

    const VoltagePageModel& Model() const { return m_model; }

    std::array<CDropButton*, 12> m_pDropLevel12V{};
    std::array<CDropButton*, 12> m_pDropLevel24V{};
    CDropButton* m_pDropCutTime = nullptr;
    std::array<RECT, 12> m_rcLevelArea{};
    std::array<VoltMonthRow, 12> m_MonthRows{};
    int m_nLevelRows12V = 0;
    int m_nLevelRows24V = 0;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void ShowRowCaptions();
    void CreateLevelControls();
    CDropButton* createDrop(UINT id, const QString& caption, const RECT& rect, const char* const* rows,
                            int count);
    // Month m as the model shows it: its radio and list of the type, the row as caption and selection.
    void showMonth(int month);
    void applyUpdate(const VoltPageUpdate& change);
    void PaintPage(QPainter& p);

    BYTE* record() const;

    VoltagePageModel m_model;
    std::array<COptionLine*, 3> m_Lines{};
    std::array<COptionString*, 14> m_Captions{};
    std::array<CSkinRadioButton*, kRadios> m_Radios{};
};
