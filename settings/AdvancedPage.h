#pragma once
// The advanced page's rules without its window (codes 304-306): the compression time, LDWS, FCWS,
// the front LCD (304), FVSA, the recording mode and the bitrate (305, 306), one row of radios per
// record byte. Showing the page or clicking any of its radios repairs every byte of the page; a
// click that would make the device format its card warns first, whatever the answer.

#include "settings/OptionRowPage.h"

// String ids of the two warnings and of the note under the 304 rows.
inline constexpr UINT kCompressionWarningId = 1325;
inline constexpr UINT kRecordingModeWarningId = 1326;
inline constexpr UINT kAdvancedNoteId = 1312;
// The 304 row 7 radio shown only from firmware 200 on; its value 3 is kept either way.
inline constexpr UINT kUserImageRadio = 230;

// The rows of the layout of a code: 304; 306 on the QHD model; 305 and the other 306. Empty for
// other codes.
OptionPageModel AdvancedPageModel(int code, bool qhd);

// Whether the note shows under the rows.
bool AdvancedPageHasNote(int code);
// Whether a radio of the layout shows at this firmware number (-1: none read).
bool AdvancedRadioShown(int code, UINT id, int firmwareNumber);

// A click in click mode: the warnings (judged on the stored bytes, before any repair), then the
// repair of every row and the clicked radio's value. An id of no row gives only the repairs.
OptionEffects ClickAdvancedRadio(int code, bool qhd, int firmwareNumber, const BYTE* record, UINT id);
