#include "player/map/HtmlMap.h"

#include "platform/ui/UrlOpener.h"

CHtmlMap::CHtmlMap(QWidget* parent) : CHtmlCtrl(parent) {}

void CHtmlMap::SetPosition(const QString& x, const QString& y)
{
    if (!page().hasDocument())
        return;
    for (HtmlInput& input : page().inputs()) {
        if (input.name == u"X")
            input.value = x;
        else if (input.name == u"Y")
            input.value = y;
    }
}

void CHtmlMap::ReadLinkUrl()
{
    if (!page().hasDocument())
        return;
    for (const HtmlInput& input : page().inputs()) {
        if (input.name == u"link_url")
            m_strLinkUrl = input.value;
    }
}

BOOL CHtmlMap::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_LBUTTONUP) {
        ReadLinkUrl();
        // The page's link comes from the network: only web addresses are opened, never a program
        // or a local path.
        openWebAddress(m_strLinkUrl);
    }
    return CHtmlCtrl::PreTranslateMessage(pMsg);
}
