// The update server's version list, read as the updater reads it for a Korean and an English user.
#include "fuzz/FuzzInput.h"
#include "updater/VersionList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::MemoryFile input;
    const QString path = input.put(data, size);
    for (int country : {82, 1})
        ReadVersionList(path, country);
    return 0;
}
