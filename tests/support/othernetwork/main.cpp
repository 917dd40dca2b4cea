// A network module built for the next version of the programs' interface: an older program beside it
// (an update that replaced the module and not the program) asks for a version it does not serve, and it
// answers with no module, as the real module does when the versions differ. Asked for its own version,
// it hands out a module that refuses every request, which the programs never reach.

#include "platform/NetworkModule.h"

namespace {

class NextVersionModule final : public NetworkModule {
public:
    HRESULT download(const UrlDownloadRequest&, const DownloadNotifier&, DownloadFile&) const override
    {
        return E_FAIL;
    }
    std::unique_ptr<PageFetcher> makePageFetcher(PageFetchDone) const override { return nullptr; }
    std::unique_ptr<LocalConnection> connectLocal(const QString&, int) const override { return nullptr; }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const NetworkModule* kcvNetworkModule(int interfaceVersion)
{
    static const NextVersionModule module;
    return interfaceVersion == kNetworkModuleInterface + 1 ? &module : nullptr;
}
