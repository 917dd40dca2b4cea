#pragma once
// The file deletion method of the general page and the storage ratio that shares the card between
// normal, event and parking recordings in tenths. Which shares exist follows the impact-sensing
// (event) and parking flags that the driving and parking pages set: loading repairs the method and
// shares that no longer fit them, a click on "Deletion by File Type" is refused while neither
// flag is on, and the slider sets the shares. Code 303 stores the method inverted and ignores the
// flags; codes 304-306 check their shares with CheckStorageRatio, where parking flag 2 asks for the
// three-way ratio.

#include "settings/OptionRowPage.h"

#include <optional>

// The radios of the method: time order in row 1, by file type in row 2.
inline constexpr UINT kTimeOrderRadio = 199;
inline constexpr UINT kFileTypeRadio = 207;

// The modes CheckStorageRatio gives.
enum StorageRatioMode { SRM_THREE_WAY = 0, SRM_TWO_WAY = 2, SRM_NONE = 3 };

// Codes 304-306: repairs the shares for the flags (three-way: each at least 10 and summing to 100,
// else 40/30/30; two-way: normal and event at least 10 and summing to 100, else 50/50/0) or, with
// both flags off, sets the method to time order. Returns the mode.
int CheckStorageRatio(BYTE parkingFlag, BYTE eventFlag, BYTE* deletion, BYTE* normal, BYTE* event,
                      BYTE* parking);

// The HD models whose record keeps the impact flag at byte 12, the method at 13 and the shares from
// 14 (the 210L keeps them one byte earlier, the 3300HD and the full-HD models their own way); the
// driving page's impact switch follows the same fields.
bool HasHdRatioFields(int code);

// Whether a code has the method rows (every code but 101 and 102).
bool HasStorageRatio(int code);

// The slider's thumbs: the first at value / 10, a second at (value + span) / 10 when twoThumbs.
struct SliderThumbs {
    int value = 0;
    int span = 0;
    bool twoThumbs = false;
    friend bool operator==(const SliderThumbs&, const SliderThumbs&) = default;
};

// What the rows show after a load, click or slider move.
struct StorageRatioView {
    UINT checked = 0;  // kTimeOrderRadio or kFileTypeRadio
    bool sliderShown = false;
    std::optional<SliderThumbs> thumbs;  // set the slider to these; none keeps it as it is
    bool ratioShown = false;             // by file type: the labels show
    int normal = 0;
    int event = 0;
    int parking = 0;
};

struct StorageRatioResult {
    // A refusal's message. Nothing was written; view.checked is the radio the record stands for
    // and the rest of the view is left as it was.
    UINT message = 0;
    std::vector<OptionWrite> writes;  // already made in the record
    StorageRatioView view;
};

StorageRatioResult LoadStorageRatio(int code, BYTE* record);
// A click on kTimeOrderRadio or kFileTypeRadio.
StorageRatioResult ClickStorageRatio(int code, BYTE* record, UINT id);
// The slider at first (and second) position; activeThumb 1 for the three-way slider, else 0.
StorageRatioResult MoveStorageRatio(int code, BYTE* record, int first, int second, int activeThumb);

// Where the ratio labels go and what they say: above the slider, across the second to fourth
// radio of row 1, in thirds.
struct RatioLabel {
    RECT rect;
    UINT formatId;  // "Normal : %d%%", "Event : %d%%" or "Parking : %d%%"
    int value;
    friend bool operator==(const RatioLabel&, const RatioLabel&) = default;
};
std::vector<RatioLabel> RatioLabels(const StorageRatioView& view, const RECT& radio200, const RECT& radio202);

inline constexpr UINT kNormalLabelId = 3434;
inline constexpr UINT kEventLabelId = 3435;
inline constexpr UINT kParkingLabelId = 3436;
inline constexpr UINT kBothFlagsOffMessageId = 3437;
