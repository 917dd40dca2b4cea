#pragma once
// Cards of some models and firmware reformat themselves when the device finds several recordings
// missing, so deleting from them asks first. The Delete button and the Delete key both go through
// here before the delete command runs.

#include "platform/WinTypes.h"

// Whether deleting from a card of this model, firmware number and time-lapse state warns first.
bool DeleteWarningApplies(int modelCode, int firmwareNumber, BOOL timeLapseMode);

// For the open card: TRUE when the delete may go on (no warning applies, or the user said Yes to it).
BOOL ConfirmDeleteWarning();
