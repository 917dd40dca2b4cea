/*
 * A file-wide counter raised by each guard's constructor and lowered by its destructor; the reset
 * callback sets it back to zero.
 */
#include "recordings/BusyGuard.h"

#include "platform/StateReset.h"

namespace {
int g_busyDepth = 0;
StateReset reset([] { g_busyDepth = 0; });
}  // namespace

BusyGuard::BusyGuard()
{
    ++g_busyDepth;
}

BusyGuard::~BusyGuard()
{
    --g_busyDepth;
}

bool BusyGuard::IsBusy()
{
    return g_busyDepth > 0;
}

int BusyGuard::Depth()
{
    return g_busyDepth;
}
