/*
 * Collects reset functions in a list created on first use, so static StateReset objects in any
 * module can register during start-up.
 */
#include "platform/StateReset.h"

#include <vector>

namespace {

std::vector<void (*)()>& resets()
{
    static std::vector<void (*)()> list;
    return list;
}

}  // namespace

StateReset::StateReset(void (*reset)())
{
    resets().push_back(reset);
}

void RunStateResets()
{
    for (auto reset : resets())
        reset();
}
