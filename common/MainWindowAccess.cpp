/*
 * Keeps the registered main window in one file-local pointer.
 */
#include "common/MainWindowAccess.h"

#include "common/ProgramState.h"

namespace {

MainWindowAccess* g_mainWindowAccess = nullptr;

// A program-state reset unregisters it.
StateReset reset([] { g_mainWindowAccess = nullptr; });

}  // namespace

MainWindowAccess* GetMainWindowAccess()
{
    return g_mainWindowAccess;
}

void SetMainWindowAccess(MainWindowAccess* access)
{
    g_mainWindowAccess = access;
}
