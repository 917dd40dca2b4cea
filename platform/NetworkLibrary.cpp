#include "platform/NetworkLibrary.h"

#include <dlfcn.h>

const NetworkLibrary& NetworkLibrary::shared()
{
    static const NetworkLibrary library(kFileName);
    return library;
}

NetworkLibrary::NetworkLibrary(const char* fileName, const char* entryName)
{
    void* handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        m_error = reason ? QByteArray(reason) : QByteArray(fileName) + ": cannot be loaded";
        return;
    }
    dlerror();
    const auto entry = reinterpret_cast<NetworkModuleEntry>(dlsym(handle, entryName));
    if (!entry) {
        const char* reason = dlerror();
        m_error = reason ? QByteArray(reason) : QByteArray(fileName) + ": no " + entryName;
        dlclose(handle);
        return;
    }
    const NetworkModule* module = entry(kNetworkModuleInterface);
    if (!module) {
        m_error = QByteArray(fileName) + ": built for another interface than version " +
                  QByteArray::number(kNetworkModuleInterface);
        dlclose(handle);
        return;
    }
    // Never closed: fetchers and connections made by the module live in it.
    m_module = module;
}
