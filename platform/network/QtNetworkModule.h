#pragma once
// The network module's NetworkModule (platform/NetworkModule.h): each call hands its work to the class
// that does it with Qt Network. Only the entry point below leaves the module.

#include "platform/NetworkModule.h"

class QtNetworkModule final : public NetworkModule {
public:
    HRESULT download(const UrlDownloadRequest& job, const DownloadNotifier& notify,
                     DownloadFile& file) const override;
    std::unique_ptr<PageFetcher> makePageFetcher(PageFetchDone done) const override;
    std::unique_ptr<LocalConnection> connectLocal(const QString& path, int timeoutMs) const override;
};

extern "C" __attribute__((visibility("default"))) const NetworkModule* kcvNetworkModule(int interfaceVersion);
