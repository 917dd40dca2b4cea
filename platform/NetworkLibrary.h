#pragma once
// The network module (platform/NetworkModule.h), loaded at the first download, page fetch or connection
// instead of when the program starts. It is loaded from the running program's own folder by its full
// path, where the build and the install put it: never through the library search path, whose entries
// (LD_LIBRARY_PATH, an empty entry standing for the current folder) would let a stranger's copy run in
// the program. Loading is all or nothing: a missing module, entry point or interface leaves nothing
// loaded, with the loader's reason; the download, fetch or connection that asked then fails (a download
// with E_NETWORK_MODULE, which names the module to the user, no document, no window) and logs that reason.

#include "platform/NetworkModule.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

class NetworkLibrary {
public:
    static constexpr char kFileName[] = "libkcv_network.so";

    // The program's module, kFileName in the running program's folder: loaded by the first call, from
    // whichever thread, once; kept to the end (objects made by it may outlive any one caller).
    static const NetworkLibrary& shared();
    // Where shared() loads the module from.
    static QString sharedPath();

    // Loads fileName (a name the loader searches for, or a path) and asks its entry point for the module.
    explicit NetworkLibrary(const QByteArray& fileName, const char* entryName = kNetworkModuleEntry);
    NetworkLibrary(const NetworkLibrary&) = delete;
    NetworkLibrary& operator=(const NetworkLibrary&) = delete;

    bool isLoaded() const { return m_module != nullptr; }
    // Null unless loaded.
    const NetworkModule* module() const { return m_module; }
    // Why the module could not be loaded, in the loader's words; empty when it is loaded.
    const QByteArray& error() const { return m_error; }
    // The name or path it was asked for.
    const QByteArray& fileName() const { return m_fileName; }

private:
    const NetworkModule* m_module = nullptr;
    QByteArray m_error;
    QByteArray m_fileName;
};
