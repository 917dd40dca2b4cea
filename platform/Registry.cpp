#include "platform/Registry.h"

#include "platform/StateReset.h"

#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>

#include <sys/stat.h>
#include <mutex>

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

// The file as last read, kept while it stays the same on disk: the player asks for dozens of values
// while its window is made, and reading and parsing the whole file for each showed in its start-up.
// Any write, ours or another program's (the update program shares the file), changes what stat
// gives, and the next read parses the file again.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp& o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

FileStamp stampOf(const QString& path)
{
    FileStamp stamp;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = st.st_mtim;
    stamp.changed = st.st_ctim;
    return stamp;
}

// The key as QSettings looks it up: no empty parts between, before or after its slashes.
QString normalizedKey(const QString& key)
{
    return key.split('/', Qt::SkipEmptyParts).join('/');
}

struct ReadCache {
    std::mutex lock;
    QString path;
    FileStamp stamp;
    bool ok = false;
    QSettings::SettingsMap values;
};

ReadCache& readCache()
{
    static ReadCache cache;
    return cache;
}

void forget(ReadCache& cache)
{
    cache.path.clear();
    cache.stamp = FileStamp();
    cache.ok = false;
    cache.values.clear();
}

const StateReset reset([] {
    ReadCache& cache = readCache();
    const std::lock_guard<std::mutex> hold(cache.lock);
    forget(cache);
});

bool store(const QString& key, const QString& value)
{
    ReadCache& cache = readCache();
    const std::lock_guard<std::mutex> hold(cache.lock);
    forget(cache);
    QSettings settings(registryIniPath(), QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool fetch(const QString& key, QString& value)
{
    ReadCache& cache = readCache();
    const std::lock_guard<std::mutex> hold(cache.lock);
    const QString path = registryIniPath();
    const FileStamp stamp = stampOf(path);
    if (cache.path != path || !(cache.stamp == stamp)) {
        QSettings settings(path, QSettings::IniFormat);
        cache.path = path;
        cache.stamp = stamp;
        cache.ok = settings.status() == QSettings::NoError;
        cache.values.clear();
        for (const QString& k : settings.allKeys())
            cache.values.insert(k, settings.value(k));
    }
    if (!cache.ok)
        return false;
    const QVariant v = cache.values.value(normalizedKey(key));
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
