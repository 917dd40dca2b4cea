/*
 * Loads pages into a hidden page model and turns "app:" addresses into OnAppCmd calls instead of
 * fetches. Navigate always asks OnBeforeNavigate2 first, so an override can veto any load.
 * NavigateStringUrl joins a string resource's path to the update server's root.
 */
#include "player/map/HtmlCtrl.h"

#include "platform/StringTable.h"
#include "updater/UpdateServer.h"

CHtmlCtrl::CHtmlCtrl(QWidget* parent) : CWnd(parent)
{
    hide();
}

void CHtmlCtrl::Navigate(const QString& url)
{
    BOOL cancel = FALSE;
    OnBeforeNavigate2(url, &cancel);
    if (cancel)
        return;
    m_Page.load(QUrl(url), m_FetchTimeoutMs);
}

void CHtmlCtrl::OnBeforeNavigate2(const QString& url, BOOL* cancel)
{
    static const QString appPrefix = QStringLiteral("app:");
    if (url.startsWith(appPrefix, Qt::CaseInsensitive)) {
        *cancel = TRUE;
        OnAppCmd(url.mid(appPrefix.size()));
    }
}

QString StringResourcePageUrl(UINT stringId)
{
    const QString path = loadString(stringId);
    if (path.trimmed().isEmpty())
        return {};
    const QString host = UpdateServerRoot(UpdateServerAddress());
    if (host.isEmpty())
        return {};
    // A path without a leading slash gets one: "map.html" becomes the host followed by
    // "/map.html".
    return host + (path.startsWith(u'/') ? path : QStringLiteral("/") + path);
}

BOOL NavigateStringUrl(CHtmlCtrl* view, UINT stringId)
{
    const QString url = StringResourcePageUrl(stringId);
    if (!view || url.isEmpty())
        return FALSE;
    view->Navigate(url);
    return TRUE;
}
