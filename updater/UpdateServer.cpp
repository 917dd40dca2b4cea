/*
 * Reads the server address from the registry and builds from it the root and the folder URL that
 * every update file's name is appended to.
 */
#include "updater/UpdateServer.h"

#include "platform/Registry.h"

QString UpdateServerAddress()
{
    QString address;
    if (!RegGetString(kPlayerRegistryKey, kUpdateServerValueName, address))
        return {};
    return address.trimmed();
}

QString UpdateServerRoot(const QString& address)
{
    QString root = address.trimmed();
    if (root.isEmpty())
        return {};
    if (!root.contains(QStringLiteral("://")))
        root.prepend(QStringLiteral("http://"));
    while (root.endsWith(u'/'))
        root.chop(1);
    return root;
}

QString UpdateServerBaseUrl(const QString& address, int countryCode)
{
    const QString base = UpdateServerRoot(address);
    if (base.isEmpty())
        return {};
    return base +
           (countryCode == 82 ? QStringLiteral("/VozirOrivava/") : QStringLiteral("/VozirOrivava_en/"));
}

QString UpdateServerBaseUrl(int countryCode)
{
    return UpdateServerBaseUrl(UpdateServerAddress(), countryCode);
}
