#include "player/commands/GpsExportWriter.h"

#include "telemetry/TelemetryModel.h"

KmlWriter kmlWriterFor(CTelemetryModel& model, int modelCode)
{
    if (modelCode == 101 || modelCode == 102)
        return [&model](int& started, const QString& source, const QString& doc, int index, int total,
                        BOOL probeOnly, int) {
            return model.ExportKmlMp4Udta(started, source, doc, index, total, probeOnly);
        };
    if (modelCode == 303)
        return [&model](int& started, const QString& source, const QString& doc, int index, int total,
                        BOOL probeOnly, int) {
            return model.ExportKmlMp4Finf(started, source, doc, index, total, probeOnly);
        };
    return [&model, modelCode](int& started, const QString& source, const QString& doc, int index, int total,
                               BOOL probeOnly, int extCode) {
        return model.ExportKml(started, source, doc, modelCode, index, total, probeOnly, extCode);
    };
}
