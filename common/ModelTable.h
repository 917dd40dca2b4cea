#pragma once
// The dashcam models the program knows, one row each: the model code, the QHD variant, the name the
// user sees, the name the update server's version list knows, the size of the settings file the
// model writes, its family and its number of cameras, where its recordings keep their sensor samples,
// and the facts that differ between models of one family: how the settings record keeps the storage
// ratio and the time zone, what the parking mode presets, where a recording's parking trigger lies,
// how "setup.bin" names the model and its firmware, and the update server's rules for the model.
// Identification and the settings file both read the sizes from here; the rest of the program asks
// the predicates below what a code means rather than comparing it with numbers.

#include "platform/WinTypes.h"

#include <QtCore/QString>

enum ModelCode : int {
    MODEL_NONE = 0,
    MODEL_VGA = 101,
    MODEL_18G = 102,
    MODEL_110HD = 201,
    MODEL_110SP = 202,
    MODEL_110SPW = 203,
    MODEL_210HD = 204,
    MODEL_210L = 205,
    MODEL_260HD = 206,
    MODEL_1300HD = 207,
    MODEL_510HD = 301,
    MODEL_2300HD = 302,
    MODEL_3300HD = 303,
    MODEL_7100FHD = 304,
    MODEL_5100FHD = 305,
    MODEL_6100FHD = 306,
};

// Where a model's recordings keep their sensor and GPS samples, and in which record forms.
enum class TelemetryLayout {
    Mp4Udta,    // udta box of the MP4 recording, float sensor samples
    Mp4Finf,    // finf box of the MP4 recording, double samples
    DataTrack,  // data track of the MP4 recording
    AviNorm,    // AVI trailer or ".dat", samples with a vector norm
    AviExt,     // AVI trailer or ".dat", 24-byte GPS records
    Avi,        // AVI trailer or ".dat" in the common form
};

// The generations of devices. Each shares its card layout and recording form: the VGA models write
// DVR_setup.bin and MP4 recordings, the one-camera HD models keep a ".dat" file beside each recording,
// the two-camera HD models record front and rear, and the full-HD models keep their recordings in
// the card's VIDEO folder.
enum class ModelFamily { None, Vga, OneCameraHd, TwoCameraHd, FullHd };

// Where the settings record keeps the file deletion method and the storage ratio: the method at
// byte 13 and the shares from 14 (RATIO_HD), the same one byte earlier (RATIO_HD_EARLY), stored
// inverted and repaired on its own (RATIO_INVERTED), or checked against the event and parking flags
// (RATIO_CHECKED).
enum StorageRatioFields { RATIO_NONE, RATIO_HD, RATIO_HD_EARLY, RATIO_INVERTED, RATIO_CHECKED };

// How the settings record keeps the time zone: a row of the GMT list in byte 12 plus 3 or in byte 3;
// a row of the hour list as a signed hour offset in byte 3 or in the four bytes from 41, or as its
// row in byte 3.
enum TimeZoneField {
    ZONE_NONE,
    ZONE_GMT_BYTE12,
    ZONE_GMT_BYTE3,
    ZONE_HOUR_SIGNED_BYTE3,
    ZONE_HOUR_SIGNED_WORD41,
    ZONE_HOUR_BYTE3
};

// What a click on the parking mode sets besides the mode: the preset shares after the flag at byte
// 12 or 13, the shares by the mode stored before the click, or nothing.
enum ParkingPresets { PRESETS_NONE, PRESETS_FLAG12, PRESETS_FLAG13, PRESETS_BY_STORED_MODE };

// What a model's parking page has beyond the rows most pages share (ParkingPageRows): nothing
// (PARKING_PAGE_PLAIN), rows of its own in place of them (the VGA record's), or one rule of its own:
// the 110SPW's front LED held in two fields, the 2300HD's voice guidance on leaving parking, the
// night vision of the 6100FHD and its QHD variant, and the battery cut-off of the 210L (the level's
// list position) and of the 3300HD (the level in tenths of a volt, the time in hours).
enum ParkingPage {
    PARKING_PAGE_NONE,
    PARKING_PAGE_VGA,
    PARKING_PAGE_PLAIN,
    PARKING_PAGE_LED_TWO_FIELDS,
    PARKING_PAGE_RELEASE_VOICE,
    PARKING_PAGE_NIGHT_VISION,
    PARKING_PAGE_CUT_BY_LIST,
    PARKING_PAGE_CUT_IN_VOLTS
};

// The parking-mode row of the page: none, Off, Motion and Event, or those and a fourth mode of the
// model's own (ACC on the 7100FHD, time lapse on the 8100QHD).
enum ParkingModeRow { PARKING_MODE_NONE, PARKING_MODE_THREE, PARKING_MODE_ACC, PARKING_MODE_TIME_LAPSE };

// The rows most parking pages share, numbered from 1 in this order: the parking mode, the impact
// sensitivity while parked (the byte at 8), the motion sensitivity while parked, the entry level and
// the front LED (both four bytes); a page without the mode row starts with the impact row. A
// sensitivity row has Low, Mid and High, and with four columns Extreme. The page's own rows follow.
struct ParkingPageRows {
    ParkingPage page;
    ParkingModeRow mode;
    int impactColumns;
    int motionByte;
    int motionColumns;
    int entryByte;  // 0: no entry-level row
    int ledByte;    // 0: no front-LED row, or one the page keeps by its own rule
};

// Where a recording's parking trigger is: after the "setup" tag near the end of the recording (or
// of its ".dat" file), in the marker of the recording's last four bytes, or nowhere.
enum ParkingTriggerPlace { TRIGGER_SETUP_TAG, TRIGGER_TAIL_MARKER, TRIGGER_NONE };

// The byte of "setup.bin" that names the model (18, else 19) and its value there; byte 0 for a model
// known otherwise.
struct SetupHeaderTag {
    int byte;
    int value;
};

struct ModelRow {
    int code;
    BOOL qhd;
    const char* shownName;
    const char* serverName;  // empty for the VGA family, which the update server does not list
    int recordSize;
    ModelFamily family;
    int cameras;  // 2 when the model records a rear camera as well
    TelemetryLayout telemetry;
    StorageRatioFields ratio;
    TimeZoneField timeZone;
    ParkingPresets parkingPresets;
    ParkingTriggerPlace parkingTrigger;
    SetupHeaderTag setupTag;
    int patchByte;  // the header byte of the firmware's third number; 0 when it has two
    // Update rules for the device the version list names: a firmware only within its first digit,
    // and a firmware of several files, all of which go to the card.
    bool updateKeepsFirstDigit;
    bool firmwareOfSeveralFiles;
    ParkingPageRows parking;
};

// One row per model, one column per field of ModelRow in its order: "first" is
// updateKeepsFirstDigit, "files" firmwareOfSeveralFiles; in the parking page's columns "imp" is the
// impact row's columns, "mot" the motion row's byte and "col" its columns, "entry" and "LED" the
// bytes of those rows.
// clang-format off
inline constexpr ModelRow kModels[] = {
    // code         qhd    shown name         server name        size  family                    cam  telemetry                   ratio           time zone                presets                 trigger              setup tag  patch  first  files  {parking page                 mode                     imp  mot  col  entry  LED
    {MODEL_VGA,     FALSE, "KCV-VGA",         "",                48,   ModelFamily::Vga,         1,   TelemetryLayout::Mp4Udta,   RATIO_NONE,     ZONE_GMT_BYTE12,         PRESETS_NONE,           TRIGGER_NONE,        {0, 0},    0,     false, false, {PARKING_PAGE_VGA,            PARKING_MODE_NONE,       0,   0,   0,   0,     0}},
    {MODEL_18G,     FALSE, "KCV-VGA",         "",                48,   ModelFamily::Vga,         2,   TelemetryLayout::Mp4Udta,   RATIO_NONE,     ZONE_GMT_BYTE12,         PRESETS_NONE,           TRIGGER_NONE,        {0, 0},    0,     false, false, {PARKING_PAGE_VGA,            PARKING_MODE_NONE,       0,   0,   0,   0,     0}},
    // A "setup.bin" whose bytes 18 and 19 name no model is a 110HD's.
    {MODEL_110HD,   FALSE, "KCV-110HD",       "KCV-110HD",       30,   ModelFamily::OneCameraHd, 1,   TelemetryLayout::Avi,       RATIO_HD,       ZONE_GMT_BYTE3,          PRESETS_FLAG13,         TRIGGER_SETUP_TAG,   {0, 0},    0,     false, false, {PARKING_PAGE_PLAIN,          PARKING_MODE_THREE,      3,   11,  4,   18,    0}},
    {MODEL_110SP,   FALSE, "KCV-110SP",       "KCV-110SP",       37,   ModelFamily::OneCameraHd, 1,   TelemetryLayout::Avi,       RATIO_HD,       ZONE_GMT_BYTE3,          PRESETS_FLAG13,         TRIGGER_SETUP_TAG,   {18, 10},  0,     false, false, {PARKING_PAGE_PLAIN,          PARKING_MODE_THREE,      3,   11,  4,   21,    25}},
    {MODEL_110SPW,  FALSE, "KCV-110SPW",      "KCV-110SPW",      155,  ModelFamily::OneCameraHd, 1,   TelemetryLayout::Avi,       RATIO_HD,       ZONE_GMT_BYTE3,          PRESETS_FLAG13,         TRIGGER_SETUP_TAG,   {18, 12},  0,     false, false, {PARKING_PAGE_LED_TWO_FIELDS, PARKING_MODE_THREE,      3,   11,  4,   32,    0}},
    {MODEL_210HD,   FALSE, "KCV-210HD",       "KCV-210HD",       38,   ModelFamily::OneCameraHd, 1,   TelemetryLayout::Avi,       RATIO_HD,       ZONE_GMT_BYTE3,          PRESETS_FLAG13,         TRIGGER_SETUP_TAG,   {18, 20},  0,     false, false, {PARKING_PAGE_PLAIN,          PARKING_MODE_THREE,      3,   11,  3,   26,    0}},
    {MODEL_210L,    FALSE, "KCV-210L",        "KCV-210L",        40,   ModelFamily::OneCameraHd, 1,   TelemetryLayout::AviNorm,   RATIO_HD_EARLY, ZONE_HOUR_SIGNED_BYTE3,  PRESETS_FLAG12,         TRIGGER_SETUP_TAG,   {18, 21},  0,     false, false, {PARKING_PAGE_CUT_BY_LIST,    PARKING_MODE_THREE,      3,   10,  3,   0,     28}},
    {MODEL_260HD,   FALSE, "KCV-260HD",       "KCV-260HD",       146,  ModelFamily::OneCameraHd, 1,   TelemetryLayout::Avi,       RATIO_HD,       ZONE_NONE,               PRESETS_FLAG13,         TRIGGER_SETUP_TAG,   {18, 25},  0,     false, false, {PARKING_PAGE_PLAIN,          PARKING_MODE_THREE,      3,   11,  3,   27,    0}},
    {MODEL_1300HD,  FALSE, "KCV-1300HD",      "KCV-1300HD",      42,   ModelFamily::OneCameraHd, 1,   TelemetryLayout::Avi,       RATIO_HD,       ZONE_GMT_BYTE3,          PRESETS_FLAG13,         TRIGGER_SETUP_TAG,   {18, 11},  0,     false, false, {PARKING_PAGE_PLAIN,          PARKING_MODE_THREE,      3,   11,  4,   30,    0}},
    {MODEL_510HD,   FALSE, "KCV-510HD",       "KCV-510HD",       44,   ModelFamily::TwoCameraHd, 2,   TelemetryLayout::Avi,       RATIO_HD,       ZONE_GMT_BYTE3,          PRESETS_FLAG13,         TRIGGER_SETUP_TAG,   {19, 50},  0,     true,  false, {PARKING_PAGE_PLAIN,          PARKING_MODE_THREE,      3,   11,  3,   0,     0}},
    {MODEL_2300HD,  FALSE, "KCV-2300HD",      "KCV-2300HD",      129,  ModelFamily::TwoCameraHd, 2,   TelemetryLayout::AviExt,    RATIO_HD,       ZONE_HOUR_SIGNED_WORD41, PRESETS_FLAG13,         TRIGGER_TAIL_MARKER, {19, 200}, 30,    false, false, {PARKING_PAGE_RELEASE_VOICE,  PARKING_MODE_THREE,      3,   11,  3,   0,     0}},
    {MODEL_3300HD,  FALSE, "KCV-3300HD",      "KCV-3300HD",      48,   ModelFamily::TwoCameraHd, 2,   TelemetryLayout::Mp4Finf,   RATIO_INVERTED, ZONE_HOUR_BYTE3,         PRESETS_NONE,           TRIGGER_NONE,        {19, 210}, 31,    false, false, {PARKING_PAGE_CUT_IN_VOLTS,   PARKING_MODE_NONE,       3,   11,  3,   0,     0}},
    {MODEL_7100FHD, FALSE, "KCV-7100FHD",     "KCV-7100FHD",     89,   ModelFamily::FullHd,      2,   TelemetryLayout::DataTrack, RATIO_CHECKED,  ZONE_HOUR_SIGNED_WORD41, PRESETS_FLAG13,         TRIGGER_SETUP_TAG,   {19, 77},  30,    false, false, {PARKING_PAGE_PLAIN,          PARKING_MODE_ACC,        3,   11,  3,   0,     0}},
    // The update server lists this model under an older name.
    {MODEL_5100FHD, FALSE, "KCV-5100FHD",     "KCV-5300HD",      88,   ModelFamily::FullHd,      2,   TelemetryLayout::DataTrack, RATIO_CHECKED,  ZONE_HOUR_SIGNED_BYTE3,  PRESETS_BY_STORED_MODE, TRIGGER_NONE,        {19, 55},  30,    false, true,  {PARKING_PAGE_PLAIN,          PARKING_MODE_THREE,      4,   11,  4,   0,     0}},
    {MODEL_6100FHD, FALSE, "KCV-6100FHD(X1)", "KCV-6100FHD(X1)", 88,   ModelFamily::FullHd,      2,   TelemetryLayout::DataTrack, RATIO_CHECKED,  ZONE_HOUR_SIGNED_BYTE3,  PRESETS_BY_STORED_MODE, TRIGGER_NONE,        {19, 51},  30,    false, false, {PARKING_PAGE_NIGHT_VISION,   PARKING_MODE_THREE,      4,   11,  4,   0,     0}},
    {MODEL_6100FHD, TRUE,  "KCV-8100QHD",     "KCV-8100QHD",     88,   ModelFamily::FullHd,      2,   TelemetryLayout::DataTrack, RATIO_CHECKED,  ZONE_HOUR_SIGNED_BYTE3,  PRESETS_BY_STORED_MODE, TRIGGER_NONE,        {19, 81},  30,    false, false, {PARKING_PAGE_NIGHT_VISION,   PARKING_MODE_TIME_LAPSE, 4,   11,  4,   0,     0}},
};
// clang-format on

// The codes that stand for a source without a usable settings file (g_ChannelCode): the generation
// codes of the one-camera and two-camera HD models, by whether any recording has a rear channel.
enum ChannelCode : int {
    CHANNEL_NONE = -1,
    CHANNEL_FRONT_ONLY = MODEL_110HD,
    CHANNEL_FRONT_AND_REAR = MODEL_510HD,
};

// The first row of a code, null for an unknown code. The columns but the names, the setup tag and the
// parking page's mode row are the same in every row of a code.
constexpr const ModelRow* FirstModelRow(int modelCode)
{
    for (const ModelRow& row : kModels) {
        if (row.code == modelCode)
            return &row;
    }
    return nullptr;
}

// The size of a model's settings file (the same for both variants of a code), 0 for an unknown code.
constexpr int SetupRecordSizeOfModel(int modelCode)
{
    for (const ModelRow& row : kModels) {
        if (row.code == modelCode)
            return row.recordSize;
    }
    return 0;
}

// The family of a code, ModelFamily::None for an unknown code. Family and cameras are the same in
// every row of a code.
constexpr ModelFamily ModelFamilyOf(int modelCode)
{
    for (const ModelRow& row : kModels) {
        if (row.code == modelCode)
            return row.family;
    }
    return ModelFamily::None;
}

constexpr bool IsVgaModel(int modelCode)
{
    return ModelFamilyOf(modelCode) == ModelFamily::Vga;
}

constexpr bool IsOneCameraModel(int modelCode)
{
    return ModelFamilyOf(modelCode) == ModelFamily::OneCameraHd;
}

constexpr bool IsFullHdModel(int modelCode)
{
    return ModelFamilyOf(modelCode) == ModelFamily::FullHd;
}

// 1 or 2 cameras; 0 for an unknown code, which is neither a one- nor a two-camera model.
constexpr int ModelCameraCount(int modelCode)
{
    for (const ModelRow& row : kModels) {
        if (row.code == modelCode)
            return row.cameras;
    }
    return 0;
}

constexpr bool ModelHasRearCamera(int modelCode)
{
    return ModelCameraCount(modelCode) == 2;
}

// Whether a recording's parking trigger lies in the ".dat" file of the same name beside it, which
// the one-camera HD models write with every recording.
constexpr bool ModelNeedsDataFile(int modelCode)
{
    return IsOneCameraModel(modelCode);
}

// Whether the card keeps the recordings in its VIDEO folder, with Setup, Info and the record-stop
// file at the card root, and copies of them go to a VIDEO folder as well.
constexpr bool ModelUsesVideoFolder(int modelCode)
{
    return IsFullHdModel(modelCode);
}

// Whether the motion area is stored as rectangles rather than as a mask of cells.
constexpr bool ModelUsesMotionRectangle(int modelCode)
{
    return IsFullHdModel(modelCode);
}

// Whether the sensor samples sit in a box of the MP4 recording's header (udta on the VGA models,
// finf on the 3300HD) rather than in the recording's trailer, a ".dat" file or a data track. These
// recordings carry no parking trigger.
constexpr bool ModelKeepsTelemetryInMp4Box(int modelCode)
{
    return IsVgaModel(modelCode) || modelCode == MODEL_3300HD;
}

// The rows the telemetry graph draws: the three sensor axes alone for the models with an MP4 box,
// else a row of text above them, and on the 210L a fourth curve, the vector norm of the axes. Unknown
// codes draw four rows.
constexpr int ModelGraphRows(int modelCode)
{
    if (ModelKeepsTelemetryInMp4Box(modelCode))
        return 3;
    return modelCode == MODEL_210L ? 5 : 4;
}

// Whether the card marks the side of a parking recording in its name (per0_, per1_) and keeps
// Setup/NDFList.info, and the recording list spells the parking codes out (PM, PE).
constexpr bool ModelMarksParkingFiles(int modelCode)
{
    return modelCode == MODEL_5100FHD || modelCode == MODEL_6100FHD;
}

// Whether the recording list shows a parking motion recording green and a parking event red (the
// other models: motion purple, event green).
constexpr bool ModelShowsParkingMotionGreen(int modelCode)
{
    return modelCode == MODEL_5100FHD;
}

// Whether the model keeps a clock that the settings dialog sets from the PC.
constexpr bool ModelSetsTimeFromPc(int modelCode)
{
    return (modelCode >= MODEL_210HD && modelCode <= MODEL_1300HD) || modelCode == MODEL_510HD;
}

// Whether the model has Wi-Fi, with the client password and mode in its settings file.
constexpr bool ModelHasWifi(int modelCode)
{
    return modelCode == MODEL_110SPW || modelCode == MODEL_260HD;
}

// The columns of the settings record, the parking page, the card's recordings and identification;
// an unknown code has none of them (RATIO_NONE, ZONE_NONE, PARKING_PAGE_NONE, PRESETS_NONE, patch
// byte 0), and its
// recordings are looked at for the "setup" tag like those of most models: a card without a usable
// settings file has no code.
// One column of a code's first row, or what an unknown code has instead.
template <typename T>
constexpr T ModelColumn(int modelCode, T ModelRow::*column, T unknown)
{
    const ModelRow* row = FirstModelRow(modelCode);
    return row ? row->*column : unknown;
}

constexpr StorageRatioFields ModelStorageRatioFields(int modelCode)
{
    return ModelColumn(modelCode, &ModelRow::ratio, RATIO_NONE);
}

constexpr TimeZoneField ModelTimeZoneField(int modelCode)
{
    return ModelColumn(modelCode, &ModelRow::timeZone, ZONE_NONE);
}

// The page of a code's first row; the QHD variant's rows are asked of its row (FindModelRow).
constexpr ParkingPage ModelParkingPage(int modelCode)
{
    const ModelRow* row = FirstModelRow(modelCode);
    return row ? row->parking.page : PARKING_PAGE_NONE;
}

constexpr ParkingPresets ModelParkingPresets(int modelCode)
{
    return ModelColumn(modelCode, &ModelRow::parkingPresets, PRESETS_NONE);
}

constexpr ParkingTriggerPlace ModelParkingTriggerPlace(int modelCode)
{
    return ModelColumn(modelCode, &ModelRow::parkingTrigger, TRIGGER_SETUP_TAG);
}

constexpr int ModelFirmwarePatchByte(int modelCode)
{
    return ModelColumn(modelCode, &ModelRow::patchByte, 0);
}

// The row a "setup.bin" header names: byte 18 first, then byte 19; a header that names none is a
// 110HD's.
const ModelRow& FindModelRowBySetupHeader(int byte18, int byte19);

// The row of a code and QHD flag; a code without a row of that flag gives its first row. Null for an
// unknown code.
const ModelRow* FindModelRow(int code, BOOL qhd);
QString ModelShownName(int modelCode, BOOL isQhd);
QString ModelServerName(int modelCode, BOOL isQhd);
// The row the update server's version list knows by serverName; null for a name no row has (the VGA
// family has none). Rules for a device the list names are asked of its row, not of the name.
const ModelRow* FindModelRowByServerName(const QString& serverName);
