// Telemetry of AVI trailers and ".dat" companions.

#include "common/ProgramState.h"
#include "support/SeriesCompare.h"
#include "support/TelemetryFixtures.h"
#include "support/TempDir.h"
#include "telemetry/SensGpsBlocks.h"
#include "telemetry/TelemetryModel.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kcvtest;

namespace {

// Passed as the last argument of every load; the first test expects it to be stored unchanged in
// m_baseName.
const QString kBase = QStringLiteral("20150101_120000");

// Packs n generated sensor samples into 20-byte records. Five of them make the 100 bytes that a
// 101-byte L1 overshoots by one.
QByteArray sensorBytes(int n)
{
    return records(sensorSeries(n), sensorRecord);
}

// Packs n generated GPS samples into 20-byte records. A two-record GPS block is therefore 48 bytes
// with its 8-byte tag and length.
QByteArray gpsBytes(int n)
{
    return records(gpsSeries(n), gpsRecord);
}

// g_SensorSampleCount is a global rather than a model field, so a refused load is expected to zero
// it as well as the model's own counts.
void expectEmpty(const CTelemetryModel& model)
{
    EXPECT_EQ(model.m_loaded, 0);
    EXPECT_EQ(g_SensorSampleCount, 0);
    EXPECT_EQ(model.m_gpsCount, 0);
}

}  // namespace

// The AVI carries its own trailer, so the companion's nine-record blocks must not be read. The
// load also resets m_totalMs, m_timeLapseMode and g_DataTrackVideoWidth from the nonzero values
// set beforehand to 0.
TEST(LoadTelemetry, TrailerIsReadAndCompanionIgnored)
{
    TempDir dir;
    const QString avi =
        dir.write("rec_20150101_120000.avi", aviWithTrailer(sensGpsBlocks(sensorBytes(5), gpsBytes(3))));
    dir.write("rec_20150101_120000.dat", sensGpsBlocks(sensorBytes(9), gpsBytes(9)));

    CTelemetryModel model;
    model.m_totalMs = 500;
    model.m_timeLapseMode = 2;
    g_DataTrackVideoWidth = 640;
    EXPECT_EQ(model.LoadTelemetry(avi, 201, 0, kBase), TRUE);
    EXPECT_EQ(model.m_loaded, 1);
    EXPECT_EQ(g_ModelCode, 0) << "the open device's code is identification's";
    EXPECT_EQ(model.seriesModelCode(), 201);
    EXPECT_EQ(model.m_baseName, kBase);
    EXPECT_EQ(g_SensorSampleCount, 5);
    EXPECT_EQ(model.m_gpsCount, 3);
    EXPECT_EQ(firstOf(model.m_sensorSamples, 5), asVector(sensorSeries(5)));
    EXPECT_EQ(firstOf(model.m_gpsSamples, 3), asVector(gpsSeries(3)));
    EXPECT_EQ(model.m_sensorSamples.size(), 6u) << "count + 1 records";
    // With code 201 the graph range comes out as plus and minus 2048.
    EXPECT_EQ(model.m_graphMax, 2048);
    EXPECT_EQ(model.m_graphMin, -2048);
    EXPECT_EQ(model.m_totalMs, 0);
    EXPECT_EQ(model.m_timeLapseMode, 0);
    EXPECT_EQ(g_DataTrackVideoWidth, 0);
}

// The recording's trailer is empty, so any telemetry must come from the companion. extCode 0 pairs
// .avi with .dat and extCode 1 pairs .mp4 with .dat. A mismatched code or an upper-case .AVI finds
// nothing, while a differently cased companion name is still found.
TEST(LoadTelemetry, CompanionFileByExtension)
{
    struct Case {
        const char* recording;
        const char* companion;
        int extCode;
        bool loads;
    };
    const Case cases[] = {
        {"rec_20150101_120000.avi", "rec_20150101_120000.dat", 0, true},
        {"rec_20150101_120000.mp4", "rec_20150101_120000.dat", 1, true},
        // FAT names match in any case, the extension replacement does not.
        {"rec_20150101_120000.avi", "REC_20150101_120000.DAT", 0, true},
        {"rec_20150101_120000.AVI", "rec_20150101_120000.dat", 0, false},
        {"rec_20150101_120000.avi", "rec_20150101_120000.dat", 1, false},
        {"rec_20150101_120000.avi", "rec_20150101_120000.dat", 2, false},
        {"rec_20150101_120000.avi", "other.dat", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.recording) + " / " + c.companion + " / " + std::to_string(c.extCode));
        TempDir dir;
        const QString path = dir.write(c.recording, aviWithTrailer({}));
        dir.write(c.companion, sensGpsBlocks(sensorBytes(4), gpsBytes(2)));
        CTelemetryModel model;
        EXPECT_EQ(model.LoadTelemetry(path, 207, c.extCode, kBase), c.loads ? TRUE : FALSE);
        if (c.loads) {
            EXPECT_EQ(g_SensorSampleCount, 4);
            EXPECT_EQ(model.m_gpsCount, 2);
            EXPECT_EQ(firstOf(model.m_sensorSamples, 4), asVector(sensorSeries(4)));
        } else {
            expectEmpty(model);
        }
        // The model code is recorded even when the load is refused.
        EXPECT_EQ(model.seriesModelCode(), 207);
    }
}

// Each .dat is first offered without its recording, which must fail, and then beside a bare
// 12-byte RIFF header, so the companion is read. Code 302 takes 24-byte extended GPS records (48
// bytes, 2 records). Code 301 reads the same 48 bytes as two 20-byte records and leaves the
// extended series empty. Empty blocks still load, with zero counts.
TEST(LoadTelemetry, BlockLengthsAndRecordSizes)
{
    struct Case {
        int code;
        QByteArray sensors;
        QByteArray gps;
        int sensorCount;
        int gpsCount;
    };
    const Case cases[] = {
        {201, sensorBytes(5), gpsBytes(1), 5, 1},
        {201, sensorBytes(5) + "x", gpsBytes(1), 5, 1},  // L1 = 101: the extra byte is ignored
        {302, sensorBytes(1), records(gpsExtSeries(2), gpsExtRecord), 1, 2},
        {301, sensorBytes(1), records(gpsExtSeries(2), gpsExtRecord), 1, 2},  // 48 bytes as 20-byte records
        {201, {}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " L1=" << c.sensors.size() << " L2=" << c.gps.size());
        TempDir dir;
        const QString path = dir.write("a.dat", sensGpsBlocks(c.sensors, c.gps));
        CTelemetryModel model;
        ASSERT_EQ(model.LoadTelemetry(dir.file("a.avi"), c.code, 0, kBase), FALSE) << "no recording";
        dir.write("a.avi", QByteArray("RIFF") + le32(4) + "AVI ");
        ASSERT_EQ(model.LoadTelemetry(dir.file("a.avi"), c.code, 0, kBase), TRUE) << path.toStdString();
        EXPECT_EQ(g_SensorSampleCount, c.sensorCount);
        EXPECT_EQ(model.m_gpsCount, c.gpsCount);
        if (c.code == 302) {
            EXPECT_EQ(firstOf(model.m_gpsSamplesExt, 2), asVector(gpsExtSeries(2)));
        }
        if (c.code == 301) {
            EXPECT_EQ(model.m_gpsSamples[1].reserved, 0) << "second 20-byte record starts 20 bytes in";
            EXPECT_EQ(model.m_gpsSamples[1].fix, 1);
            EXPECT_TRUE(model.m_gpsSamplesExt.empty());
        }
    }
}

// Code 205 stores the norm sqrt(x*x + y*y) instead of the raw samples. Because x and y are squared
// in double, 46341 comes out exact although its square, 2147488281, exceeds INT_MAX. Two INT_MIN
// values give about 3.04e9, which is clamped to INT_MAX.
TEST(LoadTelemetry, NormOfCode205UsesXAndYInDouble)
{
    const int big = std::numeric_limits<int>::min();
    const QList<SensorSample> samples = {
        {1, 3, 4, 1000, 0},
        {2, 46341, 0, 0, 0},  // its square overflows int32
        {3, -30000, 40000, 7, 1},
        {4, big, big, 0, 0},  // beyond int32: stays at the top
    };
    TempDir dir;
    dir.write("a.avi", aviWithTrailer({}));
    dir.write("a.dat", sensGpsBlocks(records(samples, sensorRecord), gpsBytes(1)));
    CTelemetryModel model;
    ASSERT_EQ(model.LoadTelemetry(dir.file("a.avi"), 205, 0, kBase), TRUE);
    ASSERT_EQ(g_SensorSampleCount, 4);
    EXPECT_TRUE(model.m_sensorSamples.empty());
    const int expected[] = {5, 46341, 50000, std::numeric_limits<int>::max()};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(model.m_normSamples[k].norm, expected[k]) << k;
        EXPECT_EQ(model.m_normSamples[k].z, samples[k].z);
        EXPECT_EQ(model.m_normSamples[k].event, samples[k].event);
    }
    EXPECT_EQ(model.m_gpsCount, 1);
}

// Negative lengths and a missing tag refuse the blocks; a block whose length reaches past the end of
// the file (a trailer cut short) gives the whole records the file still holds, and nothing behind it.
TEST(LoadTelemetry, BadLengthsRefuseAndCutBlocksKeepTheirWholeRecords)
{
    const QByteArray sens = sensorBytes(3);
    const QByteArray gps = gpsBytes(2);
    const QByteArray good = sensGpsBlocks(sens, gps);
    struct Case {
        const char* name;
        QByteArray dat;
        int sensors;  // -1: refused
        int gps;
    };
    // Worked through the 20-byte records: 45 sensor bytes hold two whole records, an L1 of 61
    // still yields three, an L2 reaching 20 bytes past the 40 GPS bytes keeps both records, and
    // dropping the last 7 bytes leaves one GPS record.
    const Case cases[] = {
        {"negative L1", lengthBlock("SENS", sens, -20) + lengthBlock("GPSI", gps), -1, 0},
        {"negative L2", lengthBlock("SENS", sens) + lengthBlock("GPSI", gps, -1), -1, 0},
        {"not SENS", "SENX" + good.mid(4), -1, 0},
        // 60 sensor bytes and the 48 of the GPS block: five whole records up to the end.
        {"L1 past the end", lengthBlock("SENS", sens, 0x7ffffff0) + lengthBlock("GPSI", gps), 5, 0},
        {"L1 one byte past the end", lengthBlock("SENS", sens, sens.size() + 1), 3, 0},
        {"L2 past the end", lengthBlock("SENS", sens) + lengthBlock("GPSI", gps, gps.size() + 20), 3, 2},
        {"cut inside the sensor records", good.left(8 + 45), 2, 0},
        {"cut inside the GPS records", good.left(good.size() - 7), 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write("a.avi", aviWithTrailer({}));
        dir.write("b.avi", aviWithTrailer({}));
        dir.write("b.dat", good);
        dir.write("a.dat", c.dat);
        CTelemetryModel model;
        // b.avi loads first so the model holds data. A refused a.avi must then clear it rather
        // than leave b's samples behind.
        ASSERT_EQ(model.LoadTelemetry(dir.file("b.avi"), 201, 0, kBase), TRUE);
        if (c.sensors < 0) {
            EXPECT_EQ(model.LoadTelemetry(dir.file("a.avi"), 201, 0, kBase), FALSE);
            expectEmpty(model);
            continue;
        }
        EXPECT_EQ(model.LoadTelemetry(dir.file("a.avi"), 201, 0, kBase), TRUE);
        EXPECT_EQ(g_SensorSampleCount, c.sensors);
        EXPECT_EQ(model.m_gpsCount, c.gps);
        if (c.gps > 0) {
            // The first GPS record must decode exactly as its raw bytes do, so the block was read
            // from its own start.
            EXPECT_EQ(model.m_gpsSamples[0],
                      decodeGpsSample(reinterpret_cast<const uchar*>(gps.constData())));
        }
    }
}

// After three sensor records the file either ends, holds only a GPSI tag, or holds the tag with
// three of its four length bytes. Each case loads with no GPS, and the four GPS records from the
// earlier b.avi load must not survive.
TEST(LoadTelemetry, FileEndingAfterTheSensorRecordsHasNoGps)
{
    for (const QByteArray& tail : {QByteArray(), QByteArray("GPSI"), QByteArray("GPSI\x14\0\0", 7)}) {
        SCOPED_TRACE(tail.size());
        TempDir dir;
        dir.write("a.avi", aviWithTrailer({}));
        dir.write("a.dat", lengthBlock("SENS", sensorBytes(3)) + tail);
        dir.write("b.avi", aviWithTrailer(sensGpsBlocks(sensorBytes(2), gpsBytes(4))));
        CTelemetryModel model;
        ASSERT_EQ(model.LoadTelemetry(dir.file("b.avi"), 201, 0, kBase), TRUE);
        ASSERT_EQ(model.m_gpsCount, 4);
        EXPECT_EQ(model.LoadTelemetry(dir.file("a.avi"), 201, 0, kBase), TRUE);
        EXPECT_EQ(model.m_loaded, 1);
        EXPECT_EQ(g_SensorSampleCount, 3);
        EXPECT_EQ(model.m_gpsCount, 0);
    }
}

// A RIFF size that is negative as signed, reaches past the file, or is zero keeps the trailer from
// being found. With no companion the load fails; once a.dat is written, the same model loads its
// six records.
TEST(LoadTelemetry, RiffSizeOutsideTheFileFallsThroughToTheCompanion)
{
    const QByteArray blocks = sensGpsBlocks(sensorBytes(2), gpsBytes(1));
    for (const quint32 riffSize : {0xfffffff0u /* negative */, 0x7ffffff0u /* past the end */, 0u}) {
        SCOPED_TRACE(riffSize);
        QByteArray avi = aviWithTrailer(blocks);
        avi.replace(4, 4, le32(riffSize));
        TempDir dir;
        const QString path = dir.write("a.avi", avi);
        CTelemetryModel model;
        EXPECT_EQ(model.LoadTelemetry(path, 201, 0, kBase), FALSE);
        dir.write("a.dat", sensGpsBlocks(sensorBytes(6), gpsBytes(1)));
        EXPECT_EQ(model.LoadTelemetry(path, 201, 0, kBase), TRUE);
        EXPECT_EQ(g_SensorSampleCount, 6);
    }
}

// An empty file, a three-byte file too short for a RIFF tag, and a bare SENS block with no RIFF
// header all refuse and leave the model empty.
TEST(LoadTelemetry, TinyAndEmptyRecordingsFailCleanly)
{
    for (const QByteArray& bytes : {QByteArray(), QByteArray("RIF"), QByteArray("SENS\x08\0\0\0", 8)}) {
        TempDir dir;
        const QString path = dir.write("a.avi", bytes);
        CTelemetryModel model;
        EXPECT_EQ(model.LoadTelemetry(path, 201, 0, kBase), FALSE);
        expectEmpty(model);
    }
}

// The second block is read as GPS whatever its tag. LoadTelemetry keeps its three records, and
// readSensGpsBlocks reports the block present but the GPSI tag absent.
TEST(LoadTelemetry, GpsTagIsReportedButNotRequired)
{
    TempDir dir;
    const QByteArray blocks = lengthBlock("SENS", sensorBytes(2)) + lengthBlock("XXXX", gpsBytes(3));
    const QString path = dir.write("a.avi", aviWithTrailer(blocks));
    CTelemetryModel model;
    ASSERT_EQ(model.LoadTelemetry(path, 201, 0, kBase), TRUE);
    EXPECT_EQ(model.m_gpsCount, 3);

    BinaryFile file;
    std::int64_t start = -1;
    SensGpsBlocks read;
    ASSERT_TRUE(openSensGpsSource(path, 0, file, start));
    ASSERT_TRUE(readSensGpsBlocks(file, start, 20, read));
    EXPECT_TRUE(read.gpsBlockPresent);
    EXPECT_FALSE(read.gpsTagFound);
    EXPECT_EQ(read.gps.size(), 3u);
}
