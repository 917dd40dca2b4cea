#pragma once
// The update program's start-up: the country code, the five fields from the arguments, and the
// update window run modally. Without fields it says on standard error how it is started, and in a box
// too when it was not started from a terminal and a window system is there (a file manager's
// double-click), then ends with 0.

#include "platform/WinTypes.h"

class CKCVUpdaterApp {
public:
    // Reads the system country code, as the player's start-up does.
    CKCVUpdaterApp();

    // Runs the program; returns its exit code, 0 in every case.
    int InitInstance(int argc, char** argv);
};
