#pragma once
// The main window's template: every control with its class, place in dialog units and whether it
// shows at start, plus the window's own size. Places that the window's layout reads by id come from
// here only.

#include "platform/WinTypes.h"

#include <vector>

enum class MainControlClass {
    Button,
    Radio,
    Slider,
    List,
    VideoPane,
    Placeholder,
    GridEditor,
    NodeEditor,
    Scope,
    SpeedLabel,
    TimeLabel,
    Graph,
    MapArea,
};

struct MainControlEntry {
    int id = 0;
    MainControlClass kind = MainControlClass::Button;
    int x = 0, y = 0, w = 0, h = 0;  // dialog units
    bool visible = true;
};

// The client size of the template in dialog units.
inline constexpr int kMainTemplateWidth = 815;
inline constexpr int kMainTemplateHeight = 430;
// The smallest window the user can size it to, in pixels.
inline constexpr int kMainMinTrackWidth = 716;
inline constexpr int kMainMinTrackHeight = 391;

// Skinned push buttons in the order of the window's button array.
inline constexpr int kMainButtonIds[27] = {173, 176, 172, 141, 168, 132, 145, 178,  169,
                                           177, 134, 183, 140, 164, 137, 147, 136,  135,
                                           139, 171, 165, 166, 185, 184, 186, 1188, 1192};
// Radio buttons in the order of the window's radio array: km/h, mi/h, Total, Front, Rear.
inline constexpr int kMainRadioIds[5] = {1189, 1190, 257, 255, 256};

// Every control in creation order.
const std::vector<MainControlEntry>& MainWindowControls();
// The entry of an id; nullptr when the template has none.
const MainControlEntry* MainWindowControl(int id);
