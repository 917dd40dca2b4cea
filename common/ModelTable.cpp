/*
 * Looks up kModels rows by code and QHD flag, by a "setup.bin" header byte, or by update-server
 * name, and returns a found row's shown or server name.
 */
#include "common/ModelTable.h"

const ModelRow* FindModelRow(int code, BOOL qhd)
{
    for (const ModelRow& row : kModels) {
        // An exact QHD match wins; comparing both sides with FALSE treats any nonzero BOOL as
        // true.
        if (row.code == code && (row.qhd != FALSE) == (qhd != FALSE))
            return &row;
    }
    // No row has that flag, so code 201 with qhd TRUE still gets the 110HD row.
    for (const ModelRow& row : kModels) {
        if (row.code == code)
            return &row;
    }
    return nullptr;
}

QString ModelShownName(int modelCode, BOOL isQhd)
{
    const ModelRow* row = FindModelRow(modelCode, isQhd);
    return row ? QString::fromLatin1(row->shownName) : QString();
}

const ModelRow& FindModelRowBySetupHeader(int byte18, int byte19)
{
    for (const int byte : {18, 19}) {
        const int value = byte == 18 ? byte18 : byte19;
        for (const ModelRow& row : kModels) {
            if (row.setupTag.byte == byte && row.setupTag.value == value)
                return row;
        }
    }
    // The 110HD's tag byte is 0, so the loop never picks it; it is the default.
    return *FindModelRow(MODEL_110HD, FALSE);
}

const ModelRow* FindModelRowByServerName(const QString& serverName)
{
    // The VGA rows have empty server names, so an empty name would otherwise match them.
    if (serverName.isEmpty())
        return nullptr;
    for (const ModelRow& row : kModels) {
        if (serverName == QLatin1String(row.serverName))
            return &row;
    }
    return nullptr;
}

QString ModelServerName(int modelCode, BOOL isQhd)
{
    const ModelRow* row = FindModelRow(modelCode, isQhd);
    return row ? QString::fromLatin1(row->serverName) : QString();
}
