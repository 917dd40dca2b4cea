/*
 * Runs one update check at a time with its downloads on a worker QThread. Start begins the check
 * on the caller's thread; the thread's finished signal brings control back to offer, which waits
 * while BusyGuard reports busy and then finishes the check and calls done. A Start made while a
 * check runs marks that check superseded and queues the new one; a later Start replaces the queued
 * one. Cancel, also run when a view that is a QObject is destroyed, drops the queued check and
 * flags the running one.
 */
#include "player/commands/UpdateCheckRunner.h"

#include "player/commands/UpdateProcessView.h"
#include "recordings/BusyGuard.h"

#include <QtCore/QThread>
#include <QtCore/QTimer>

namespace {

// How often a ready offer looks again whether the window's long work has ended.
constexpr int kOfferRetryMs = 100;

}  // namespace

struct UpdateCheckRunner::Pending {
    std::unique_ptr<UpdateCheckJob> job;
    UpdateProcessView* view = nullptr;
    // The view as an object, when it is one: its end drops the check.
    QPointer<QObject> viewObject;
    // QPointer is null both for a view that never was an object and for one destroyed, so this
    // flag tells the two apart.
    bool viewIsObject = false;
    QMetaObject::Connection watch;
    Done done;

    // Without the disconnect, a view destroyed later would still call Cancel through this check's
    // connection.
    ~Pending() { QObject::disconnect(watch); }
    bool viewGone() const { return viewIsObject && !viewObject; }
};

UpdateCheckRunner::UpdateCheckRunner() = default;

UpdateCheckRunner::~UpdateCheckRunner()
{
    Cancel();
    if (m_worker) {
        // The worker still uses the job, so the runner waits for it before the job can be freed.
        m_worker->wait();
        delete m_worker;
    }
}

void UpdateCheckRunner::Start(BOOL bAtStartup, UpdateProcessView& view, const UpdateProcessSetup& setup,
                              Done done)
{
    auto pending = std::make_unique<Pending>();
    pending->job = BeginUpdateCheck(bAtStartup, view, setup);
    pending->view = &view;
    if (QObject* object = dynamic_cast<QObject*>(&view)) {
        pending->viewObject = object;
        pending->viewIsObject = true;
        pending->watch = connect(object, &QObject::destroyed, this, [this] { Cancel(); });
    }
    pending->done = std::move(done);
    if (m_running) {
        m_running->job->superseded = true;
        // A check queued earlier is destroyed here; its done is never called.
        m_next = std::move(pending);
        return;
    }
    m_running = std::move(pending);
    startDownloads();
}

bool UpdateCheckRunner::IsRunning() const
{
    return m_running != nullptr;
}

void UpdateCheckRunner::Cancel()
{
    m_next.reset();
    if (m_running) {
        m_running->job->cancel = true;
        // Clearing done means no result reaches the caller once cancelled.
        m_running->done = nullptr;
        // The job stays until its downloads have ended: the worker is still using it.
        if (!m_worker)
            m_running.reset();
    }
}

void UpdateCheckRunner::startDownloads()
{
    UpdateCheckJob* job = m_running->job.get();
    // The lambda holds a raw pointer; m_running keeps the job alive until downloadsEnded.
    m_worker = QThread::create([job] { RunUpdateCheckDownloads(*job); });
    m_worker->setObjectName(QStringLiteral("update check"));
    connect(m_worker, &QThread::finished, this, [this] { downloadsEnded(); });
    m_worker->start();
}

void UpdateCheckRunner::downloadsEnded()
{
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
        m_worker = nullptr;
    }
    offer();
}

void UpdateCheckRunner::offer()
{
    if (!m_running)
        return;
    if (!m_running->job->cancel && !m_running->viewGone() && BusyGuard::IsBusy()) {
        // The check is retried every 100 ms; a cancelled job or a gone view skips the wait.
        QTimer::singleShot(kOfferRetryMs, this, [this] { offer(); });
        return;
    }
    // m_running is empty while the question is open, so a Start made from its loop begins at once
    // rather than queueing.
    std::unique_ptr<Pending> ended = std::move(m_running);
    if (!ended->job->cancel && !ended->viewGone()) {
        const UpdateProcessResult result = FinishUpdateCheck(*ended->job, *ended->view);
        // The question's own loop may have seen the window closed.
        if (ended->done && !ended->viewGone())
            ended->done(result);
    }
    ended.reset();
    // A queued check starts only when no check began meanwhile.
    if (m_next && !m_running) {
        m_running = std::move(m_next);
        startDownloads();
    }
}
