#pragma once
// The general page's rows per model: the file deletion method (or, for 101 and 102, deletion by
// date), the impact sensing alarm, the rows that hold a widget (time zone, device time, save
// folder, firmware version) and the LCD rows of the models with a screen, on a grid of eleven rows.
// The simple rows load and click through the row model; the LCD standby and screen-saver rows of
// 302 and 304-306 refuse a click that would combine "Always" with a screen saver.

#include "settings/OptionRowPage.h"

#include <QtCore/QString>

#include <array>

inline constexpr int kGeneralRows = 11;

struct GeneralPageRows {
    // Titled rows with their radios; the deletion method's two radios stand in row 1 without a
    // field (StorageRatio.h loads and clicks them).
    OptionPageModel model;
    std::vector<int> lines;  // rows with a separator under them
    int timeZoneRow = 0;     // 0: none
    int dateRow = 0;
    int pathRow = 0;
    int firmwareRow = 0;
    // A radio row the page's bands would shade that keeps the plain background (0: none).
    int plainRow = 0;
};
GeneralPageRows GeneralPageRowsOf(int code, bool qhd);

// The record codes of the four LCD standby radios in order.
std::array<BYTE, 4> LcdStandbyCodes(int code);

// "<model> FW Ver 1.2.3" from the record's version bytes; empty for an unknown code.
QString GeneralFirmwareText(int code, bool qhd, const BYTE* record);

// A click on a simple row: the radio's write, or a refusal (message, no write, and the group
// checked as the record stands).
OptionEffects ClickGeneralRadio(int code, bool qhd, const BYTE* record, UINT id);

inline constexpr UINT kStayWhileSaverMessageId = 3438;
inline constexpr UINT kSaverWhileStayMessageId = 3439;
