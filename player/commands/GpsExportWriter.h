#pragma once
// The telemetry model's KML writer that suits a recording's model code, for the GPS export.

#include "recordings/GpsTrackExport.h"

class CTelemetryModel;

// The writer the model code selects: the udta writer for 101 and 102, the finf writer for 303, the
// trailer and data-track writer for every other code.
KmlWriter kmlWriterFor(CTelemetryModel& model, int modelCode);
