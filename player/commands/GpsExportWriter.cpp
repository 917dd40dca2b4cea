/*
 * Returns a KML writer chosen by model code; every writer holds the model by reference, so the
 * model must outlive the writer.
 */
#include "player/commands/GpsExportWriter.h"

#include "common/ModelTable.h"
#include "telemetry/TelemetryModel.h"

KmlWriter kmlWriterFor(CTelemetryModel& model, int modelCode)
{
    if (IsVgaModel(modelCode))
        return [&model](int& started, const QString& source, const QString& doc, int index, int total,
                        BOOL probeOnly, int) {
            return model.ExportKmlMp4Udta(started, source, doc, index, total, probeOnly);
        };
    if (modelCode == MODEL_3300HD)
        return [&model](int& started, const QString& source, const QString& doc, int index, int total,
                        BOOL probeOnly, int) {
            return model.ExportKmlMp4Finf(started, source, doc, index, total, probeOnly);
        };
    // Only this writer passes on the model code and the last argument; the other two writers
    // ignore that argument.
    return [&model, modelCode](int& started, const QString& source, const QString& doc, int index, int total,
                               BOOL probeOnly, int extCode) {
        return model.ExportKml(started, source, doc, modelCode, index, total, probeOnly, extCode);
    };
}
