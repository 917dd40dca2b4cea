#pragma once
// The settings dialog's tab control: a row of equally wide flat tabs over a thin accent bar, and
// below them the page area, inset by a one-pixel border, where the page window of the selected tab
// shows (the others are hidden). Pages are child windows of the control. Tabs can be dragged into
// another order with the mouse; a page keeps its tab wherever that goes.

#include "platform/ui/Wnd.h"

#include <QtGui/QFont>

#include <functional>

class QTabBar;

class TabCtrlComplex : public CWnd {
public:
    explicit TabCtrlComplex(QWidget* parent = nullptr);

    // Adds a tab after the last one for page, which becomes a child of the control; a page the
    // control already holds is not added again. The first tab added is the selected one.
    void AddTab(QWidget* page, const QString& title);
    // Fonts of the normal and of the selected tab (the control keeps copies).
    void SetFonts(const QFont& normal, const QFont& selected);
    // Places the tab row and the page area in the control's current size.
    void RecalcLayout();

    int GetItemCount() const;
    QString GetItemText(int index) const;
    QWidget* GetItemPage(int index) const;
    int GetCurSel() const;
    void SetCurSel(int index);
    QTabBar* GetTabBar() const;
    // The page area in the control's coordinates.
    QRect GetPageArea() const;

    // Called with the page of a tab that has just been made current by the user or by SetCurSel.
    std::function<void(QWidget* page)> m_onPageSelected;

    static constexpr int kAccentBarHeight = 2;
    static constexpr int kBorder = 1;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    class TabBar;

    void showSelectedPage();

    TabBar* m_pTabBar;
    QFont m_fontNormal;
    QFont m_fontSelected;
};
