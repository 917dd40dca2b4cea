#pragma once
// Runs the main window's update check without holding the window: the check's first step (the
// window's side and the card's identification) before Start returns, its downloads on a worker
// thread, and its offer on the UI thread once the answer is known. The start of the program and an
// open of a card or folder never wait on the update server, however slow or silent it is.
//
// One check's downloads at a time. A check asked for while one runs is begun at once (the open that
// follows relies on the card it reads) and its downloads follow the running ones'; the running check
// then offers no firmware, since its card is no longer the one chosen. Of several asked for
// meanwhile, the last is kept. The offer waits while the window is busy (a scan, an open, a repair).

#include "player/commands/UpdateCheck.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <memory>

class QThread;

class UpdateCheckRunner : public QObject {
public:
    using Done = std::function<void(const UpdateProcessResult&)>;

    UpdateCheckRunner();
    // Cancels what runs and waits for the worker, which stops within kDownloadCancelPollMs.
    ~UpdateCheckRunner() override;
    UpdateCheckRunner(const UpdateCheckRunner&) = delete;
    UpdateCheckRunner& operator=(const UpdateCheckRunner&) = delete;

    // Begins a check (BeginUpdateCheck) and returns; done gets the result on this thread once the
    // offer was answered. When view is a QObject (the main window), its end cancels the check and
    // done is never called.
    void Start(BOOL bAtStartup, UpdateProcessView& view, const UpdateProcessSetup& setup, Done done);
    // A check's downloads run or wait to run, or its offer is still to be made.
    bool IsRunning() const;
    // Ends every check begun: the downloads stop, nothing is offered, done is not called.
    void Cancel();

private:
    struct Pending;

    void startDownloads();
    void downloadsEnded();
    void offer();

    std::unique_ptr<Pending> m_running;
    std::unique_ptr<Pending> m_next;
    QThread* m_worker = nullptr;
};
