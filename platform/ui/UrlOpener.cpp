/*
 * Checks that an address is an absolute http or https one with a host, then opens it through a
 * replaceable opener.
 */
#include "platform/ui/UrlOpener.h"

#include <QtGui/QDesktopServices>

namespace {

UrlOpener& opener()
{
    static UrlOpener current;
    return current;
}

}  // namespace

void setUrlOpener(UrlOpener replacement)
{
    opener() = std::move(replacement);
}

bool openWebAddress(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return false;
    // An empty std::function tests false, which is how setUrlOpener({}) goes back to
    // QDesktopServices.
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}
