#pragma once
// Long work of the main window (a scan, opening a source, a repair, the update check) holds a
// BusyGuard while it runs; commands that must not start in the middle of it ask IsBusy() and do
// nothing. Guards nest: work started inside other work keeps the window busy until the outermost
// guard ends.

class BusyGuard {
public:
    BusyGuard();
    ~BusyGuard();
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

    static bool IsBusy();
    static int Depth();
};
