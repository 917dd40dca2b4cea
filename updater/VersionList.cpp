/*
 * Reads the version list into items and chooses which items are updates for the player, the update
 * program and the device. ReadVersionList loads the list text once, then reads the item sections
 * in index order until it reaches the stated count or an item without a model. The selection
 * functions compare versions as ordinal strings. A flag in the model's row can also require the
 * firmware's first character to stay the same. DescribeVersion builds the text shown for one
 * selected item.
 */
#include "updater/VersionList.h"

#include "common/ModelTable.h"
#include "platform/ProfileText.h"

namespace {

// Buffer size passed for every value read, one more than the 2047 characters a value keeps.
constexpr DWORD kValueBufferSize = 2048;

// A model absent from the model table skips the first-character rule. For example, with current
// firmware "2.05", an item "3.00" is refused for a flagged model even though it sorts after
// "2.05".
bool firmwareQualifies(const CVozirOrivavaVersionInfo& item, const QString& firmwareVersion)
{
    const ModelRow* row = FindModelRowByServerName(item.m_strModel);
    if (row && row->updateKeepsFirstDigit && item.m_strVersion.left(1) != firmwareVersion.left(1))
        return false;
    return IsNewerVersion(item.m_strVersion, firmwareVersion);
}

}  // namespace

bool IsNewerVersion(const QString& candidate, const QString& current)
{
    return QString::compare(candidate, current, Qt::CaseSensitive) > 0;
}

QList<CVozirOrivavaVersionInfo> ReadVersionList(const QString& listFile, int countryCode)
{
    // One reading of the file serves every key: a list near its size bound holds tens of thousands
    // of items.
    ProfileText list;
    list.load(listFile, countryCode);
    QList<CVozirOrivavaVersionInfo> items;
    // A missing "items" key gives 0, so the list yields no items.
    const int count = list.integer(QStringLiteral("VozirOrivava"), QStringLiteral("items"), 0);
    for (int i = 0; i < count; ++i) {
        const QString section = QStringLiteral("item%1").arg(i);
        const auto read = [&](const char* key) {
            QString value;
            list.string(section, QLatin1String(key), QString(), value, kValueBufferSize);
            return value;
        };
        CVozirOrivavaVersionInfo item;
        item.m_strModel = read("model");
        // Items after this one are never read, even when "items" counts them.
        if (item.m_strModel.isEmpty())
            break;
        item.m_strFile = read("file");
        item.m_strInfo = read("info");
        item.m_strVersion = read("version");
        item.m_strSha1 = read("sha-1");
        items.append(item);
    }
    return items;
}

QList<CVozirOrivavaVersionInfo> SelectUpdaterItems(const QList<CVozirOrivavaVersionInfo>& items,
                                                   const QString& viewerItem, const QString& viewerVersion,
                                                   const QString& deviceModel, const QString& firmwareVersion)
{
    QList<CVozirOrivavaVersionInfo> selected;
    for (const CVozirOrivavaVersionInfo& item : items) {
        // Tested first, so an item whose model equals both viewerItem and deviceModel is taken
        // only as a player item.
        if (item.m_strModel == viewerItem) {
            if (IsNewerVersion(item.m_strVersion, viewerVersion))
                selected.append(item);
        } else if (!deviceModel.isEmpty() && item.m_strModel == deviceModel) {
            if (firmwareQualifies(item, firmwareVersion))
                selected.append(item);
        }
    }
    return selected;
}

void SelectPlayerUpdates(const QList<CVozirOrivavaVersionInfo>& items, const QString& viewerItemName,
                         const QString& viewerVersion, const QString& updaterItemName,
                         const QString& updaterVersion, const QString& deviceModelName,
                         const QString& firmwareVersion, QString& newFirmwareVersion,
                         QString& newViewerVersion, QString& newUpdaterVersion)
{
    for (const CVozirOrivavaVersionInfo& item : items) {
        // The else-if chain tests each item against one role only, in the order player, update
        // program, device.
        if (item.m_strModel == viewerItemName && IsNewerVersion(item.m_strVersion, viewerVersion))
            newViewerVersion = item.m_strVersion;
        else if (item.m_strModel == updaterItemName && IsNewerVersion(item.m_strVersion, updaterVersion))
            newUpdaterVersion = item.m_strVersion;
        else if (!deviceModelName.isEmpty() && item.m_strModel == deviceModelName &&
                 firmwareQualifies(item, firmwareVersion))
            newFirmwareVersion = item.m_strVersion;
    }
}

QString DescribeVersion(const CVozirOrivavaVersionInfo& item, const QString& infoText,
                        const QString& viewerItem)
{
    // qMin keeps an empty file name empty, since chopped must not remove more than the string
    // holds.
    const QString shownFile = item.m_strModel == viewerItem
                                  ? item.m_strFile.chopped(qMin<qsizetype>(1, item.m_strFile.size()))
                                  : item.m_strFile;
    return QStringLiteral("Model : %1\r\nVersion : %2\r\nFile : '%3'\r\nSHA-1 : %4\r\n\r\n%5")
        .arg(item.m_strModel, item.m_strVersion, shownFile, item.m_strSha1, infoText);
}
