#pragma once
// The parking page's rows per model (parking mode, impact and motion sensitivity while parked,
// entry level, front LED, voice guidance and night vision), and what goes beyond a radio writing
// its value: the preset bytes the parking-mode row sets, 203's front LED held in two fields, and
// the battery cut-off of 205 and 303, whose level and time are chosen from drop-down lists.

#include "settings/CutLevels.h"
#include "settings/OptionRowPage.h"

#include <optional>
#include <span>

// The drop buttons of the cut-off rows.
inline constexpr UINT kCutLevel12VButton = 103;
inline constexpr UINT kCutLevel24VButton = 104;
inline constexpr UINT kCutTimeButton = 110;

// 303 stores a cut level in tenths of a volt: the values of the 12 V items 0-7, then those of the
// 24 V items 0-5. 27.0 V is stored as 255, as the byte cannot hold 270.
extern const BYTE g_CutLevels303[14];
// 303 stores a cut-off time in hours, 0 for always, for the items of g_CutTimeTexts.
extern const BYTE g_CutTimeHours303[6];

// The level lists: both codes show the first eight 12 V rows; 303's 24 V list is the first six
// rows of the shared one, 205 has its own.
inline constexpr std::span<const char* const> g_CutLevelTexts12VParking{g_CutLevelTexts12V, 8};
inline constexpr std::span<const char* const> g_CutLevelTexts24V303{g_CutLevelTexts24V, 6};

// The rows of a model code; qhd adds 306's "Time Lapse".
OptionPageModel ParkingPageModel(int code, bool qhd);

// What the page shows. For 205 and 303 the drop buttons sit in the row below the cut-off volts
// row and share its block: the separator runs under the buttons, not between.
OptionPageLayout ParkingPageLayout(int code, bool qhd);

// The rows drawn on a band.
std::vector<int> ParkingBandRows(int code, bool qhd);

// The row that holds the cut-level buttons and the one that holds the cut-time button; 0 when
// the model has none.
int ParkingLevelButtonRow(int code);
int ParkingTimeButtonRow(int code);

// The items of a drop button of the model; empty when the model has no such button.
std::span<const char* const> ParkingListTexts(int code, UINT buttonId);

// What the cut-off buttons show for a record as loaded: the cut-level button of the battery type
// and its item, and the cut-time item (-1 for a model without one).
struct ParkingCutView {
    UINT levelButton;
    int levelItem;
    int timeItem;
    friend bool operator==(const ParkingCutView&, const ParkingCutView&) = default;
};
std::optional<ParkingCutView> ParkingCutViewOf(int code, const BYTE* record);

// Loading: the checked radios in row order, with the repairs made in the record.
OptionLoad LoadParkingPage(int code, bool qhd, BYTE* record);

// A click, judged on the record as it is: the radio's value, the parking mode's preset bytes,
// 203's two LED fields, and the battery radios' move of the cut level.
OptionEffects ClickParkingRadio(int code, bool qhd, const BYTE* record, UINT id);

// A choice in a drop list (button id, the notification's wParam, the item): the write it makes.
// A wParam that is not the button, an item outside the list or another model writes nothing.
std::vector<OptionWrite> ChooseParkingListItem(int code, UINT buttonId, WPARAM wParam, LPARAM item);
