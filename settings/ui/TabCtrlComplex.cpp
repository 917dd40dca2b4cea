/*
 * Implements the tab control with a private QTabBar subclass that sizes and paints the tabs, while
 * the control keeps the fonts, places the bar and the pages, and paints the accent bar and the
 * border. Each page is stored as its tab's data, so GetItemPage finds it by tab index even after a
 * drag reorders the tabs. Selection flows from the bar's currentChanged signal to showSelectedPage
 * and then to m_onPageSelected. RecalcLayout runs on every resize, font change and added tab.
 */
#include "settings/ui/TabCtrlComplex.h"

#include "platform/ui/ColorConvert.h"
#include "skin/GdiDraw.h"
#include "skin/SkinPalette.h"

#include <QtGui/QPainter>
#include <QtWidgets/QTabBar>

#include <algorithm>

// The tab row: every tab as wide as the widest title needs (less when they do not all fit), drawn
// as flat bars in the skin's colours.
class TabCtrlComplex::TabBar : public QTabBar {
public:
    explicit TabBar(TabCtrlComplex* owner) : QTabBar(owner), m_owner(owner)
    {
        // Tabs keep the size from tabSizeHint instead of stretching across the bar; with scroll
        // buttons off, a crowded row relies on equalWidth's cap.
        setExpanding(false);
        setUsesScrollButtons(false);
        setElideMode(Qt::ElideRight);
        setDrawBase(false);
        setMovable(true);
        setMouseTracking(true);
        // paintEvent fills the whole bar, so Qt need not clear it first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    int rowHeight() const
    {
        const QFontMetrics normal(m_owner->m_fontNormal);
        const QFontMetrics selected(m_owner->m_fontSelected);
        // The row fits the taller of the two fonts plus 10 pixels, so selecting a tab in the other
        // font never changes the height: line heights 16 and 18 give 28.
        return std::max(normal.height(), selected.height()) + 10;
    }

    int equalWidth() const
    {
        int widest = 0;
        const QFontMetrics normal(m_owner->m_fontNormal);
        const QFontMetrics selected(m_owner->m_fontSelected);
        for (int i = 0; i < count(); ++i) {
            widest = std::max(
                {widest, normal.horizontalAdvance(tabText(i)), selected.horizontalAdvance(tabText(i))});
        }
        // Example: a widest title of 80 pixels gives 104; in a control 300 wide with four tabs the
        // cap is 75, so every tab is 75. With no tabs the cap is skipped, which avoids dividing by
        // zero.
        const int natural = widest + 2 * kPadding;
        return count() == 0 ? natural : std::min(natural, std::max(m_owner->width(), 1) / count());
    }

protected:
    // Every tab gets the same size, whatever its index.
    QSize tabSizeHint(int) const override { return QSize(equalWidth(), rowHeight()); }
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), toQColor(g_ColorBack));
        // Hover is worked out at paint time from the cursor, which is why moving the mouse and
        // leaving the bar both ask for a repaint.
        const QPoint mouse = mapFromGlobal(QCursor::pos());
        for (int i = 0; i < count(); ++i) {
            // Each tab leaves kGap pixels free on its right, so neighbouring bars stay apart.
            const QRect r = tabRect(i).adjusted(0, 0, -kGap, 0);
            const bool selected = i == currentIndex();
            const bool hover = !selected && underMouse() && r.contains(mouse);
            const COLORREF fill = selected ? g_ColorAccent : hover ? g_ColorHover : g_ColorFace;
            p.fillRect(r, toQColor(fill));
            p.setPen(toQColor(selected ? g_ColorAccentText : g_ColorText));
            const QFont& font = selected ? m_owner->m_fontSelected : m_owner->m_fontNormal;
            p.setFont(font);
            const QRect textRect = r.adjusted(kTextInset, 0, -kTextInset, 0);
            const QString text = QFontMetrics(font).elidedText(tabText(i), Qt::ElideRight, textRect.width());
            const bool elided = text != tabText(i);
            DrawTextFlags(p, textRect, Qt::AlignCenter | Qt::TextSingleLine, text, elided);
            // A shortened title shows whole in the tab's tooltip.
            if (const QString tip = elided ? tabText(i) : QString(); tabToolTip(i) != tip)
                setTabToolTip(i, tip);
        }
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        QTabBar::mouseMoveEvent(e);
        update();
    }

    void leaveEvent(QEvent* e) override
    {
        QTabBar::leaveEvent(e);
        update();
    }

private:
    static constexpr int kPadding = 12;
    static constexpr int kTextInset = 3;
    static constexpr int kGap = 2;
    TabCtrlComplex* m_owner;
};

TabCtrlComplex::TabCtrlComplex(QWidget* parent) : CWnd(parent), m_pTabBar(new TabBar(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The page is shown before the callback runs, so the callback sees it visible; index -1 means
    // no tab is current and calls nothing.
    QObject::connect(m_pTabBar, &QTabBar::currentChanged, this, [this](int index) {
        showSelectedPage();
        if (m_onPageSelected && index >= 0)
            m_onPageSelected(GetItemPage(index));
    });
}

void TabCtrlComplex::AddTab(QWidget* page, const QString& title)
{
    if (!page)
        return;
    // Linear search by page pointer; a page already held is ignored and keeps its first title.
    for (int i = 0; i < GetItemCount(); ++i) {
        if (GetItemPage(i) == page)
            return;
    }
    page->setParent(this);
    page->hide();
    const int index = m_pTabBar->addTab(title);
    // The page rides in the tab's data, so it stays with its tab when the user drags tabs into
    // another order.
    m_pTabBar->setTabData(index, QVariant::fromValue(static_cast<QObject*>(page)));
    RecalcLayout();
    // Called again here because the page is attached to its tab only after addTab has returned.
    showSelectedPage();
}

void TabCtrlComplex::SetFonts(const QFont& normal, const QFont& selected)
{
    m_fontNormal = normal;
    m_fontSelected = selected;
    // The row height depends on both fonts, so the layout is redone.
    m_pTabBar->setFont(normal);
    RecalcLayout();
}

void TabCtrlComplex::RecalcLayout()
{
    const int rowHeight = m_pTabBar->rowHeight();
    m_pTabBar->setGeometry(0, 0, width(), rowHeight);
    const QRect area = GetPageArea();
    for (int i = 0; i < GetItemCount(); ++i) {
        if (QWidget* page = GetItemPage(i))
            page->setGeometry(area);
    }
    update();
}

QTabBar* TabCtrlComplex::GetTabBar() const
{
    return m_pTabBar;
}

int TabCtrlComplex::GetItemCount() const
{
    return m_pTabBar->count();
}

QString TabCtrlComplex::GetItemText(int index) const
{
    return m_pTabBar->tabText(index);
}

QWidget* TabCtrlComplex::GetItemPage(int index) const
{
    // Gives nullptr when the tab carries no page.
    return qobject_cast<QWidget*>(m_pTabBar->tabData(index).value<QObject*>());
}

int TabCtrlComplex::GetCurSel() const
{
    return m_pTabBar->currentIndex();
}

void TabCtrlComplex::SetCurSel(int index)
{
    m_pTabBar->setCurrentIndex(index);
}

QRect TabCtrlComplex::GetPageArea() const
{
    const int top = m_pTabBar->rowHeight() + kAccentBarHeight;
    // Example: a 300 x 200 control with a 28-pixel row gives top 30 and QRect(1, 30, 298, 169); a
    // width or height below zero is clamped to 0.
    return QRect(kBorder, top, std::max(width() - 2 * kBorder, 0), std::max(height() - top - kBorder, 0));
}

void TabCtrlComplex::showSelectedPage()
{
    const int selected = GetCurSel();
    for (int i = 0; i < GetItemCount(); ++i) {
        if (QWidget* page = GetItemPage(i))
            page->setVisible(i == selected);
    }
}

void TabCtrlComplex::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), toQColor(g_ColorBack));
    const int rowHeight = m_pTabBar->rowHeight();
    p.fillRect(QRect(0, rowHeight, width(), kAccentBarHeight), toQColor(g_ColorAccent));
    // The page area is widened back by the border on both sides and at the bottom, so the grey
    // outline runs around the pages; drawRect's extra pixel is taken off. Example: (1, 30, 298,
    // 169) becomes (0, 30, 300, 170), and the outline covers x 0 to 299 and y 30 to 199.
    const QRect area = GetPageArea().adjusted(-kBorder, 0, kBorder, kBorder);
    p.setPen(toQColor(g_ColorGrey));
    p.drawRect(area.adjusted(0, 0, -1, -1));
}

void TabCtrlComplex::resizeEvent(QResizeEvent* e)
{
    CWnd::resizeEvent(e);
    RecalcLayout();
}
