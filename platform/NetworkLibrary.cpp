#include "platform/NetworkLibrary.h"

#include "platform/StandardFolders.h"

#include <QtCore/QFile>

#include <dlfcn.h>

QString NetworkLibrary::sharedPath()
{
    return programFolder() + QLatin1Char('/') + QLatin1String(kFileName);
}

const NetworkLibrary& NetworkLibrary::shared()
{
    // A path with a '/' is opened as it is; the loader searches no folder for it.
    static const NetworkLibrary library(QFile::encodeName(sharedPath()));
    return library;
}

NetworkLibrary::NetworkLibrary(const QByteArray& fileName, const char* entryName) : m_fileName(fileName)
{
    void* handle = dlopen(fileName.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        m_error = reason ? QByteArray(reason) : QByteArray(fileName + ": cannot be loaded");
        return;
    }
    dlerror();
    const auto entry = reinterpret_cast<NetworkModuleEntry>(dlsym(handle, entryName));
    if (!entry) {
        const char* reason = dlerror();
        m_error = reason ? QByteArray(reason) : QByteArray(fileName + ": no " + entryName);
        dlclose(handle);
        return;
    }
    const NetworkModule* module = entry(kNetworkModuleInterface);
    if (!module) {
        m_error = fileName + ": built for another interface than version " +
                  QByteArray::number(kNetworkModuleInterface);
        dlclose(handle);
        return;
    }
    // Never closed: fetchers and connections made by the module live in it.
    m_module = module;
}
