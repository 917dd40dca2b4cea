#include "platform/Registry.h"

#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>

namespace {

// Values carry their type in front, so that a DWORD is never read as a string or the other way round.
const QString kStringTag = QStringLiteral("sz:");
const QString kDwordTag = QStringLiteral("dword:");

// A string value's text is read into 260 characters including its terminating null.
constexpr qsizetype kMaxStringLength = 259;

QString settingsKey(const QString& subKey, const QString& valueName)
{
    QString group = subKey;
    group.replace('\\', '/');
    // A value name may hold characters that QSettings reads as group separators.
    QString name = valueName;
    name.replace('%', QLatin1String("%25"))
        .replace('/', QLatin1String("%2F"))
        .replace('\\', QLatin1String("%5C"));
    return group + '/' + name;
}

bool store(const QString& key, const QString& value)
{
    QSettings settings(registryIniPath(), QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool fetch(const QString& key, QString& value)
{
    QSettings settings(registryIniPath(), QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return false;
    const QVariant v = settings.value(key);
    if (!v.isValid() || v.typeId() != QMetaType::QString)
        return false;
    value = v.toString();
    return true;
}

}  // namespace

QString registryIniPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Kestrova Carvault/registry.ini");
}

BOOL RegSetString(const QString& subKey, const QString& valueName, const QString& text)
{
    return store(settingsKey(subKey, valueName), kStringTag + text) ? TRUE : FALSE;
}

BOOL RegGetString(const QString& subKey, const QString& valueName, QString& text)
{
    QString stored;
    if (!fetch(settingsKey(subKey, valueName), stored) || !stored.startsWith(kStringTag))
        return FALSE;
    QString value = stored.mid(kStringTag.size());
    if (value.size() > kMaxStringLength)
        return FALSE;
    // The text ends at its first null, as a stored multi-string would.
    const qsizetype nul = value.indexOf(QChar(0));
    text = nul < 0 ? value : value.left(nul);
    return TRUE;
}

BOOL RegSetDword(const QString& subKey, const QString& valueName, DWORD value)
{
    return store(settingsKey(subKey, valueName), kDwordTag + QString::number(value)) ? TRUE : FALSE;
}

BOOL RegGetDword(const QString& subKey, const QString& valueName, DWORD* value)
{
    QString stored;
    if (!value || !fetch(settingsKey(subKey, valueName), stored) || !stored.startsWith(kDwordTag))
        return FALSE;
    bool ok = false;
    const uint v = stored.mid(kDwordTag.size()).toUInt(&ok);
    if (!ok)
        return FALSE;
    *value = DWORD(v);
    return TRUE;
}
