// The update server's version list, read as the updater reads it for a Korean and an English user.
// The list read once must hold the items that the profile functions give key by key.
#include "fuzz/FuzzInput.h"
#include "platform/ProfileFile.h"
#include "updater/VersionList.h"

namespace {

QList<CVozirOrivavaVersionInfo> keyByKey(const QString& path, int country)
{
    QList<CVozirOrivavaVersionInfo> items;
    const int count = GetPrivateProfileInt("VozirOrivava", "items", 0, path, country);
    for (int i = 0; i < count; ++i) {
        const QString section = QStringLiteral("item%1").arg(i);
        const auto read = [&](const char* key) {
            QString value;
            GetPrivateProfileString(section, QLatin1String(key), QString(), value, 2048, path, country);
            return value;
        };
        CVozirOrivavaVersionInfo item;
        item.m_strModel = read("model");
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::MemoryFile input;
    const QString path = input.put(data, size);
    for (int country : {82, 1})
        if (ReadVersionList(path, country) != keyByKey(path, country))
            std::abort();
    return 0;
}
