/*
 * Loads one recording's telemetry into CTelemetryModel's buffers and counts. Each public loader
 * first clears the counts of the last load through beginLoad, which also stores the model code,
 * and releases only the buffers of its own layout. It then reads records through the platform
 * readers and moves them into the member vectors with a zeroed spare appended. The globals here
 * are shared with the main window and graph, and a StateReset holds a callback that zeroes them.
 * Data-track samples are parsed one by one from an MP4 sample table, the same way for playback and
 * for the GPS export.
 */
#include "telemetry/TelemetryModel.h"

#include "common/FileFunctions.h"
#include "common/ProgramState.h"
#include "platform/BinaryFile.h"
#include "telemetry/DataTrack.h"
#include "telemetry/Mp4Finf.h"
#include "telemetry/Mp4Udta.h"
#include "telemetry/SensGpsBlocks.h"

#include <algorithm>

int g_GpsPresent = 0;
int g_SensorSampleCount = 0;
int g_DataTrackVideoWidth = 0;
int g_DataTrackVideoHeight = 0;

namespace {

const StateReset reset([] {
    g_GpsPresent = 0;
    g_SensorSampleCount = 0;
    g_DataTrackVideoWidth = 0;
    g_DataTrackVideoHeight = 0;
});

template <typename T>
void release(std::vector<T>& buffer)
{
    // Swapping with an empty vector gives the storage back, which clear() would keep.
    std::vector<T>().swap(buffer);
}

// The series plus the zeroed spare record behind the last.
template <typename T>
std::vector<T> withSpare(std::vector<T>&& records)
{
    // The appended record is value-initialised, so every buffer holds count + 1 records as the
    // header requires.
    records.emplace_back();
    return std::move(records);
}

// Extra bytes read behind each data-track sample: layout A's records lie 19 bytes further in than
// layout B's.
constexpr std::uint32_t kDataTrackExtra = 19;

// One sample read with kDataTrackExtra bytes behind it. A sample is taken as layout B (or text) cut at
// its size; when that gives no sensor time it is read again whole as layout A. Playback and the GPS
// export both read this way, so the exported track is the one the map shows.
void parseDataTrackSample(std::vector<uchar>& buffer, const Mp4SampleRef& ref, SensorSample& sensor,
                          GpsSampleExt& gps)
{
    // The byte at the sample's size, or the buffer's last byte when the sample is longer, is
    // zeroed for the first parse and restored after. The layout B or text parse then sees a
    // terminated sample, while the extra bytes stay for the layout A retry. For example, a 40-byte
    // sample has byte 40 zeroed.
    const size_t end = std::min<size_t>(ref.size, buffer.size() - 1);
    const uchar saved = buffer[end];
    buffer[end] = 0;
    // A leading zero byte means a binary sample, and anything else is read as text.
    if (buffer[0] == 0)
        ParseBinarySampleB(buffer.data(), &sensor, &gps, ref.size);
    else
        ParseTextSample(reinterpret_cast<const char*>(buffer.data()), &sensor, &gps);
    buffer[end] = saved;
    // A nonzero sensor time means the first parse succeeded. Only a zero time leads to the second
    // parse.
    if (sensor.time != 0)
        return;
    if (buffer[0] == 0)
        ParseBinarySampleA(buffer.data(), &sensor, &gps, ref.size);
    else
        ParseTextSample(reinterpret_cast<const char*>(buffer.data()), &sensor, &gps);
}

}  // namespace

CTelemetryModel::CTelemetryModel()
{
    // The count is global, so constructing a model clears what any earlier model left.
    g_SensorSampleCount = 0;
}

CTelemetryModel::~CTelemetryModel() = default;

void CTelemetryModel::SetGpsSourcePath(const QString& path)
{
    m_gpsSourcePath = path;
}

void CTelemetryModel::ForgetGpsPresent()
{
    g_GpsPresent = 0;
}

void CTelemetryModel::beginLoad(int modelCode)
{
    m_seriesModelCode = modelCode;
    m_totalMs = 0;
    m_positionMs = 0;
    g_SensorSampleCount = 0;
    m_loaded = 0;
    // The count of the records a loader frees must not outlive them.
    m_gpsCount = 0;
}

void CTelemetryModel::finishMp4Load(int sensorCount, int gpsCount)
{
    g_SensorSampleCount = sensorCount;
    m_gpsCount = gpsCount;
    // The MP4 series use the float graph limits, and the AVI and data-track loaders set the
    // integer ones instead.
    m_graphMaxF = 2048.0f;
    m_graphMinF = -2048.0f;
    Invalidate();
    m_loaded = 1;
}

BOOL CTelemetryModel::LoadTelemetry(const QString& path, int modelCode, int extCode, const QString& baseName)
{
    m_baseName = baseName;
    beginLoad(modelCode);
    m_timeLapseMode = 0;
    g_DataTrackVideoWidth = 0;
    g_DataTrackVideoHeight = 0;
    // Only the AVI and data-track buffers are freed here. The MP4 buffers keep their contents,
    // which go unread once the model code changes.
    release(m_gpsSamplesExt);
    release(m_gpsSamples);
    release(m_normSamples);
    release(m_sensorSamples);

    if (!FileExists(path))
        return FALSE;
    const TelemetryLayout layout = TelemetryLayoutOf(modelCode);
    if (layout == TelemetryLayout::DataTrack)
        return LoadDataTrack(path, baseName);

    BinaryFile file;
    std::int64_t start = 0;
    SensGpsBlocks blocks;
    const int gpsRecordSize = layout == TelemetryLayout::AviExt ? kGpsSampleExtBytes : kGpsSampleBytes;
    if (!openSensGpsSource(path, extCode, file, start) ||
        !readSensGpsBlocks(file, start, gpsRecordSize, blocks))
        return FALSE;
    file.close();

    // Counted before withSpare appends the spare.
    g_SensorSampleCount = int(blocks.sensors.size());
    // The norm layout converts each record with withNorm into its own buffer. The reserve leaves
    // room for the spare, so withSpare need not reallocate.
    if (layout == TelemetryLayout::AviNorm) {
        std::vector<SensorSampleNorm> norm;
        norm.reserve(blocks.sensors.size() + 1);
        for (const SensorSample& s : blocks.sensors)
            norm.push_back(withNorm(s));
        m_normSamples = withSpare(std::move(norm));
    } else {
        m_sensorSamples = withSpare(std::move(blocks.sensors));
    }
    m_graphMax = 2048;
    m_graphMin = -2048;
    if (layout == TelemetryLayout::AviExt) {
        m_gpsCount = int(blocks.gpsExt.size());
        m_gpsSamplesExt = withSpare(std::move(blocks.gpsExt));
    } else {
        m_gpsCount = int(blocks.gps.size());
        m_gpsSamples = withSpare(std::move(blocks.gps));
    }
    m_loaded = 1;
    Invalidate();
    return TRUE;
}

BOOL CTelemetryModel::LoadDataTrack(const QString& path, const QString& baseName)
{
    BinaryFile file;
    if (!openCardFile(path, file))
        return FALSE;
    DataTrackWalk walk = WalkDataTrack(file, m_seriesModelCode);
    const bool sized = walk.width != 0 && walk.height != 0;
    g_DataTrackVideoWidth = sized ? walk.width : 0;
    g_DataTrackVideoHeight = sized ? walk.height : 0;

    // A missing or empty sample table leaves every series empty and m_loaded at 0, but the video
    // size and time-lapse step are still taken.
    if (walk.table && !walk.table->empty()) {
        const std::vector<Mp4SampleRef>& table = *walk.table;
        const size_t n = table.size();
        // Both series get one record per table entry plus the spare. A sample that fails to read
        // keeps its constructed value.
        std::vector<SensorSample> sensors(n + 1);
        std::vector<GpsSampleExt> gps(n + 1);
        std::vector<uchar> buffer(4096);
        for (size_t k = 0; k < n; ++k) {
            if (readDataTrackSample(file, table[k], kDataTrackExtra, buffer))
                parseDataTrackSample(buffer, table[k], sensors[k], gps[k]);
        }
        g_SensorSampleCount = int(n);
        m_graphMax = 2048;
        m_graphMin = -2048;
        // There is one GPS record per sample, so both counts equal the table size.
        m_gpsCount = int(n);
        m_sensorSamples = std::move(sensors);
        m_gpsSamplesExt = std::move(gps);
        m_loaded = 1;
        Invalidate();
    }
    const int step = dataTrackTimeLapseStep(file, path, baseName);
    // A negative step leaves m_timeLapseMode at the 0 that LoadTelemetry set.
    if (step >= 0)
        m_timeLapseMode = step;
    return FALSE;
}

std::vector<GpsSampleExt> CTelemetryModel::ReadDataTrackGps(const QString& path, const QString& baseName)
{
    Q_UNUSED(baseName);
    // The model code comes from the program-wide g_ModelCode, not from the last load.
    return readDataTrackGps(path, g_ModelCode);
}

std::vector<GpsSampleExt> CTelemetryModel::readDataTrackGps(const QString& path, int modelCode)
{
    BinaryFile file;
    if (!openCardFile(path, file))
        return {};
    const DataTrackWalk walk = WalkDataTrack(file, modelCode);
    if (!walk.table || walk.table->empty())
        return {};
    // One record per table entry with no spare. The sensor half of each parse is discarded.
    std::vector<GpsSampleExt> gps(walk.table->size());
    std::vector<uchar> buffer(4096);
    for (size_t k = 0; k < gps.size(); ++k) {
        const Mp4SampleRef& ref = (*walk.table)[k];
        SensorSample sensor;
        if (readDataTrackSample(file, ref, kDataTrackExtra, buffer))
            parseDataTrackSample(buffer, ref, sensor, gps[k]);
    }
    return gps;
}

BOOL CTelemetryModel::LoadMp4Udta(const QString& path, int modelCode)
{
    beginLoad(modelCode);
    // m_gpsSamples is shared with the plain AVI layout, so an earlier AVI load's GPS goes too.
    release(m_floatSamples);
    release(m_gpsSamples);

    BinaryFile file;
    Mp4UdtaTelemetry telemetry;
    if (!openCardFile(path, file) || !readMp4Udta(file, telemetry))
        return FALSE;
    file.close();

    // Counts are taken before the spare is appended.
    const int sensorCount = int(telemetry.sensors.size());
    const int gpsCount = int(telemetry.gps.size());
    m_floatSamples = withSpare(std::move(telemetry.sensors));
    m_gpsSamples = withSpare(std::move(telemetry.gps));
    finishMp4Load(sensorCount, gpsCount);
    // Only this loader sets g_GpsPresent, and GetGpsAtMp4Udta answers only while it is set.
    // ForgetGpsPresent or the state reset clears it.
    if (m_gpsCount > 0)
        g_GpsPresent = 1;
    return TRUE;
}

BOOL CTelemetryModel::LoadMp4Finf(const QString& path, int modelCode)
{
    beginLoad(modelCode);
    release(m_finfSamples);
    release(m_finfGpsSamples);

    BinaryFile file;
    Mp4FinfTelemetry telemetry;
    if (!openCardFile(path, file) || !readMp4Finf(file, telemetry))
        return FALSE;
    file.close();

    const int sensorCount = int(telemetry.sensors.size());
    const int gpsCount = int(telemetry.gps.size());
    m_finfSamples = withSpare(std::move(telemetry.sensors));
    m_finfGpsSamples = withSpare(std::move(telemetry.gps));
    finishMp4Load(sensorCount, gpsCount);
    // The Finf GPS count goes into m_gpsCount, but g_GpsPresent stays as it was.
    return TRUE;
}
