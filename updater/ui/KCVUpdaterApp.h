#pragma once
// The update program's start-up: the country code, the five fields from the arguments, and the
// update window run modally. Without fields the program ends before it needs a window system.

#include "platform/WinTypes.h"

class CKCVUpdaterApp {
public:
    // Reads the system country code, as the player's start-up does.
    CKCVUpdaterApp();

    // Runs the program; returns its exit code, 0 in every case.
    int InitInstance(int argc, char** argv);
};
