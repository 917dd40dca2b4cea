// Loader order, buffer ownership per layout and the empty state after a failed load.

#include "telemetry/TelemetryModel.h"
#include "common/ProgramState.h"
#include "support/TelemetryFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kcvtest;

namespace {

// Counts calls to Invalidate, so tests can see which loads asked for a repaint.
class CountingModel : public CTelemetryModel {
public:
    int repaints = 0;

protected:
    void Invalidate() override { ++repaints; }
};

}  // namespace

TEST(TelemetryModel, StartsEmpty)
{
    // The global is set to 7 first, so the check below proves that construction resets it.
    g_SensorSampleCount = 7;
    CTelemetryModel model;
    EXPECT_EQ(g_SensorSampleCount, 0);
    EXPECT_EQ(model.m_loaded, 0);
    EXPECT_EQ(model.m_enabled, 0);
    EXPECT_EQ(model.m_gpsCount, 0);
    EXPECT_TRUE(model.m_sensorSamples.empty());
    // Index 14 is the last of the fifteen value texts.
    EXPECT_TRUE(model.m_valueTexts[14].isEmpty());
}

TEST(TelemetryModel, EachLoaderReplacesOnlyItsOwnBuffers)
{
    TempDir dir;
    dir.write("a.avi", aviWithTrailer(sensGpsBlocks(records(sensorSeries(4), sensorRecord),
                                                    records(gpsSeries(2), gpsRecord))));
    const QByteArray sens =
        records(floatSensorSeries(10), [](const FloatSensorSample& s) { return floatSensorRecord(s); });
    dir.write("b.mp4", udtaMp4(box("SENS", sens) + box("xxxx", sens)));
    dir.write("c.mp4", finfMp4(finfTelemetry(records(finfSensorSeries(3), finfSensorRecord),
                                             records(finfGpsSeries(3), finfGpsRecord)),
                               3));

    CountingModel model;
    ASSERT_EQ(model.LoadTelemetry(dir.file("a.avi"), 205, 0, "x"), TRUE);
    ASSERT_EQ(model.LoadMp4Finf(dir.file("c.mp4"), 303), TRUE);
    ASSERT_EQ(model.LoadMp4Udta(dir.file("b.mp4"), 101), TRUE);
    // One repaint for each of the three successful loads.
    EXPECT_EQ(model.repaints, 3);
    EXPECT_EQ(g_ModelCode, 0) << "the open device's code is identification's";
    // The series code follows the last load, while the global device code stays untouched.
    EXPECT_EQ(model.seriesModelCode(), 101);
    EXPECT_EQ(model.seriesLayout(), TelemetryLayout::Mp4Udta);
    EXPECT_EQ(g_SensorSampleCount, 10);
    EXPECT_EQ(model.m_gpsCount, 0);
    EXPECT_EQ(model.m_graphMaxF, 2048.0f);
    EXPECT_EQ(model.m_graphMinF, -2048.0f);
    // The 205 norm series and the finf series survive; the shared 20-byte GPS buffer was the udta's.
    EXPECT_EQ(model.m_normSamples.size(), 5u);
    EXPECT_EQ(model.m_finfSamples.size(), 4u);
    EXPECT_EQ(model.m_finfGpsSamples.size(), 4u);
    EXPECT_EQ(model.m_gpsSamples.size(), 1u);
    EXPECT_EQ(model.m_floatSamples.size(), 11u);
}

// Each failing loader runs after a good AVI load on a fresh model, so any leftover state would
// come from the good load.
TEST(TelemetryModel, FailedLoadAfterAGoodOneIsEmpty)
{
    TempDir dir;
    dir.write("a.avi", aviWithTrailer(sensGpsBlocks(records(sensorSeries(4), sensorRecord),
                                                    records(gpsSeries(2), gpsRecord))));
    dir.write("bad.mp4", udtaMp4(box("free", {})));
    struct Load {
        const char* name;
        std::function<BOOL(CTelemetryModel&)> run;
    };
    const Load loads[] = {
        {"avi", [&](CTelemetryModel& m) { return m.LoadTelemetry(dir.file("missing.avi"), 201, 0, "x"); }},
        {"udta", [&](CTelemetryModel& m) { return m.LoadMp4Udta(dir.file("bad.mp4"), 102); }},
        {"finf", [&](CTelemetryModel& m) { return m.LoadMp4Finf(dir.file("bad.mp4"), 303); }},
    };
    for (const Load& load : loads) {
        SCOPED_TRACE(load.name);
        CountingModel model;
        ASSERT_EQ(model.LoadTelemetry(dir.file("a.avi"), 201, 0, "x"), TRUE);
        // A nonzero position shows that the failed load resets it.
        model.m_positionMs = 1234;
        EXPECT_EQ(load.run(model), FALSE);
        EXPECT_EQ(model.m_loaded, 0);
        EXPECT_EQ(g_SensorSampleCount, 0);
        EXPECT_EQ(model.m_gpsCount, 0);
        EXPECT_EQ(model.m_positionMs, 0);
        // Only the good load repainted, so a failed load does not call Invalidate.
        EXPECT_EQ(model.repaints, 1);
    }
}
