#include "player/mainwindow/MainWindowControls.h"

namespace {

using C = MainControlClass;

// Transport and tool buttons on two rows at the bottom left (each as wide as its English caption), card
// buttons on two rows at the bottom right, the map row under the lists (with the map panel hidden, Map OnOff
// moves onto the card row in the place of the hidden Option button).
const std::vector<MainControlEntry> kControls = {
    {173, C::Button, 5, 395, 50, 14},
    {176, C::Button, 58, 395, 40, 14},
    {172, C::Button, 101, 395, 40, 14},
    {141, C::Button, 144, 395, 40, 14},
    {168, C::Button, 187, 395, 40, 14},
    {132, C::Button, 295, 395, 54, 14},
    {145, C::Button, 693, 395, 57, 14},
    {178, C::Button, 634, 395, 57, 14},
    {169, C::Button, 5, 411, 56, 14},
    {177, C::Button, 64, 411, 40, 14},
    {134, C::Button, 107, 411, 42, 14},
    {183, C::Button, 152, 411, 36, 14},
    {140, C::Button, 191, 411, 56, 14},
    {164, C::Button, 250, 411, 30, 14},
    {137, C::Button, 283, 411, 42, 14},
    {147, C::Button, 752, 378, 57, 14, false},
    {136, C::Button, 752, 411, 57, 14},
    {135, C::Button, 634, 411, 57, 14},
    {139, C::Button, 693, 411, 57, 14},
    {171, C::Button, 752, 395, 57, 14, false},
    {165, C::Button, 628, 195, 6, 20},
    {166, C::Button, 752, 197, 57, 15},
    {185, C::Button, 634, 197, 57, 15},
    {184, C::Button, 596, 11, 31, 14},
    {186, C::Button, 230, 395, 62, 14},
    {1188, C::Button, 328, 411, 52, 14},
    {1192, C::Button, 693, 197, 57, 15},
    {1189, C::Radio, 422, 11, 48, 14},
    {1190, C::Radio, 474, 11, 48, 14},
    {257, C::Radio, 105, 11, 52, 14},
    {255, C::Radio, 161, 11, 75, 14},
    {256, C::Radio, 240, 11, 75, 14},
    {195, C::List, 634, 6, 175, 187, false},
    {196, C::List, 634, 6, 175, 187},
    {192, C::VideoPane, 5, 29, 622, 303},
    {193, C::VideoPane, 5, 29, 622, 303},
    {194, C::Placeholder, 5, 29, 622, 303, false},
    {197, C::Placeholder, 5, 29, 622, 303, false},
    {189, C::GridEditor, 5, 29, 622, 303, false},
    {190, C::GridEditor, 5, 29, 622, 303, false},
    {1053, C::NodeEditor, 5, 29, 622, 303, false},
    {1054, C::NodeEditor, 5, 29, 622, 303, false},
    {270, C::Scope, 393, 394, 196, 31},
    {274, C::SpeedLabel, 527, 11, 66, 16},
    {191, C::TimeLabel, 593, 394, 40, 12},
    {187, C::Graph, 5, 337, 622, 55},
    {279, C::Slider, 593, 408, 40, 17},
    {188, C::MapArea, 634, 217, 175, 175, false},
};

}  // namespace

const std::vector<MainControlEntry>& MainWindowControls()
{
    return kControls;
}

const MainControlEntry* MainWindowControl(int id)
{
    for (const MainControlEntry& c : kControls)
        if (c.id == id)
            return &c;
    return nullptr;
}
