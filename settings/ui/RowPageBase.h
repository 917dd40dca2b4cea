#pragma once
// The base of the settings pages made of rows: ten titles, ten separator lines and 44 radio
// buttons at the places of the page's template, shown, captioned and checked as the page's row
// model says for the open model, and the highlight bands behind even rows. A radio click asks the
// model for its effects, shows its messages first and then makes its writes in the record. Enter
// and Esc are swallowed on the page and its children, so they never reach the dialog.

#include "settings/OptionRowPage.h"
#include "settings/ui/OptionPage.h"

#include <array>

class COptionLine;
class COptionString;
class CSkinRadioButton;

// Where a template puts its rows, in dialog units, and the ids of its controls. Radios: row 1 has
// two lines (the first four ids and the next four), rows 2-10 four ids each after them.
struct RowPageTemplate {
    int titleX, titleWidth, titleHeight;
    std::array<int, 10> rowY;
    int secondLineY;
    std::array<int, 4> radioX;
    int radioWidth, radioHeight;
    int lineX, lineWidth;
    std::array<int, 10> lineY;
    UINT firstTitleId, firstLineId, firstRadioId;
};

// Template 114, which the driving page uses.
const RowPageTemplate& RowPageTemplate114();
// Templates 115 and 117, alike, which the parking and advanced pages use: one line of radios per row.
const RowPageTemplate& RowPageTemplateOneLine();

class CRowPageBase : public COptionPage {
public:
    CRowPageBase(QWidget* parent, CStructSetup* setup, const RowPageTemplate& layout);

    static constexpr int kRows = 10;
    static constexpr int kRadios = 44;

    // The rows of the open model.
    virtual OptionPageModel PageModel() const = 0;
    // What a click does; by default the radio's own write.
    virtual OptionEffects ClickEffects(UINT id) const;
    // What the page shows; by default the rows of PageModel().
    virtual OptionPageLayout PageLayout() const;
    // Loading the record with its repairs; by default the rows of PageModel().
    virtual OptionLoad LoadRecord(BYTE* record) const;
    // Whether row k (2-10) lies on a band; by default even rows whose line shows.
    virtual bool HasBand(int row) const;

    // Shows the titles and lines of the model's rows, with their highlight flags.
    void SetRowTitles();
    // Shows and captions the model's radios, all unchecked.
    void SetRowCaptions();
    void LoadFromSetup() override;
    void OnRadioClick(UINT id);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The current record of the open model in the dialog's store.
    BYTE* Record() const;

    COptionString* Title(int row) const { return m_titles[std::size_t(row - 1)]; }
    COptionLine* Line(int row) const { return m_lines[std::size_t(row - 1)]; }
    CSkinRadioButton* Radio(UINT id) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const RowPageTemplate& m_layout;
    std::array<COptionString*, kRows> m_titles{};
    std::array<COptionLine*, kRows> m_lines{};
    std::array<CSkinRadioButton*, kRadios> m_radios{};
};
