#pragma once
// The dashcam models the program knows, one row each: the model code, the QHD variant, the name the
// user sees, the name the update server's version list knows and the size of the settings file the
// model writes. Identification and the settings file both read the sizes from here.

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

struct ModelRow {
    int code;
    BOOL qhd;
    const char* shownName;
    const char* serverName;  // empty for the VGA family, which the update server does not list
    int recordSize;
};

inline constexpr ModelRow kModels[] = {
    {MODEL_VGA, FALSE, "KCV-VGA", "", 48},
    {MODEL_18G, FALSE, "KCV-VGA", "", 48},
    {MODEL_110HD, FALSE, "KCV-110HD", "KCV-110HD", 30},
    {MODEL_110SP, FALSE, "KCV-110SP", "KCV-110SP", 37},
    {MODEL_110SPW, FALSE, "KCV-110SPW", "KCV-110SPW", 155},
    {MODEL_210HD, FALSE, "KCV-210HD", "KCV-210HD", 38},
    {MODEL_210L, FALSE, "KCV-210L", "KCV-210L", 40},
    {MODEL_260HD, FALSE, "KCV-260HD", "KCV-260HD", 146},
    {MODEL_1300HD, FALSE, "KCV-1300HD", "KCV-1300HD", 42},
    {MODEL_510HD, FALSE, "KCV-510HD", "KCV-510HD", 44},
    {MODEL_2300HD, FALSE, "KCV-2300HD", "KCV-2300HD", 129},
    {MODEL_3300HD, FALSE, "KCV-3300HD", "KCV-3300HD", 48},
    {MODEL_7100FHD, FALSE, "KCV-7100FHD", "KCV-7100FHD", 89},
    // The update server lists this model under an older name.
    {MODEL_5100FHD, FALSE, "KCV-5100FHD", "KCV-5300HD", 88},
    {MODEL_6100FHD, FALSE, "KCV-6100FHD(X1)", "KCV-6100FHD(X1)", 88},
    {MODEL_6100FHD, TRUE, "KCV-8100QHD", "KCV-8100QHD", 88},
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

// The row of a code and QHD flag; a code without a row of that flag gives its first row. Null for an
// unknown code.
const ModelRow* FindModelRow(int code, BOOL qhd);
QString ModelShownName(int modelCode, BOOL isQhd);
QString ModelServerName(int modelCode, BOOL isQhd);
