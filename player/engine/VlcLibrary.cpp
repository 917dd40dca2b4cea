#include "player/engine/VlcLibrary.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <dlfcn.h>

#include <type_traits>

const VlcLibrary& VlcLibrary::shared()
{
    static const VlcLibrary library(kFileName);
    return library;
}

VlcLibrary::VlcLibrary(const char* fileName) : m_fileName(fileName)
{
    // The engine keeps to its own symbols: its plugins find its core through their own links.
    void* handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        m_error = reason ? QByteArray(reason) : QByteArray(fileName) + ": cannot be loaded";
        return;
    }
    const auto resolve = [&](auto& function, const char* name) {
        if (!m_error.isEmpty())
            return;
        dlerror();
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
        if (!function) {
            m_missingFunction = name;
            const char* reason = dlerror();
            m_error = reason ? QByteArray(reason) : QByteArray(fileName) + ": no " + name;
        }
    };
#define KCV_VLC_RESOLVE(name) resolve(name, #name);
    KCV_VLC_FUNCTIONS(KCV_VLC_RESOLVE)
#undef KCV_VLC_RESOLVE
    if (!m_error.isEmpty()) {
        // All or nothing: a library short of one function is not used at all.
#define KCV_VLC_CLEAR(name) name = nullptr;
        KCV_VLC_FUNCTIONS(KCV_VLC_CLEAR)
#undef KCV_VLC_CLEAR
        dlclose(handle);
        return;
    }
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(libvlc_new), &info) && info.dli_fname)
        m_pluginFolder =
            QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath() + QStringLiteral("/vlc/plugins");
    // Never closed: engines made from it may still run threads inside it.
    m_handle = handle;
}
