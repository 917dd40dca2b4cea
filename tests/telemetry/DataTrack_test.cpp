// Telemetry in the data track of MP4 recordings (codes 304-306).

#include "common/ProgramState.h"
#include "support/TelemetryFixtures.h"
#include "support/TempDir.h"
#include "telemetry/TelemetryModel.h"

#include <gtest/gtest.h>

using namespace kcvtest;

namespace {

// The binary cases use a nonzero time, so a result whose time reads as zero can be told apart from
// these values.
const SensorSample kSensor{1420113600, 120, -35, 1010, 1};
const GpsSampleExt kGps{7, 1, 48300000, 111500000, 45, 12};

// What one load produced: the loaded flag, the sample count and the samples without the trailing
// empty entry.
struct Loaded {
    int loaded;
    int count;
    std::vector<SensorSample> sensors;
    std::vector<GpsSampleExt> gps;
};

// Writes the bytes to a temporary file under name, then loads it with code and the name's first 15
// characters as the timestamp. It checks that the model holds as many GPS records as sensor
// samples, with each list ending in one extra default sample, which is dropped. With no samples,
// both lists stay empty.
Loaded load(const QByteArray& bytes, int code = 305, const QString& name = "20150101_120000.MP4")
{
    TempDir dir;
    const QString path = dir.write(name, bytes);
    CTelemetryModel model;
    EXPECT_EQ(model.LoadTelemetry(path, code, 1, name.left(15)), FALSE);  // callers rely on m_loaded
    const int n = g_SensorSampleCount;
    Loaded out{model.m_loaded, n, {}, {}};
    if (n > 0) {
        EXPECT_EQ(model.m_gpsCount, n);
        EXPECT_EQ(model.m_sensorSamples.size(), size_t(n + 1));
        EXPECT_EQ(model.m_sensorSamples.back(), SensorSample());
        out.sensors.assign(model.m_sensorSamples.begin(), model.m_sensorSamples.end() - 1);
        out.gps.assign(model.m_gpsSamplesExt.begin(), model.m_gpsSamplesExt.end() - 1);
    }
    return out;
}

}  // namespace

TEST(LoadDataTrack, SampleForms)
{
    const QByteArray text = sampleText(1, 120, -35, 1010, 1, "12.5", "4830.0000", "01115.0000", 45);
    const SensorSample fromText{0, 120, -35, 1010, 1};
    const GpsSampleExt gpsFromText{0, 1, 48300000, 11150000, 45, 12};
    // The same sensor values with time 0, for the sample that ends the file below.
    SensorSample zeroTime = kSensor;
    zeroTime.time = 0;
    struct Case {
        const char* name;
        TrackSample sample;
        SensorSample sensor;
        GpsSampleExt gps;
    } cases[] = {
        {"text", textSample(text), fromText, gpsFromText},
        {"binary B, no re-read", binarySampleB(kSensor, kGps), kSensor, kGps},
        {"binary A after a zero time", binarySampleA(kSensor, kGps), kSensor, kGps},
        {"binary B of 30 bytes", binarySampleB(kSensor, kGps, 30), kSensor, GpsSampleExt()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A following sample of other bytes shows any read that strays beyond the declared size.
        const Loaded l =
            load(dataTrackMp4({c.sample, binarySampleB(SensorSample{9, 9, 9, 9, 0}, GpsSampleExt())}));
        ASSERT_EQ(l.loaded, 1);
        // There are always two samples: the case under test and the marker sample behind it, which
        // must read back unchanged.
        ASSERT_EQ(l.count, 2);
        EXPECT_EQ(l.sensors[0], c.sensor);
        EXPECT_EQ(l.gps[0], c.gps);
        EXPECT_EQ(l.sensors[1], (SensorSample{9, 9, 9, 9, 0}));
    }
    // The re-read of a zero-time sample that ends the file sees zeros, never stale bytes: the first
    // sample leaves its records in the read buffer.
    const TrackSample tail = binarySampleB(zeroTime, kGps);
    const QList<TrackSample> both{binarySampleB(kSensor, kGps), tail};
    // The length of the file the two samples make. Offset 1 is pointed there and tail's bytes are
    // appended at that place, so the zero-time sample is the last thing in the file.
    const qsizetype end = dataTrackMp4(both).size();
    const Loaded last = load(dataTrackMp4(both,
                                          [&](QList<quint32> o, QList<quint32> s) {
                                              o[1] = quint32(end);
                                              return dataTrak({s, o});
                                          }) +
                             tail.bytes);
    ASSERT_EQ(last.count, 2);
    EXPECT_EQ(last.sensors[0], kSensor);
    // Both records of the zero-time sample come back empty, the GPS record included.
    EXPECT_EQ(last.sensors[1], SensorSample());
    EXPECT_EQ(last.gps[1], GpsSampleExt());
}

TEST(LoadDataTrack, TextFieldsBeyondTheTextKeepTheirValues)
{
    // Only E, X and Y appear in the padded text; every other sensor field reads 0 and the GPS
    // record stays empty.
    const Loaded l = load(dataTrackMp4({textSample(QByteArray("E:1 X:  7 Y: -8").leftJustified(256, ' '))}));
    ASSERT_EQ(l.count, 1);
    EXPECT_EQ(l.sensors[0], (SensorSample{0, 7, -8, 0, 1}));
    EXPECT_EQ(l.gps[0], GpsSampleExt());
    // A latitude beyond the record's range makes the fix invalid instead of overflowing.
    const Loaded big =
        load(dataTrackMp4({textSample(sampleText(0, 1, 2, 3, 1, "1", "9999999999", "01115.0000", 10))}));
    ASSERT_EQ(big.count, 1);
    EXPECT_EQ(big.gps[0].fix, 0);
    // The longitude is still read even though the fix was dropped.
    EXPECT_EQ(big.gps[0].longitude, 11150000);
}

TEST(LoadDataTrack, VideoSizeTrackOrderAndEdts)
{
    const QList<TrackSample> samples{binarySampleB(kSensor, kGps)};
    {
        TempDir dir;
        const QString path = dir.write("20150101_120000.MP4", dataTrackMp4(samples));
        CTelemetryModel model;
        model.LoadTelemetry(path, 304, 1, "20150101_120000");
        EXPECT_EQ(model.m_loaded, 1);
        // The size comes from the video trak of the default layout that dataTrackMp4 builds.
        EXPECT_EQ(g_DataTrackVideoWidth, 1920);
        EXPECT_EQ(g_DataTrackVideoHeight, 1080);
    }
    // A 640x360 video trak placed ahead of a data trak that carries an edts box.
    const auto withEdts = [](const QList<quint32>& offsets, const QList<quint32>& sizes) {
        DataTrakTables t{sizes, offsets};
        t.edts = true;
        return videoTrak(640, 360) + dataTrak(t);
    };
    // With edts, code 304 loads nothing, while codes 305 and 306 still read the sample.
    EXPECT_EQ(load(dataTrackMp4(samples, withEdts), 304).loaded, 0);
    EXPECT_EQ(load(dataTrackMp4(samples, withEdts), 305).count, 1);
    EXPECT_EQ(load(dataTrackMp4(samples, withEdts), 306).count, 1);
}

TEST(LoadDataTrack, MalformedTreesAndTables)
{
    const QList<TrackSample> samples{binarySampleB(kSensor, kGps), binarySampleB(kSensor, kGps)};
    using Traks = TrakBuilder;
    // Full tables for the given offsets and sizes; DataTrakTables takes the sizes first.
    const auto tables = [](QList<quint32> offsets, QList<quint32> sizes) {
        return DataTrakTables{sizes, offsets};
    };
    // stsz keeps only the first size while stts still counts every sample, so the two tables
    // disagree.
    const auto shortStsz = [](QList<quint32> offsets, QList<quint32> sizes) {
        DataTrakTables t{sizes.mid(0, 1), offsets};
        t.sttsCount = quint32(sizes.size());
        return t;
    };
    // A trak whose size field says s; the rest of its bytes follow as they are.
    const auto resized = [](QByteArray trak, quint32 s) {
        trak.replace(0, 4, be32(s));
        return trak;
    };
    struct Case {
        const char* name;
        Traks traks;
        int count;  // samples loaded; 0: no telemetry
    } cases[] = {
        {"trak of size 0", [&](auto o, auto s) { return resized(dataTrak(tables(o, s)), 0); }, 0},
        {"trak of size 7", [&](auto o, auto s) { return resized(dataTrak(tables(o, s)), 7); }, 0},
        {"trak past moov", [&](auto o, auto s) { return resized(dataTrak(tables(o, s)), 100000); }, 0},
        {"stts with two entries",
         [&](auto o, auto s) {
             DataTrakTables t = tables(o, s);
             // A second stts entry makes the loader reject the trak.
             t.sttsEntries = 2;
             return dataTrak(t);
         },
         0},
        {"stts count the file cannot hold",
         [&](auto o, auto s) {
             DataTrakTables t = tables(o, s);
             t.sttsCount = 0x40000000;
             return dataTrak(t);
         },
         0},
        // stsz that does not match keeps zero sizes; the samples then carry nothing.
        {"stsz count mismatch", [&](auto o, auto s) { return dataTrak(shortStsz(o, s)); }, 2},
        {"second data trak ignored",
         [&](auto o, auto s) { return dataTrak(tables(o, s)) + dataTrak(tables(o.mid(0, 1), s.mid(0, 1))); },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded l = load(dataTrackMp4(samples, c.traks));
        EXPECT_EQ(l.count, c.count);
        // m_loaded is 1 exactly when samples were read, and 0 for every rejected tree.
        EXPECT_EQ(l.loaded, c.count > 0 ? 1 : 0);
    }
    const Loaded mismatch =
        load(dataTrackMp4(samples, [&](auto o, auto s) { return dataTrak(shortStsz(o, s)); }));
    ASSERT_EQ(mismatch.count, 2);
    EXPECT_EQ(mismatch.gps[0], GpsSampleExt());
}

TEST(LoadDataTrack, OffsetsOutsideTheFile)
{
    const QList<TrackSample> samples{binarySampleB(kSensor, kGps), binarySampleB(kSensor, kGps),
                                     binarySampleB(kSensor, kGps)};
    // Offset 0 would parse the file's own header; one past the end and a size past the end read
    // nothing that is not there.
    const Loaded l = load(dataTrackMp4(samples, [](QList<quint32> o, QList<quint32> s) {
        o[0] = 0;
        o[1] = 0x7fffffff;
        s[2] = 0xfffffff0;
        return dataTrak({s, o});
    }));
    // All three entries still count. The two at bad offsets come back as empty records, while the
    // third, whose declared size runs past the end, yields its full sensor and GPS records from
    // the bytes that are there.
    ASSERT_EQ(l.count, 3);
    EXPECT_EQ(l.sensors[0], SensorSample());
    EXPECT_EQ(l.sensors[1], SensorSample());
    EXPECT_EQ(l.sensors[2], kSensor);
    EXPECT_EQ(l.gps[2], kGps);
}

TEST(LoadDataTrack, TimeLapseStepFromTheLastByte)
{
    // Each case appends one byte after the file. The step depends on the name's prefix as well as
    // on that byte: evt0 with the same byte as lap0 gives 0, and lap1 gets a step even though the
    // file holds no data track.
    struct Case {
        const char* name;
        bool validTrack;
        quint8 last;
        int step;
    } cases[] = {
        {"lap0_20150101_120000.MP4", true, 0x05, 2},
        {"lap1_20150101_120000.MP4", false, 0x04, 1},
        {"evt0_20150101_120000.MP4", true, 0x05, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        QByteArray bytes =
            c.validTrack ? dataTrackMp4({binarySampleB(kSensor, kGps)}) : QByteArray("no track");
        bytes += char(c.last);
        const QString path = dir.write(c.name, bytes);
        CTelemetryModel model;
        // mid(5, 15) drops the five-character prefix and leaves the timestamp.
        model.LoadTelemetry(path, 306, 1, QString(c.name).mid(5, 15));
        EXPECT_EQ(model.m_timeLapseMode, c.step);
        EXPECT_EQ(model.m_loaded, c.validTrack ? 1 : 0);
    }
}

TEST(ReadDataTrackGps, ReadsEachSampleAsPlaybackDoes)
{
    // A layout-A sample read as layout B gave nonsense positions (latitudes past -90) in the export
    // while the map showed the right ones.
    const QByteArray bytes =
        dataTrackMp4({binarySampleA(kSensor, kGps),
                      textSample(sampleText(0, 1, 2, 3, 1, "1", "4830.0000", "01115.0000", 10)),
                      binarySampleB(kSensor, kGps)});
    TempDir dir;
    const QString path = dir.write("a.MP4", bytes);
    CTelemetryModel model;
    // The model code is set through the global for this read, matching the 304 given to load
    // below.
    g_ModelCode = 304;
    const std::vector<GpsSampleExt> gps = model.ReadDataTrackGps(path, QString());
    ASSERT_EQ(gps.size(), 3u);
    EXPECT_EQ(gps[0], kGps);
    EXPECT_EQ(gps[1], (GpsSampleExt{0, 1, 48300000, 11150000, 10, 1}));
    EXPECT_EQ(gps[2], kGps);
    // Reading each sample in its own form gives the same records as the full loader does for code
    // 304.
    EXPECT_EQ(gps, load(bytes, 304).gps);
    // A missing file gives an empty list.
    EXPECT_TRUE(model.ReadDataTrackGps(dir.file("missing.MP4"), QString()).empty());
}
