#include "player/mainwindow/KestrovaCarvaultPCPlayerDlg.h"

#include "common/ProgramState.h"
#include "player/mainwindow/MainWindowState.h"
#include "player/mainwindow/PlayWindow.h"
#include "player/mainwindow/ProgramIcon.h"
#include "player/map/HtmlMap.h"
#include "skin/ButtonRow.h"
#include "skin/GdiDraw.h"
#include "skin/SkinButton.h"

#include <QtCore/QTimer>
#include <QtGui/QResizeEvent>

#include <algorithm>
#include <vector>

// The main window's controls as the anchor layout sees them: client coordinates of the client
// widget, the map page by its id 100.
class CKestrovaCarvaultPCPlayerDlg::LayoutHost : public AnchorHost {
public:
    explicit LayoutHost(CKestrovaCarvaultPCPlayerDlg* dlg) : dlg_(dlg) {}

    std::optional<RECT> ClientRect() const override
    {
        const QWidget* client = dlg_->GetClientWidget();
        return RECT{0, 0, client->width(), client->height()};
    }
    std::optional<RECT> ChildRect(int id) const override
    {
        const QWidget* w = dlg_->GetDlgItem(id);
        if (!w)
            return std::nullopt;
        return fromQRect(w->geometry());
    }
    void MoveChild(int id, const RECT& rect) override
    {
        if (QWidget* w = dlg_->GetDlgItem(id)) {
            w->setGeometry(toQRect(rect));
            w->update();
        }
    }

private:
    CKestrovaCarvaultPCPlayerDlg* dlg_;
};

namespace {

struct AnchorGroup {
    std::vector<int> ids;
    UINT flags;
};

// The controls whose rectangles m_layoutRects records, in LayoutRectIndex order.
constexpr int kLayoutRectIds[LR_COUNT] = {184, 279, 100, 166, 178, 135};

constexpr UINT T = ANCHOR_TOP, L = ANCHOR_LEFT, R = ANCHOR_RIGHT, B = ANCHOR_BOTTOM;

// The two rows of transport and tool buttons, left to right, and the control they stop before.
const std::vector<int> kButtonRows[] = {{173, 176, 172, 141, 168, 186, 132},
                                        {169, 177, 134, 183, 140, 164, 137, 1188}};
constexpr int kButtonRowsEnd = 270;

}  // namespace

// The template sizes the buttons for their English captions: in other languages a row widens the
// buttons whose captions need it, into the room it has before the value panel, keeping its gaps.
void CKestrovaCarvaultPCPlayerDlg::fitButtonRows()
{
    const QWidget* end = GetDlgItem(kButtonRowsEnd);
    for (const std::vector<int>& row : kButtonRows) {
        std::vector<CSkinButton*> buttons;
        for (int id : row)
            if (auto* b = dynamic_cast<CSkinButton*>(GetDlgItem(id)))
                buttons.push_back(b);
        if (buttons.empty() || !end)
            continue;
        std::vector<ButtonRowSlot> rowSlots;
        std::vector<int> gaps;
        int room = end->geometry().left() - buttons.front()->geometry().left();
        for (size_t i = 0; i < buttons.size(); ++i) {
            const QRect r = buttons[i]->geometry();
            rowSlots.push_back({r.width(), buttons[i]->CaptionWidth(), 0});
            // The gap after each button, the last one before the value panel too.
            const int next = i + 1 < buttons.size() ? buttons[i + 1]->geometry().left()
                                                    : r.right() + 1 + (gaps.empty() ? 0 : gaps.front());
            gaps.push_back(next - (r.right() + 1));
            room -= gaps.back();
        }
        // What the captions need at the readable size counts only in a row too short for them whole.
        if (!ButtonRowFitsWhole(rowSlots, room))
            for (size_t i = 0; i < buttons.size(); ++i)
                rowSlots[i].readable = buttons[i]->CaptionWidth(kSmallestLabelFont);
        const std::vector<int> widths = FitButtonRow(rowSlots, room);
        int x = buttons.front()->geometry().left();
        for (size_t i = 0; i < buttons.size(); ++i) {
            const QRect r = buttons[i]->geometry();
            buttons[i]->setGeometry(x, r.top(), widths[i], r.height());
            x += widths[i] + gaps[i];
        }
    }
}

void CKestrovaCarvaultPCPlayerDlg::RegisterAnchors()
{
    fitButtonRows();
    if (!m_pLayoutHost)
        m_pLayoutHost = std::make_shared<LayoutHost>(this);
    m_Layout.SetOwner(m_pLayoutHost.get());
    const AnchorGroup groups[] = {
        {{257, 255, 256}, T | L},
        {{173, 176, 172, 141, 168, 132, 169, 186, 177, 134, 183, 140, 164}, L | B},
        {{274}, T | R},
        {{137}, L | B},
        {{178, 145, 136, 135, 139, 171, 147}, R | B},
        {{184, 1189, 1190}, T | R},
        {{191, 279, 270}, R | B},
        {{165}, R},
        {{166}, R | B},
        {{187}, L | R | B},
        {{195, 196}, T | R | B},
        {{192, 193, 194, 197, 189, 190}, T | L | R | B},
        {{100, 185, 1192}, R | B},
        {{1188}, L | B},
    };
    for (const AnchorGroup& g : groups)
        for (int id : g.ids)
            m_Layout.AddAnchor(id, g.flags);
    relayout();

    // The window gets no smaller than the size at which its controls still lie apart, with the map
    // panel shown or hidden.
    SIZE least{0, 0};
    for (int toggle : {0, 1}) {
        AnchorLayoutState state;
        state.listMapToggle = toggle;
        const SIZE s = m_Layout.MinimumClientSize(state, kLayoutRectIds);
        least = SIZE{std::max(least.cx, s.cx), std::max(least.cy, s.cy)};
    }
    const QSize frame = size() - GetClientWidget()->size();
    setMinimumSize(minimumSize().expandedTo(QSize(int(least.cx), int(least.cy)) + frame));
}

void CKestrovaCarvaultPCPlayerDlg::relayout()
{
    AnchorLayoutState state;
    state.viewMode = m_panes.ViewMode();
    state.splitterOffset = m_nSplitterOffset;
    state.lastSplitterOffset = &m_nLastSplitterOffset;
    state.listMapToggle = m_nListMapToggle;
    state.layoutRects = m_layoutRects;
    m_Layout.Relayout(state);
}

void CKestrovaCarvaultPCPlayerDlg::RepositionControls()
{
    for (int i = 0; i < LR_COUNT; ++i)
        m_layoutRects[i] = ClientRectOf(kLayoutRectIds[i]);
    relayout();
    GetClientWidget()->update();
}

void CKestrovaCarvaultPCPlayerDlg::HideMapPanel()
{
    m_nListMapToggle = 0;
    if (auto* toggle = dynamic_cast<CSkinButton*>(GetDlgItem(166)))
        toggle->SetToggled(false);
    GetDlgItem(185)->hide();
    if (m_Map)
        m_Map->hide();
    GetDlgItem(1192)->hide();
    RepositionControls();
}

void CKestrovaCarvaultPCPlayerDlg::resizeEvent(QResizeEvent* e)
{
    CDlgControl::resizeEvent(e);
    if (!m_pLayoutHost)
        return;
    // Sized below its smallest size from outside (an X server without a window manager that keeps to
    // the size hints), the window takes that size again rather than lay its controls over each other.
    const QSize least = size().expandedTo(minimumSize());
    if (least != size() && isVisible() && !isMinimized()) {
        resize(least);
        return;
    }
    relayout();
    GetClientWidget()->update();
    if (m_bControlsReady)
        RepositionControls();
}

void CKestrovaCarvaultPCPlayerDlg::RefreshPaneRects()
{
    m_panes.SetPaneRects(ClientRectOf(192), ClientRectOf(193));
}

void CKestrovaCarvaultPCPlayerDlg::paintEvent(QPaintEvent* e)
{
    CDlgControl::paintEvent(e);
    RefreshPaneRects();
    // The first picture of the window is out: the media engine is made next, unless a recording
    // opened before asked for it already. The icon the desktop shows for the window (the window draws
    // its own caption, without it) comes then too: the first picture read lists the image plugins.
    if (m_hIcon.isNull())
        QTimer::singleShot(0, this, [this] {
            if (!m_hIcon.isNull())
                return;
            m_hIcon = ProgramIcon();
            setWindowIcon(m_hIcon);
        });
    if (!m_mediaCreated)
        QTimer::singleShot(0, this, [this] { createMediaOnce(); });
}

bool CKestrovaCarvaultPCPlayerDlg::InSplitterBand(POINT pt) const
{
    if (m_bSplitterDrag)
        return true;
    const RECT v = ClientRectOf(m_panes.ViewMode() == VIEW_REAR ? 193 : 192);
    const RECT g = ClientRectOf(187);
    return pt.y >= v.bottom && pt.y <= g.top && pt.x >= g.left && pt.x <= g.right;
}
