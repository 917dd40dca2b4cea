#pragma once
// The telemetry of the recording that plays: its sensor and GPS series, the play position and the
// graph geometry, without any widget. The graph control derives from this class and supplies the
// repaint; the main window reads and writes the public members directly.
//
// Each series buffer holds count + 1 records (the last a zeroed spare) and belongs to one layout. A
// loader replaces only the buffers of its own layout; the others keep their contents but are not
// read, because every reader picks its buffer by the model code the series were loaded under.

#include "platform/WinTypes.h"
#include "telemetry/Gps0Reader.h"
#include "telemetry/GpsFix.h"
#include "telemetry/TelemetryHost.h"
#include "telemetry/TelemetryLayout.h"
#include "telemetry/TelemetryRecords.h"

#include <QtCore/QString>

#include <optional>
#include <vector>

// The telemetry of the recording that plays, written by the loaders below; the main window reads the
// data track's video size.
extern int g_GpsPresent;  // a loaded MP4 "udta" recording carries GPS records
extern int g_SensorSampleCount;
extern int g_DataTrackVideoWidth;
extern int g_DataTrackVideoHeight;

class CTelemetryModel {
public:
    CTelemetryModel();
    virtual ~CTelemetryModel();
    CTelemetryModel(const CTelemetryModel&) = delete;
    CTelemetryModel& operator=(const CTelemetryModel&) = delete;

    // The loaders read the series of a recording of the given model code, which seriesModelCode()
    // gives back afterwards.
    BOOL LoadMp4Udta(const QString& path, int modelCode);
    // extCode is the recording's RecordingExt; it names the ".dat" companion.
    BOOL LoadTelemetry(const QString& path, int modelCode, int extCode, const QString& baseName);
    BOOL LoadMp4Finf(const QString& path, int modelCode);
    // Before the loads of a new recording: no GPS seen yet (LoadMp4Udta sets it when it finds some).
    static void ForgetGpsPresent();
    void SetGpsSourcePath(const QString& path);
    // The GPS records of a data-track recording, for the KML export; empty when there are none.
    std::vector<GpsSampleExt> ReadDataTrackGps(const QString& path, const QString& baseName);
    // The same for a recording of the given model code, whatever the current one.
    static std::vector<GpsSampleExt> readDataTrackGps(const QString& path, int modelCode);

    // The main window and value panel that SetPosition reports to; none leaves the texts unshown.
    void setHost(TelemetryHost* host) { m_host = host; }
    void SetPosition(int positionMs);
    // Mode 0 takes the sample under client x, any other mode the one under the cursor; y is unused.
    void UpdateDisplayStrings(int mode, int x, int y);

    GpsFix GetGpsAt(int positionMs) const;
    GpsFix GetGpsAtFinf(int positionMs) const;
    GpsFix GetGpsAtMp4Udta(int positionMs) const;
    GpsFix GetGpsFromGps0(int positionMs);

    // KML writers, one call per recording of an export; started is 0 before the first call.
    BOOL ExportKmlMp4Udta(int& started, const QString& source, const QString& kmlPath, int index, int total,
                          BOOL probeOnly);
    BOOL ExportKmlMp4Finf(int& started, const QString& source, const QString& kmlPath, int index, int total,
                          BOOL probeOnly);
    BOOL ExportKml(int& started, const QString& source, const QString& kmlPath, int modelCode, int index,
                   int total, BOOL probeOnly, int extCode);

    // The model code of the last load and the layout it selects.
    int seriesModelCode() const { return m_seriesModelCode; }
    TelemetryLayout seriesLayout() const { return TelemetryLayoutOf(m_seriesModelCode); }

    // What the window changes between recordings.
    void SetEnabled(bool enabled) { m_enabled = enabled ? 1 : 0; }
    void SetTotalMs(int totalMs) { m_totalMs = totalMs; }
    void Unload() { m_loaded = 0; }
    // No recording: disabled, unloaded, the cursor and its moment at the start.
    void Reset()
    {
        m_enabled = 0;
        m_cursorX = 0;
        m_positionMs = 0;
        m_loaded = 0;
    }

    int m_enabled = 0;
    RECT m_clientRect{};
    std::vector<FloatSensorSample> m_floatSamples;
    std::vector<SensorSample> m_sensorSamples;
    std::vector<FinfSensorSample> m_finfSamples;
    std::vector<SensorSampleNorm> m_normSamples;
    std::vector<GpsSample> m_gpsSamples;
    std::vector<GpsSampleExt> m_gpsSamplesExt;
    std::vector<FinfGpsSample> m_finfGpsSamples;
    int m_loaded = 0;
    int m_gpsCount = 0;
    int m_graphMax = 0;
    int m_graphMin = 0;
    float m_graphMaxF = 0;
    float m_graphMinF = 0;
    int m_totalMs = 0;
    int m_positionMs = 0;
    QString m_kmlLastPoint;
    QString m_baseName;
    QString m_gpsSourcePath;
    int m_dragging = 0;
    int m_cursorX = 0;
    RECT m_cursorRect{};
    QString m_valueTexts[15];
    int m_timeLapseMode = 0;

protected:
    // Asks the graph to repaint; a model without a widget has nothing to repaint.
    virtual void Invalidate() {}
    TelemetryHost* host() const { return m_host; }
    // m_valueTexts to the host's panel, which lists them column by column.
    void showValueTexts();
    // Recordings of codes 304-306 carry their telemetry in an MP4 data track; LoadTelemetry has stored
    // the code of the load in the series before it hands over.
    BOOL LoadDataTrack(const QString& path, const QString& baseName);

private:
    // What every load does first: the series, play position and counts of the last load are gone.
    void beginLoad(int modelCode);
    // What the two MP4 loaders do last with the records they read.
    void finishMp4Load(int sensorCount, int gpsCount);

    // Positions of one recording for the KML writers, in record order; nullopt when unreadable.
    struct KmlPoint {
        double latitude = 0;
        double longitude = 0;
        bool valid = false;
    };
    BOOL writeKml(int& started, const std::optional<std::vector<KmlPoint>>& points, const QString& kmlPath,
                  int index, int total, BOOL probeOnly, bool headWhenEmpty);

    int m_seriesModelCode = 0;
    TelemetryHost* m_host = nullptr;
    Gps0Reader m_gps0;
};
