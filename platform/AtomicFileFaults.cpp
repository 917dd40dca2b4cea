/*
 * Keeps the tests' fault plan in one shared Plan guarded by a mutex: failAt queues faults, each
 * step's call to injected counts it, tells the hook and answers a planned error, and clear resets
 * counts, faults, hook and the named-create flag together.
 */
#include "platform/AtomicFile.h"

#include "platform/AtomicFileFaultHook_p.h"

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

namespace AtomicFileFaults {
namespace {

// An nth of 0 stays and fails every step of its kind; any other nth is spent once.
struct Fault {
    Step step;
    int nth;
    int error;
};

struct Plan {
    std::mutex lock;
    std::vector<Fault> faults;
    // One count per Step, indexed by its value.
    std::array<int, 6> counts{};
    StepHook hook;
    std::atomic<bool> namedCreateOnly{false};
};

Plan& plan()
{
    static Plan p;
    return p;
}

}  // namespace

void failAt(Step step, int nth, int error)
{
    Plan& p = plan();
    const std::lock_guard guard(p.lock);
    p.faults.push_back({step, nth, error});
}

void clear()
{
    Plan& p = plan();
    const std::lock_guard guard(p.lock);
    p.faults.clear();
    p.counts = {};
    p.hook = nullptr;
    p.namedCreateOnly = false;
}

void setNamedCreateOnly(bool only)
{
    plan().namedCreateOnly = only;
}

bool namedCreateOnly()
{
    return plan().namedCreateOnly;
}

void setStepHook(StepHook hook)
{
    Plan& p = plan();
    const std::lock_guard guard(p.lock);
    p.hook = std::move(hook);
}

int count(Step step)
{
    Plan& p = plan();
    const std::lock_guard guard(p.lock);
    return p.counts[size_t(step)];
}

int injected(Step step)
{
    Plan& p = plan();
    std::unique_lock guard(p.lock);
    // Counts start from 1 after clear.
    const int n = ++p.counts[size_t(step)];
    if (p.hook) {
        // Called unlocked: a hook may wait for the test's thread, which may plan faults meanwhile.
        const StepHook hook = p.hook;
        guard.unlock();
        hook(step, n);
        guard.lock();
    }
    // Faults are checked in the order planned; with failAt(Write, 2, ENOSPC), the second write
    // gets ENOSPC, the fault is erased, and the third gets 0.
    for (auto it = p.faults.begin(); it != p.faults.end(); ++it) {
        if (it->step == step && it->nth == 0)
            return it->error;
        if (it->step == step && it->nth == n) {
            const int error = it->error;
            p.faults.erase(it);
            return error;
        }
    }
    return 0;
}

}  // namespace AtomicFileFaults
