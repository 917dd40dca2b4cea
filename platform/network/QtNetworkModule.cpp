/*
 * Carries out the module's three services by handing each to its Qt-based class. One C entry point
 * gives out a single static module object.
 */
#include "platform/network/QtNetworkModule.h"

#include "platform/network/DownloadTransfer.h"
#include "platform/network/LocalSocketConnection.h"
#include "platform/network/PageTransfer.h"

#include <type_traits>

// The entry point's type must match NetworkModuleEntry, the pointer type callers use, or the build
// fails.
static_assert(std::is_same_v<decltype(&kcvNetworkModule), NetworkModuleEntry>,
              "the entry point is called through NetworkModuleEntry");

HRESULT QtNetworkModule::download(const UrlDownloadRequest& job, const DownloadNotifier& notify,
                                  DownloadFile& file) const
{
    return DownloadTransfer::run(job, notify, file);
}

std::unique_ptr<PageFetcher> QtNetworkModule::makePageFetcher(PageFetchDone done) const
{
    return std::make_unique<PageTransfer>(std::move(done));
}

std::unique_ptr<LocalConnection> QtNetworkModule::connectLocal(const QString& path, int timeoutMs) const
{
    return LocalSocketConnection::connectTo(path, timeoutMs);
}

const NetworkModule* kcvNetworkModule(int interfaceVersion)
{
    static const QtNetworkModule module;
    // Only a caller asking for kNetworkModuleInterface gets the module; any other version gets
    // null.
    return interfaceVersion == kNetworkModuleInterface ? &module : nullptr;
}
