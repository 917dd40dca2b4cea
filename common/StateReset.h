#pragma once
// A module-level reset, run by ResetProgramState() (common/ProgramState.h). A module that owns
// program-wide values declares one as a static object next to them, so that tests can bring the
// whole program back to its start values:  static StateReset reset([] { g_Something = 0; });

class StateReset {
public:
    explicit StateReset(void (*reset)());
};
