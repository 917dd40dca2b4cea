#pragma once
// A module-level reset, run by ResetProgramState() (common/ProgramState.h). A module that owns
// program-wide values declares one as a static object next to them, so that tests can bring the
// whole program back to its start values:  static StateReset reset([] { g_Something = 0; });
// The list lives at the bottom layer so that a module of any library, the widget ones included, can
// register without reaching up into the program state.

class StateReset {
public:
    explicit StateReset(void (*reset)());
};

// Runs every registered reset, in the order they were registered.
void RunStateResets();
