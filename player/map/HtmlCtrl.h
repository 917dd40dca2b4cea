#pragma once
// A page held by the program and never shown: a hidden control over a page model. Addresses that
// begin with "app:" (any case) are commands for the program and never navigate. The browser's
// geometry, scroll bars and emulation mode have no counterpart here.

#include "platform/HtmlPage.h"
#include "platform/ui/Wnd.h"

#include <QtCore/QString>

class CHtmlCtrl : public CWnd {
public:
    explicit CHtmlCtrl(QWidget* parent = nullptr);

    // Navigates to the address; "app:" addresses go to OnAppCmd instead.
    void Navigate(const QString& url);

    HtmlPage& page() { return m_Page; }
    const HtmlPage& page() const { return m_Page; }

    // Fetches get this time-out (tests shorten it).
    void setFetchTimeoutMs(int ms) { m_FetchTimeoutMs = ms; }

protected:
    // TRUE in *cancel stops the navigation.
    virtual void OnBeforeNavigate2(const QString& url, BOOL* cancel);
    virtual void OnAppCmd(const QString& command) {}

private:
    HtmlPage m_Page;
    int m_FetchTimeoutMs = kPageFetchTimeoutMs;
};

// Navigates the view to the page of a string resource: the string's path in the current UI language
// on the map page host, which is the update server's address. No page when the string is empty or
// blank, or when no server is set. FALSE when nothing was navigated.
BOOL NavigateStringUrl(CHtmlCtrl* view, UINT stringId);

// The address of a string resource's page, as NavigateStringUrl builds it; empty for no page.
QString StringResourcePageUrl(UINT stringId);
