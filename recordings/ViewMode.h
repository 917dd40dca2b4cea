#pragma once
// Which panes the main window's video area shows, as the view radios and the keys 1-3 choose it. The
// layout and the magnifier's arithmetic read it as well as the window, so it lives beside them.

enum ViewMode : int {
    VIEW_BOTH = 0,
    VIEW_FRONT = 1,
    VIEW_REAR = 2,
};
