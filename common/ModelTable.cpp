#include "common/ModelTable.h"

const ModelRow* FindModelRow(int code, BOOL qhd)
{
    for (const ModelRow& row : kModels) {
        if (row.code == code && (row.qhd != FALSE) == (qhd != FALSE))
            return &row;
    }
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

const ModelRow* FindModelRowByServerName(const QString& serverName)
{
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
