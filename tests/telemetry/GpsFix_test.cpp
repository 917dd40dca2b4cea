// GPS answers at a play position, the value-panel texts and the "gps0" records.

#include "common/ProgramState.h"
#include "platform/StringTable.h"
#include "support/TelemetryFixtures.h"
#include "support/TempDir.h"
#include "telemetry/TelemetryModel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace kcvtest;

namespace {

// The two flags are the answers the model gets when it asks the host, and SetTexts counts its
// calls and keeps the last 15 texts in the order given.
class FakeHost : public TelemetryHost {
public:
    bool motionEdit = false;
    bool mouseInside = false;
    int calls = 0;
    QStringList texts;

    bool motionEditActive() const override { return motionEdit; }
    bool mouseInsideGraph() const override { return mouseInside; }
    void SetTexts(const QString (&t)[15]) override
    {
        ++calls;
        texts = QStringList(std::begin(t), std::end(t));
    }
};

class ScopedTz {
public:
    // Changes TZ for the object's lifetime; tzset makes the C library's local-time conversion pick
    // up the new value at once.
    explicit ScopedTz(const char* tz)
    {
        const char* old = std::getenv("TZ");
        // Whether TZ was set at all is kept apart from its value, so the destructor can unset it
        // instead of setting it empty.
        m_had = old != nullptr;
        if (old)
            m_old = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTz()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

// Data-track samples, one per record pair.
QByteArray dataTrackOf(const QList<SensorSample>& sensors, const QList<GpsSampleExt>& gps)
{
    // gps.value(k) gives a default GpsSampleExt where the GPS list is shorter, so an empty list
    // yields samples without a position.
    QList<TrackSample> samples;
    for (qsizetype k = 0; k < sensors.size(); ++k)
        samples << binarySampleB(sensors[k], gps.value(k));
    return dataTrackMp4(samples);
}

void play(CTelemetryModel& model, int totalMs, int width = 1000)
{
    // Sets the fields playback would set: enabled, the play length in ms, and a client rectangle
    // whose width is the graph width that positions and mouse columns map onto.
    model.m_enabled = 1;
    model.m_totalMs = totalMs;
    model.m_clientRect = RECT{0, 0, width, 100};
}

QList<GpsSampleExt> numberedFixes(int n)
{
    // Latitudes step by 100 per record, so the record a lookup returns shows in its latitude.
    QList<GpsSampleExt> out;
    for (int k = 0; k < n; ++k)
        out << GpsSampleExt{0, 1, 4800000 + k * 100, 1100000, 10, 0};  // 48 degrees, k hundredths of a minute
    return out;
}

QString axisText(const char* axis, int v)
{
    // Positive values carry an explicit "+", zero and negatives none: 5 gives "X-axis: +5", 0
    // gives "X-axis: 0", -5 gives "X-axis: -5".
    return QString("%1-axis: %2%3").arg(axis).arg(v > 0 ? "+" : "").arg(v);
}

// Positions compare to a micro-degree: the NMEA conversion is not exact in binary.
void expectFix(const GpsFix& got, const GpsFix& want)
{
    EXPECT_EQ(got.valid, want.valid);
    EXPECT_EQ(got.speed, want.speed);
    EXPECT_NEAR(got.latitude, want.latitude, 1e-6);
    EXPECT_NEAR(got.longitude, want.longitude, 1e-6);
}

}  // namespace

TEST(GpsLookup, RecordAtAPlayPosition)
{
    TempDir dir;
    const QString path = dir.write("a.MP4", dataTrackOf(sensorSeries(60), numberedFixes(60)));
    CTelemetryModel model;
    model.LoadTelemetry(path, 305, 1, "a");
    play(model, 60000);
    // 60 records over 60000 ms, one per second: 999 ms still answers record 0 and 1000 ms record
    // 1; positions at or past the end answer the last record, 59, and negative ones the first.
    const struct {
        int positionMs;
        int record;
    } cases[] = {{30000, 30}, {60000, 59}, {61000, 59}, {0, 0}, {-5000, 0}, {999, 0}, {1000, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.positionMs);
        const GpsFix fix = model.GetGpsAt(c.positionMs);
        ASSERT_TRUE(fix.valid);
        EXPECT_DOUBLE_EQ(fix.latitude, NmeaToDegrees((4800000 + c.record * 100) / 10000.0));
    }
    // Disabled playback, or a play length of 0, answers the default invalid fix.
    model.m_enabled = 0;
    EXPECT_EQ(model.GetGpsAt(30000), GpsFix());
    model.m_enabled = 1;
    model.m_totalMs = 0;
    EXPECT_EQ(model.GetGpsAt(30000), GpsFix());
}

TEST(GpsLookup, ConversionsAndBoundsPerLayout)
{
    const GpsFix invalid;
    EXPECT_EQ(invalid.latitude, kDefaultLatitude);
    EXPECT_EQ(invalid.speed, 0);
    // In ddmm form 48300000 is 48 degrees 30 minutes, 48.5, and 11150000 is 11.25, as the expected
    // fixes show; 91000000 is 91 degrees, past the latitude range.
    const std::int32_t lat4830 = 48300000, lon1115 = 11150000, lat9100 = 91000000;
    // Knots become km/h and lose the fraction: 100 knots give 185, 10 give 18. Codes 304 and 305
    // keep km/h as stored and signed, so quint32(-20) reads -20. Above 300 km/h the fix is
    // invalid: 301 km/h, or 163 knots, about 301.9 km/h. Code 101 accepts latitude 91.
    struct Case {
        const char* name;
        int code;
        std::int32_t fix, latitude, longitude;
        quint32 speed;
        GpsFix expected;
    } cases[] = {
        {"302 knots", 302, 1, lat4830, lon1115, 100, {48.5, 11.25, 185, TRUE}},
        {"305 km/h", 305, 1, lat4830, lon1115, 100, {48.5, 11.25, 100, TRUE}},
        {"304 negative km/h", 304, 1, lat4830, lon1115, quint32(-20), {48.5, 11.25, -20, TRUE}},
        {"304 speed 301", 304, 1, lat4830, lon1115, 301, invalid},
        {"306 latitude 91", 306, 1, lat9100, lon1115, 5, invalid},
        {"302 no fix", 302, 0, lat4830, lon1115, 5, invalid},
        {"302 knots beyond 300 km/h", 302, 1, lat4830, lon1115, 163, invalid},
        {"302 largest knots", 302, 1, lat4830, lon1115, 0xffffffffu, invalid},
        {"101 latitude 91 is not checked", 101, 1, lat9100, lon1115, 10, {91, 11.25, 18, TRUE}},
        {"102 no fix", 102, 0, lat4830, lon1115, 10, invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        QString path;
        const GpsSampleExt ext{0, c.fix, c.latitude, c.longitude, c.speed, 0};
        const GpsSample plain{0, c.fix, c.latitude, c.longitude, c.speed};
        // Codes from 304 up read a data-track MP4, 302 an AVI trailer with extended records, and
        // 101 and 102 a udta MP4 whose GPSI box holds plain records.
        if (c.code >= 304)
            path = dir.write("a.MP4", dataTrackOf(sensorSeries(1), {ext}));
        else if (c.code == 302)
            path = dir.write("a.avi", aviWithTrailer(sensGpsBlocks(records(sensorSeries(1), sensorRecord),
                                                                   gpsExtRecord(ext))));
        else
            path = dir.write("a.mp4", udtaMp4(box("GPSI", gpsRecord(plain)) +
                                              box("SENS", floatSensorRecord(FloatSensorSample()))));
        CTelemetryModel model;
        // g_GpsPresent is program-wide state; it is cleared before each load so no earlier case's
        // value carries over.
        g_GpsPresent = 0;
        // The third argument is 0 for the AVI source and 1 for the MP4 one, as in the other tests;
        // udta sources load and answer through their own Mp4Udta methods.
        if (c.code <= 102)
            model.LoadMp4Udta(path, c.code);
        else
            model.LoadTelemetry(path, c.code, c.code == 302 ? 0 : 1, "a");
        ASSERT_EQ(model.m_loaded, 1);
        play(model, 1000);
        const GpsFix fix = c.code <= 102 ? model.GetGpsAtMp4Udta(500) : model.GetGpsAt(500);
        EXPECT_EQ(fix.valid, c.expected.valid);
        EXPECT_EQ(fix.speed, c.expected.speed);
        EXPECT_NEAR(fix.latitude, c.expected.latitude, 1e-9);
        EXPECT_NEAR(fix.longitude, c.expected.longitude, 1e-9);
    }
}

TEST(GpsLookup, FinfStatusAndDegreesTimes100)
{
    // finf keeps latitude and longitude as degrees times 100, so 4850.5 gives 48.505 and 1125
    // gives 11.25. Status 'V', latitude 91 or a speed that is not a number make the fix invalid,
    // and the speed loses its fraction: 42.9 gives 42, and 300.9 gives 300, still valid.
    const struct {
        char status;
        double latitude, speed;
        GpsFix expected;
    } cases[] = {
        {'A', 4850.5, 42.9, {48.505, 11.25, 42, TRUE}},
        {'V', 4850.5, 42.9, GpsFix()},
        {'A', 9100, 10, GpsFix()},
        {'A', 4850.5, 300.9, {48.505, 11.25, 300, TRUE}},
        {'A', 4850.5, std::nan(""), GpsFix()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.latitude);
        TempDir dir;
        FinfGpsSample g{c.latitude, 1125, c.speed, c.status};
        const QString path = dir.write(
            "a.mp4", finfMp4(finfTelemetry(finfSensorRecord(FinfSensorSample()), finfGpsRecord(g)), 1));
        CTelemetryModel model;
        ASSERT_EQ(model.LoadMp4Finf(path, 303), TRUE);
        play(model, 1000);
        const GpsFix fix = model.GetGpsAtFinf(10);
        EXPECT_EQ(fix.valid, c.expected.valid);
        EXPECT_EQ(fix.speed, c.expected.speed);
        EXPECT_NEAR(fix.latitude, c.expected.latitude, 1e-9);
    }
}

TEST(ValueTexts, SampleWindowUnderTheMouse)
{
    // x is the mouse column passed to UpdateDisplayStrings, and the three columns show
    // neighbouring samples around the one under it. With 100 samples the right edge stops at the
    // last sample, showing 97 to 99, and with 3000 samples x = 683 shows 2048 to 2050.
    struct Case {
        const char* name;
        int samples, width, x;
        int first;  // sample of column 0; -1: all texts empty
        int columns;
    } cases[] = {
        {"middle", 100, 1000, 500, 49, 3},           {"x 0 moves to 1", 100, 1000, 0, 0, 3},
        {"right edge", 100, 1000, 1000, 97, 3},      {"beyond the old index limit", 3000, 1000, 683, 2048, 3},
        {"one sample", 1, 1000, 500, 0, 1},          {"two samples, left", 2, 1000, 1, 0, 2},
        {"two samples, right", 2, 1000, 999, -1, 2}, {"graph width 0", 100, 0, 500, -2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const QString path = dir.write("a.MP4", dataTrackOf(sensorSeries(c.samples), {}));
        CTelemetryModel model;
        model.LoadTelemetry(path, 304, 1, "a");
        ASSERT_EQ(g_SensorSampleCount, c.samples);
        play(model, 1000, c.width);
        model.UpdateDisplayStrings(0, c.x, 0);
        const QList<SensorSample> s = sensorSeries(c.samples);
        int shown = 0;
        // A column is expected filled only where the case has columns and its sample lies in the
        // series. So first = -1 leaves column 0 empty and fills columns 1 and 2, and width 0
        // expects all three empty; shown then checks the count.
        for (int col = 0; col < 3; ++col) {
            const int k = c.first + col;
            const bool present = c.columns > 0 && k >= 0 && k < c.samples;
            shown += present;
            // m_valueTexts runs row by row, three columns each: 3 + col is the X row, and 12 +
            // col, the norm row, stays empty for this source.
            EXPECT_EQ(model.m_valueTexts[3 + col], present ? axisText("X", s[k].x) : QString())
                << "column " << col;
            EXPECT_EQ(model.m_valueTexts[12 + col], QString());
        }
        EXPECT_EQ(shown, c.columns);
    }
}

TEST(ValueTexts, SignsRealValuesNormAndTheNineHourRule)
{
    ScopedTz tz("UTC0");
    {
        TempDir dir;
        // Float sensor values show as thousandths: 0.25 gives +250 and -0.25 gives -250. The time
        // row, index 0, stays empty for this layout.
        const QString path = dir.write("a.mp4", udtaMp4(box("SENS", floatSensorRecord({0.25f, -0.25f, 0, 0}) +
                                                                        floatSensorRecord({1, 1, 1, 0}) +
                                                                        floatSensorRecord({1, 1, 1, 0}))));
        CTelemetryModel model;
        ASSERT_EQ(model.LoadMp4Udta(path, 101), TRUE);
        play(model, 1000);
        model.UpdateDisplayStrings(0, 1, 0);
        EXPECT_EQ(model.m_valueTexts[0], QString());
        EXPECT_EQ(model.m_valueTexts[3], "X-axis: +250");
        EXPECT_EQ(model.m_valueTexts[6], "Y-axis: -250");
        EXPECT_EQ(model.m_valueTexts[9], "Z-axis: 0");
        // The row names follow the UI language.
        setUiLanguage(UiLanguage::Korean);
        model.UpdateDisplayStrings(0, 1, 0);
        EXPECT_EQ(model.m_valueTexts[3], QString::fromUtf8("X축: +250"));
        setUiLanguage(UiLanguage::Japanese);
        model.UpdateDisplayStrings(0, 1, 0);
        EXPECT_EQ(model.m_valueTexts[9], QString::fromUtf8("Z軸: 0"));
        setUiLanguage(UiLanguage::English);
    }
    const quint32 stamp = 1420113600;  // 2015-01-01 12:00:00 UTC
    // Where the base name, with a trailing '_' allowed, matches the time less 9 hours, the shown
    // time is 9 hours earlier: stamp + 32400 with 20150101_120000 shows 12:00:00. An offset of
    // 31000 s, or a name that does not match, shows the stored time as it is under UTC: 20:36:40,
    // or 21:00:00.
    const struct {
        quint32 time;
        const char* baseName;
        const char* shown;
    } cases[] = {
        {stamp + 32400, "20150101_120000", "2015-01-01 12:00:00"},
        {stamp + 32400, "20150101_120000_", "2015-01-01 12:00:00"},
        {stamp + 31000, "20150101_120000", "2015-01-01 20:36:40"},
        {stamp + 32400, "20090101_120000", "2015-01-01 21:00:00"},
        {stamp + 32400, "rec", "2015-01-01 21:00:00"},
        {0, "20150101_120000", ""},  // text samples carry no time
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baseName);
        TempDir dir;
        const QString path =
            dir.write("a.avi", aviWithTrailer(sensGpsBlocks(sensorRecord({c.time, 5, 0, -5, 0}), {})));
        CTelemetryModel model;
        // Code 205 reads the AVI trailer's integer records, and the base name goes in as the
        // fourth argument.
        model.LoadTelemetry(path, 205, 0, c.baseName);
        ASSERT_EQ(g_SensorSampleCount, 1);
        play(model, 1000);
        model.UpdateDisplayStrings(0, 1, 0);
        EXPECT_EQ(model.m_valueTexts[0], c.shown);
        EXPECT_EQ(model.m_valueTexts[3], "X-axis: +5");
        EXPECT_EQ(model.m_valueTexts[6], "Y-axis: 0");
        EXPECT_EQ(model.m_valueTexts[9], "Z-axis: -5");
        EXPECT_EQ(model.m_valueTexts[12], "Vector Norm: 5");
    }
}

TEST(SetPosition, MovesTheCursorAndFeedsThePanel)
{
    TempDir dir;
    const QString path = dir.write("a.MP4", dataTrackOf(sensorSeries(100), {}));
    CTelemetryModel model;
    FakeHost host;
    model.setHost(&host);
    model.LoadTelemetry(path, 304, 1, "a");

    model.SetPosition(500);  // not playing: empty texts
    EXPECT_EQ(host.calls, 1);
    EXPECT_EQ(host.texts, QStringList(15, QString()));

    play(model, 10000);
    // Positions below 0 or past the play length are ignored, so the position stays 0.
    for (int ignored : {-1, 10001}) {
        model.SetPosition(ignored);
        EXPECT_EQ(model.m_positionMs, 0);
    }
    model.SetPosition(5000);
    // The cursor column is position × width / length: 5000 × 1000 / 10000 = 500.
    EXPECT_EQ(model.m_cursorX, 500);
    ASSERT_EQ(host.calls, 2);
    const QList<SensorSample> s = sensorSeries(100);
    // Column by column: five rows of sample 49, then 50, then 51.
    for (int col = 0; col < 3; ++col) {
        // The host gets the texts column by column, five per column, while m_valueTexts runs row
        // by row: col * 5 + 1 is the X row and col * 5 + 3 the Z row.
        EXPECT_EQ(host.texts[col * 5 + 1], axisText("X", s[49 + col].x));
        EXPECT_EQ(host.texts[col * 5 + 3], axisText("Z", s[49 + col].z));
    }
    // With the mouse inside the graph, the cursor still moves but no texts are pushed; during a
    // motion edit the position is stored, again without a push.
    host.mouseInside = true;
    model.SetPosition(6000);
    EXPECT_EQ(model.m_cursorX, 600);
    EXPECT_EQ(host.calls, 2);
    host.mouseInside = false;
    host.motionEdit = true;
    model.SetPosition(7000);
    EXPECT_EQ(model.m_positionMs, 7000);
    EXPECT_EQ(host.calls, 2);
}

TEST(Gps0, RecordsFromTheScrambledBlock)
{
    ScopedTz tz("UTC0");
    // The expected fixes show that a first field of 0 gives an invalid fix and 3 a valid one, and
    // that the speed text " -12" reads -12 and "+57km" reads 57.
    const QByteArray noFix = gps0Record(0, "48300000", "011150000", " -12");
    const QByteArray fix = gps0Record(3, "48300000", "011150000", "+57km");
    const QByteArray cutRecord = gps0Record(3, "10000000", "010000000", "9").left(200);
    TempDir dir;
    const QString path =
        dir.write("a.MP4", QByteArray(5000, 'v') + gps0Block(noFix + fix + cutRecord) + QByteArray());
    CTelemetryModel model;
    model.SetGpsSourcePath(path);
    EXPECT_EQ(model.GetGpsFromGps0(0), GpsFix());  // no play length yet
    model.m_totalMs = 2000;                        // m_enabled and m_loaded stay 0
    // With 2000 ms and two whole records, 0 answers the first and 1500 the second; 9999, past the
    // end, still answers the second, so the record cut to 200 bytes is never answered.
    const GpsFix first = model.GetGpsFromGps0(0);
    expectFix(first, GpsFix{48.5, 11.25, -12, FALSE});
    expectFix(model.GetGpsFromGps0(1500), GpsFix{48.5, 11.25, 57, TRUE});
    expectFix(model.GetGpsFromGps0(9999), GpsFix{48.5, 11.25, 57, TRUE});

    // A changed file is read again; a speed that overflows answers the invalid fix.
    const QByteArray huge = gps0Record(3, "48300000", "011150000", QByteArray(40, '9'));
    dir.write("a.MP4", QByteArray(10, 'v') + gps0Block(huge));
    EXPECT_EQ(model.GetGpsFromGps0(0), GpsFix());
    // A file without a gps0 tag, and then a path to a missing file, also answer the default fix.
    dir.write("a.MP4", QByteArray("no tag here"));
    EXPECT_EQ(model.GetGpsFromGps0(0), GpsFix());
    model.SetGpsSourcePath(dir.file("missing.MP4"));
    EXPECT_EQ(model.GetGpsFromGps0(0), GpsFix());
}

TEST(Gps0, TagsSplitAcrossReadBlocksAndBrokenTags)
{
    const QByteArray fix = gps0Record(3, "48300000", "011150000", "33");
    // "XXKZD" is no tag: the second X is consumed by the mismatch, as the device software scans.
    QByteArray broken = fix;
    broken.replace(1, 5, "XXKZD");
    TempDir dir;
    // block - 2 bytes of padding put the tag's first two bytes at 1048574 and 1048575 and the rest
    // at 1048576, past the 1 << 20 boundary.
    const qsizetype block = 1 << 20;
    QByteArray bytes(block - 2, 'v');  // the "gps0" tag straddles the first block boundary
    // Nearly a block of spaces lies between the broken record and the whole one; both positions
    // answer the same fix.
    bytes += gps0Block(broken + QByteArray(block - 100, ' ') + fix);
    const QString path = dir.write("a.MP4", bytes);
    CTelemetryModel model;
    model.SetGpsSourcePath(path);
    model.m_totalMs = 1000;
    expectFix(model.GetGpsFromGps0(0), GpsFix{48.5, 11.25, 33, TRUE});
    expectFix(model.GetGpsFromGps0(999), GpsFix{48.5, 11.25, 33, TRUE});
}

TEST(Gps0, KeyFromTheFirstRecordTag)
{
    const QByteArray fix = gps0Record(3, "48300000", "011150000", "33");
    TempDir dir;
    // Other keys than the usual one, a block with junk before its first record, and one without any
    // tag (the usual key stands in, so nothing decodes).
    const struct {
        const char* what;
        QByteArray block;
        bool found;
    } cases[] = {
        {"key 0x00", gps0Block(fix, 0x00), true},
        {"key 0xC3", gps0Block(fix, 0xC3), true},
        {"junk before the record", gps0Block(QByteArray(57, 'j') + fix, 0x17), true},
        {"no tag", gps0Block(QByteArray(400, 'j'), 0x17), false},
    };
    // gps0Block's second argument sets the scramble key, and the reader takes its key from the
    // first record tag it finds, so other keys and 57 junk bytes before the record still decode.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.write(QString(c.what) + ".MP4", QByteArray(100, 'v') + c.block);
        CTelemetryModel model;
        model.SetGpsSourcePath(path);
        model.m_totalMs = 1000;
        if (c.found) {
            expectFix(model.GetGpsFromGps0(0), GpsFix{48.5, 11.25, 33, TRUE});
        } else {
            EXPECT_EQ(model.GetGpsFromGps0(0), GpsFix());
        }
    }
    // scrambleKey, given five bytes that hold no whole tag, falls back to kGps0XorKey.
    EXPECT_EQ(Gps0Reader::scrambleKey("\x11\x22XKZ", 5), kGps0XorKey);  // a tag cut short
}
