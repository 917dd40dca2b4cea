#include "updater/UpdateServer.h"

#include "platform/Registry.h"

QString UpdateServerAddress()
{
    QString address;
    if (!RegGetString(kPlayerRegistryKey, kUpdateServerValueName, address))
        return {};
    return address.trimmed();
}

QString UpdateServerBaseUrl(const QString& address, int countryCode)
{
    QString base = address.trimmed();
    if (base.isEmpty())
        return {};
    if (!base.contains(QStringLiteral("://")))
        base.prepend(QStringLiteral("http://"));
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + (countryCode == 82 ? QStringLiteral("/VozirOrivava/") : QStringLiteral("/VozirOrivava_en/"));
}

QString UpdateServerBaseUrl(int countryCode) { return UpdateServerBaseUrl(UpdateServerAddress(), countryCode); }
