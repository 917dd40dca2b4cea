#pragma once
// The driving page's rows per model (the recording, brightness, impact, speed display, preview,
// voice and volume settings of driving), and what a click does beyond writing its value: the side
// writes of the impact row and the warnings before a recording-mode change that formats the card.

#include "settings/OptionRowPage.h"

// The rows of a model code. 101 shows a fifth row only outside country 82; 301's second line of
// row 1 depends on byte 0 of its record.
OptionPageModel DrivingPageModel(int code, int countryCode, const BYTE* record);

// The firmware number the warnings compare: 100 x b0 + 10 x b1 + b30 of the record.
int DrivingFirmwareNumber(const BYTE* record);

// A click on the driving page: the warnings to show (before the writes, which are made whatever
// the answer), the radio's value and the impact row's side writes, judged on the record as it is.
OptionEffects ClickDrivingRadio(int code, int countryCode, const BYTE* record, UINT id);
