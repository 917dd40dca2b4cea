#pragma once
// The network module (platform/NetworkModule.h), loaded at the first download, page fetch or connection
// instead of when the program starts. It is found as a library is: by its file name, in the folder the
// program's run path names (the program's own folder, built and installed; the build's program folder
// for the tests' programs). Loading is all or nothing: a missing module, entry point or interface leaves
// nothing loaded, with the loader's reason; the download, fetch or connection that asked then fails
// (E_FAIL, no document, no window) and logs that reason.

#include "platform/NetworkModule.h"

#include <QtCore/QByteArray>

class NetworkLibrary {
public:
    static constexpr char kFileName[] = "libkcv_network.so";

    // The program's module: loaded by the first call, from whichever thread, once; kept to the end
    // (objects made by it may outlive any one caller).
    static const NetworkLibrary& shared();

    // Loads fileName (a name the loader searches for, or a path) and asks its entry point for the module.
    explicit NetworkLibrary(const char* fileName, const char* entryName = kNetworkModuleEntry);
    NetworkLibrary(const NetworkLibrary&) = delete;
    NetworkLibrary& operator=(const NetworkLibrary&) = delete;

    bool isLoaded() const { return m_module != nullptr; }
    // Null unless loaded.
    const NetworkModule* module() const { return m_module; }
    // Why the module could not be loaded, in the loader's words; empty when it is loaded.
    const QByteArray& error() const { return m_error; }

private:
    const NetworkModule* m_module = nullptr;
    QByteArray m_error;
};
