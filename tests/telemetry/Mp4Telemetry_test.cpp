// Telemetry in MP4 udta and finf boxes.

#include "common/ProgramState.h"
#include "support/SeriesCompare.h"
#include "support/TelemetryFixtures.h"
#include "support/TempDir.h"
#include "telemetry/TelemetryModel.h"

#include <gtest/gtest.h>

using namespace kcvtest;

namespace {

// Each float sensor record is 20 bytes, as the 208-byte SENS box of ten records shows once its
// 8-byte header is removed.
QByteArray floatBytes(int n)
{
    return records(floatSensorSeries(n),
                   [](const FloatSensorSample& s) { return floatSensorRecord(s, 0xdeadbeef); });
}

// GPS records are 20 bytes here, as in the AVI tests: a GPSI box of 100 records is 2008 bytes.
QByteArray gpsBytes(int n)
{
    return records(gpsSeries(n), gpsRecord);
}

QByteArray finfSensorBytes(int n)
{
    return records(finfSensorSeries(n), finfSensorRecord);
}

QByteArray finfGpsBytes(int n)
{
    return records(finfGpsSeries(n), finfGpsRecord);
}

// A child box with the size field set by hand.
QByteArray childWithSize(const QByteArray& type, quint32 size, const QByteArray& payload)
{
    // The size is written big-endian and need not match the payload, which lets the tests declare
    // sizes of 0, 4, 7 or 50001.
    return be32(size) + type + payload;
}

}  // namespace

// A udta holding only SENS and a free box loads ten float records and leaves g_GpsPresent at 0.
// GPSI followed by SENS loads both series and sets g_GpsPresent to 1.
TEST(LoadMp4Udta, SensorOnlyAndSensorWithGps)
{
    {
        TempDir dir;
        const QString path =
            dir.write("a.mp4", udtaMp4(box("SENS", floatBytes(10)) + box("free", QByteArray(200, 0))));
        ASSERT_EQ(box("SENS", floatBytes(10)).size(), 208);
        CTelemetryModel model;
        ASSERT_EQ(model.LoadMp4Udta(path, 101), TRUE);
        EXPECT_EQ(model.seriesModelCode(), 101);
        EXPECT_EQ(g_SensorSampleCount, 10);
        EXPECT_EQ(model.m_gpsCount, 0);
        EXPECT_EQ(g_GpsPresent, 0);
        EXPECT_EQ(firstOf(model.m_floatSamples, 10), asVector(floatSensorSeries(10)));
    }
    {
        TempDir dir;
        const QString path =
            dir.write("a.mp4", udtaMp4(box("GPSI", gpsBytes(100)) + box("SENS", floatBytes(100))));
        ASSERT_EQ(box("GPSI", gpsBytes(100)).size(), 2008);
        CTelemetryModel model;
        ASSERT_EQ(model.LoadMp4Udta(path, 102), TRUE);
        EXPECT_EQ(g_SensorSampleCount, 100);
        EXPECT_EQ(model.m_gpsCount, 100);
        EXPECT_EQ(g_GpsPresent, 1);
        EXPECT_EQ(firstOf(model.m_floatSamples, 100), asVector(floatSensorSeries(100)));
        EXPECT_EQ(firstOf(model.m_gpsSamples, 100), asVector(gpsSeries(100)));
    }
}

// With SENS second, the first child is taken as GPS even though its type is ABCD.
TEST(LoadMp4Udta, FirstChildIsGpsWheneverTheSecondIsSens)
{
    TempDir dir;
    const QString path = dir.write("a.mp4", udtaMp4(box("ABCD", gpsBytes(3)) + box("SENS", floatBytes(3))));
    CTelemetryModel model;
    ASSERT_EQ(model.LoadMp4Udta(path, 102), TRUE);
    EXPECT_EQ(model.m_gpsCount, 3);
    EXPECT_EQ(firstOf(model.m_gpsSamples, 3), asVector(gpsSeries(3)));
    EXPECT_EQ(firstOf(model.m_floatSamples, 3), asVector(floatSensorSeries(3)));
}

// Each file must be refused and leave the model and globals empty. The cases are a 50001-byte
// child, a child smaller than its 8-byte header, neither tag present, a free box between ftyp and
// mdat, a missing udta or moov, a six-byte udta header, and an empty file.
TEST(LoadMp4Udta, Rejections)
{
    const QByteArray ftyp = box("ftyp", "isom");
    const QByteArray mdat = box("mdat", "data");
    const QByteArray moov = box("moov", defaultMoovChildren());
    const QByteArray udta = box("udta", box("SENS", floatBytes(2)));
    struct Case {
        const char* name;
        QByteArray file;
    };
    const Case cases[] = {
        {"child of 50001 bytes", udtaMp4(childWithSize("SENS", 50001, QByteArray(50001 - 8, 0)))},
        {"child size 0", udtaMp4(childWithSize("SENS", 0, floatBytes(2)))},
        {"child size 4", udtaMp4(childWithSize("SENS", 4, floatBytes(2)))},
        {"child size 7", udtaMp4(childWithSize("SENS", 7, floatBytes(2)))},
        {"neither tag", udtaMp4(box("GPSX", gpsBytes(2)) + box("SENX", floatBytes(2)))},
        {"free box before mdat", ftyp + box("free", {}) + mdat + moov + udta},
        {"udta missing", ftyp + mdat + moov},
        {"moov missing", ftyp + mdat + udta},
        {"udta header cut", ftyp + mdat + moov + udta.left(6)},
        {"empty file", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const QString path = dir.write("a.mp4", c.file);
        CTelemetryModel model;
        EXPECT_EQ(model.LoadMp4Udta(path, 101), FALSE);
        EXPECT_EQ(model.m_loaded, 0);
        EXPECT_EQ(g_SensorSampleCount, 0);
        EXPECT_EQ(model.m_gpsCount, 0);
        EXPECT_EQ(g_GpsPresent, 0);
    }
}

// Only whole 20-byte records are kept. 70 of the 200 sensor bytes give 3 records. Removing the
// 208-byte SENS box leaves just the ten GPS records. Keeping that box's header plus 80 bytes gives
// 4 sensor records.
TEST(LoadMp4Udta, CutFileKeepsOnlyWholeRecords)
{
    struct Case {
        const char* name;
        QByteArray file;
        int sensors;
        int gps;
    };
    const QByteArray sensorOnly = udtaMp4(box("SENS", floatBytes(10)));
    const QByteArray both = udtaMp4(box("GPSI", gpsBytes(10)) + box("SENS", floatBytes(10)));
    const Case cases[] = {
        {"sensor block cut after 3.5 records", sensorOnly.left(sensorOnly.size() - 130), 3, 0},
        {"second block missing", both.left(both.size() - 208), 0, 10},
        {"second block cut after 4 records", both.left(both.size() - 208 + 8 + 80), 4, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const QString path = dir.write("a.mp4", c.file);
        CTelemetryModel model;
        EXPECT_EQ(model.LoadMp4Udta(path, 102), TRUE);
        EXPECT_EQ(g_SensorSampleCount, c.sensors);
        EXPECT_EQ(model.m_gpsCount, c.gps);
        EXPECT_EQ(firstOf(model.m_floatSamples, c.sensors), asVector(floatSensorSeries(c.sensors)));
    }
}

// 600 records of each kind are written and all must load, with the float graph maximum at 2048.
TEST(LoadMp4Finf, BothBlocksLoad)
{
    TempDir dir;
    const QString path =
        dir.write("a.mp4", finfMp4(finfTelemetry(finfSensorBytes(600), finfGpsBytes(600)), 600));
    CTelemetryModel model;
    ASSERT_EQ(model.LoadMp4Finf(path, 303), TRUE);
    EXPECT_EQ(model.seriesModelCode(), 303);
    EXPECT_EQ(model.m_loaded, 1);
    EXPECT_EQ(g_SensorSampleCount, 600);
    EXPECT_EQ(model.m_gpsCount, 600);
    EXPECT_EQ(firstOf(model.m_finfSamples, 600), asVector(finfSensorSeries(600)));
    EXPECT_EQ(firstOf(model.m_finfGpsSamples, 600), asVector(finfGpsSeries(600)));
    EXPECT_EQ(model.m_graphMaxF, 2048.0f);
}

// A damaged tag drops only its own block; the load fails only when both tags are wrong.
TEST(LoadMp4Finf, OneDamagedTagKeepsTheOtherBlock)
{
    struct Case {
        const char* sensorTag;
        const char* gpsTag;
        BOOL result;
        int sensors;
        int gps;
    };
    const Case cases[] = {
        {"SENS", "GPSX", TRUE, 5, 0},
        {"SENX", "GPSI", TRUE, 0, 5},
        {"SENX", "GPSX", FALSE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sensorTag) + c.gpsTag);
        TempDir dir;
        const QString path = dir.write(
            "a.mp4", finfMp4(finfTelemetry(finfSensorBytes(5), finfGpsBytes(5), c.sensorTag, c.gpsTag), 5));
        CTelemetryModel model;
        EXPECT_EQ(model.LoadMp4Finf(path, 303), c.result);
        EXPECT_EQ(g_SensorSampleCount, c.sensors);
        EXPECT_EQ(model.m_gpsCount, c.gps);
        if (c.gps) {
            EXPECT_EQ(firstOf(model.m_finfGpsSamples, 5), asVector(finfGpsSeries(5)));
        }
    }
}

// At the 88 bytes per GPS record noted below, N = 6000 needs 528000 bytes, past the 500000 limit.
// N = 0, a moov with three traks, one trak or no mvhd, and a file shorter than its count are
// refused as well.
TEST(LoadMp4Finf, Rejections)
{
    const QByteArray telemetry = finfTelemetry(finfSensorBytes(2), finfGpsBytes(2));
    const QByteArray mvhd = box("mvhd", QByteArray(100, 0));
    const QByteArray trak = box("trak", QByteArray(20, 0));
    struct Case {
        const char* name;
        QByteArray file;
    };
    const Case cases[] = {
        {"N = 0", finfMp4(telemetry, 0)},
        {"GPS block over 500000 bytes", finfMp4(telemetry, 6000)},
        // 40 N and 88 N wrap to 40 and 88 in 32 bits.
        {"N wrapping in 32 bits", finfMp4(telemetry, 0x20000001u)},
        {"third trak", finfMp4(telemetry, 2, mvhd + trak + trak + trak)},
        {"one trak", finfMp4(telemetry, 2, mvhd + trak)},
        {"no mvhd", finfMp4(telemetry, 2, trak + trak)},
        {"shorter than its count", QByteArray("\x02\0\0", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const QString path = dir.write("a.mp4", c.file);
        CTelemetryModel model;
        EXPECT_EQ(model.LoadMp4Finf(path, 303), FALSE);
        EXPECT_EQ(model.m_loaded, 0);
        EXPECT_EQ(g_SensorSampleCount, 0);
        EXPECT_EQ(model.m_gpsCount, 0);
    }
}

TEST(LoadMp4Finf, CountBeyondTheRecordsKeepsOnlyWholeOnes)
{
    // N says 10 but the file holds 3 sensor records and no GPS block before it ends.
    TempDir dir;
    QByteArray file = finfMp4(finfTelemetry(finfSensorBytes(3), {}), 10);
    // The file's last 16 bytes are replaced by a little-endian 10, so the count promises more
    // records than the file still holds.
    const QByteArray cut = file.left(file.size() - 4 - 12) + le32(10);
    const QString path = dir.write("a.mp4", cut);
    CTelemetryModel model;
    EXPECT_EQ(model.LoadMp4Finf(path, 303), TRUE);
    EXPECT_EQ(g_SensorSampleCount, 3);
    EXPECT_EQ(model.m_gpsCount, 0);
    EXPECT_EQ(firstOf(model.m_finfSamples, 3), asVector(finfSensorSeries(3)));
}
