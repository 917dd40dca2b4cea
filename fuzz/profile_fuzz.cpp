// The profile-file reader (version lists, updater.ini): a fixed set of lookups over any file.
#include "fuzz/FuzzInput.h"
#include "platform/ProfileFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::MemoryFile input;
    const QString path = input.put(data, size);
    for (const char* section : {"Version", "1", "", "ITEM_1"})
        for (const char* key : {"Count", "Name", "URL", ""}) {
            QString value;
            GetPrivateProfileString(QLatin1String(section), QLatin1String(key), QStringLiteral("-"), value,
                                    260, path, 82);
            GetPrivateProfileString(QLatin1String(section), QLatin1String(key), QString(), value, 8, path, 1);
            GetPrivateProfileInt(QLatin1String(section), QLatin1String(key), -1, path, 82);
        }
    return 0;
}
