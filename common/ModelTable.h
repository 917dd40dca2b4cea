#pragma once
// The dashcam models the program knows, one row each: the model code, the QHD variant, the name the
// user sees, the name the update server's version list knows, the size of the settings file the
// model writes, its family and its number of cameras. Identification and the settings file both read
// the sizes from here; the rest of the program asks the predicates below what a code means rather
// than comparing it with numbers.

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

// The generations of devices. Each shares its card layout and recording form: the VGA models write
// DVR_setup.bin and MP4 recordings, the one-camera HD models keep a ".dat" file beside each recording,
// the two-camera HD models record front and rear, and the full-HD models keep their recordings in
// the card's VIDEO folder.
enum class ModelFamily { None, Vga, OneCameraHd, TwoCameraHd, FullHd };

struct ModelRow {
    int code;
    BOOL qhd;
    const char* shownName;
    const char* serverName;  // empty for the VGA family, which the update server does not list
    int recordSize;
    ModelFamily family;
    int cameras;  // 2 when the model records a rear camera as well
};

inline constexpr ModelRow kModels[] = {
    {MODEL_VGA, FALSE, "KCV-VGA", "", 48, ModelFamily::Vga, 1},
    {MODEL_18G, FALSE, "KCV-VGA", "", 48, ModelFamily::Vga, 2},
    {MODEL_110HD, FALSE, "KCV-110HD", "KCV-110HD", 30, ModelFamily::OneCameraHd, 1},
    {MODEL_110SP, FALSE, "KCV-110SP", "KCV-110SP", 37, ModelFamily::OneCameraHd, 1},
    {MODEL_110SPW, FALSE, "KCV-110SPW", "KCV-110SPW", 155, ModelFamily::OneCameraHd, 1},
    {MODEL_210HD, FALSE, "KCV-210HD", "KCV-210HD", 38, ModelFamily::OneCameraHd, 1},
    {MODEL_210L, FALSE, "KCV-210L", "KCV-210L", 40, ModelFamily::OneCameraHd, 1},
    {MODEL_260HD, FALSE, "KCV-260HD", "KCV-260HD", 146, ModelFamily::OneCameraHd, 1},
    {MODEL_1300HD, FALSE, "KCV-1300HD", "KCV-1300HD", 42, ModelFamily::OneCameraHd, 1},
    {MODEL_510HD, FALSE, "KCV-510HD", "KCV-510HD", 44, ModelFamily::TwoCameraHd, 2},
    {MODEL_2300HD, FALSE, "KCV-2300HD", "KCV-2300HD", 129, ModelFamily::TwoCameraHd, 2},
    {MODEL_3300HD, FALSE, "KCV-3300HD", "KCV-3300HD", 48, ModelFamily::TwoCameraHd, 2},
    {MODEL_7100FHD, FALSE, "KCV-7100FHD", "KCV-7100FHD", 89, ModelFamily::FullHd, 2},
    // The update server lists this model under an older name.
    {MODEL_5100FHD, FALSE, "KCV-5100FHD", "KCV-5300HD", 88, ModelFamily::FullHd, 2},
    {MODEL_6100FHD, FALSE, "KCV-6100FHD(X1)", "KCV-6100FHD(X1)", 88, ModelFamily::FullHd, 2},
    {MODEL_6100FHD, TRUE, "KCV-8100QHD", "KCV-8100QHD", 88, ModelFamily::FullHd, 2},
};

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

// The row of a code and QHD flag; a code without a row of that flag gives its first row. Null for an
// unknown code.
const ModelRow* FindModelRow(int code, BOOL qhd);
QString ModelShownName(int modelCode, BOOL isQhd);
QString ModelServerName(int modelCode, BOOL isQhd);
// The row the update server's version list knows by serverName; null for a name no row has (the VGA
// family has none). Rules for a device the list names are asked of its row, not of the name.
const ModelRow* FindModelRowByServerName(const QString& serverName);
