#pragma once
// Which reader, buffers and record forms belong to a device model's recordings: the model table's
// telemetry column. An unknown code reads as the common AVI form.

#include "common/ModelTable.h"

constexpr TelemetryLayout TelemetryLayoutOf(int modelCode)
{
    return ModelColumn(modelCode, &ModelRow::telemetry, TelemetryLayout::Avi);
}
