#include "player/DlgControl.h"

// The GPS, speed and map position per second come with the position tick; until then a new second
// moves nothing.
void CDlgControl::UpdatePosition(int playTimeMs)
{
    Q_UNUSED(playTimeMs);
}
