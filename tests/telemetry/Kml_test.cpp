// KML documents of GPS tracks.

#include "common/ProgramState.h"
#include "support/TelemetryFixtures.h"
#include "support/TempDir.h"
#include "telemetry/TelemetryModel.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace kcvtest;

namespace {

// Ends every line with CRLF, as the export writes them, since the documents are compared byte for
// byte.
QByteArray lines(std::initializer_list<const char*> list)
{
    QByteArray out;
    for (const char* l : list)
        out += QByteArray(l) + "\r\n";
    return out;
}

// The head is written by the first call of a document, even when that call's recording gives no
// position.
const QByteArray kHead = lines({
    R"(<?xml version="1.0" encoding="UTF-8"?>)",
    R"(<kml xmlns="http://www.opengis.net/kml/2.2">)",
    "<Document>",
    "\t<name>OrviaBlack</name>",
    "\t<description><![CDATA[]]></description>",
    "\t\t<Style id=\"style1\">",
    "\t\t\t<IconStyle>",
    "\t\t\t\t<Icon>",
    "\t\t\t\t\t<href>http://maps.google.com/mapfiles/kml/paddle/grn-circle.png</href>",
    "\t\t\t\t</Icon>",
    "\t\t\t</IconStyle>",
    "\t\t</Style>",
    "\t\t<Style id=\"style2\">",
    "\t\t\t<LineStyle>",
    "\t\t\t\t<color>73FF0000</color>",
    "\t\t\t\t<width>5</width>",
    "\t\t\t</LineStyle>",
    "\t\t</Style>",
    "\t\t<Style id=\"style3\">",
    "\t\t\t<IconStyle>",
    "\t\t\t\t<Icon>",
    "\t\t\t\t\t<href>http://maps.google.com/mapfiles/kml/paddle/red-circle.png</href>",
    "\t\t\t\t</Icon>",
    "\t\t\t</IconStyle>",
    "\t\t</Style>",
});

// The Start Point placemark at the first position, then the opening of the line placemark whose
// coordinates the trackPoint lines fill.
QByteArray startPart(const QByteArray& point)
{
    return lines({"\t\t<Placemark>", "\t\t\t<name>Start Point</name>",
                  "\t\t\t<description><![CDATA[]]></description>", "\t\t\t<styleUrl>#style1</styleUrl>",
                  "\t\t\t<Point>"}) +
           "\t\t\t\t<coordinates>" + point + "</coordinates>\r\n" +
           lines({"\t\t\t</Point>", "\t\t</Placemark>", "\t\t<Placemark>",
                  "\t\t\t<name>Driving Directions</name>", "\t\t\t<description><![CDATA[]]></description>",
                  "\t\t\t<styleUrl>#style2</styleUrl>", "\t\t\t<LineString>",
                  "\t\t\t\t<tessellate>1</tessellate>", "\t\t\t\t<coordinates>"});
}

QByteArray trackPoint(const QByteArray& point)
{
    return "\t\t\t\t\t" + point + "\r\n";
}

// Closes the line, adds the End Point placemark at the last position and ends the document.
QByteArray tailPart(const QByteArray& point)
{
    return lines({"\t\t\t\t</coordinates>", "\t\t\t</LineString>", "\t\t</Placemark>", "\t\t<Placemark>",
                  "\t\t\t<name>End Point</name>", "\t\t\t<description><![CDATA[]]></description>",
                  "\t\t\t<styleUrl>#style3</styleUrl>", "\t\t\t<Point>"}) +
           "\t\t\t\t<coordinates>" + point + "</coordinates>\r\n" +
           lines({"\t\t\t</Point>", "\t\t</Placemark>", "</Document>", "</kml>"});
}

// GPS records at NMEA latitude 48 degrees k minutes, longitude 11 degrees 15 minutes.
GpsSampleExt fixAt(int minutes, std::int32_t longitude = 11150000)
{
    // The fix flag stays 0, and the export still writes these records; minutes × 10000 makes
    // fixAt(30) 48300000, that is 48 degrees 30 minutes.
    return GpsSampleExt{0, 0, 48000000 + minutes * 10000, longitude, 0, 0};
}

QByteArray pointAt(int minutes)
{
    // KML order is longitude, latitude, altitude; minutes / 60 gives the degrees, so 30 gives
    // 48.500000 and 31 gives 48.516667.
    return "11.250000," + QByteArray::number(48 + minutes / 60.0, 'f', 6) + ",0.000000";
}

QByteArray dataTrackWith(const QList<GpsSampleExt>& gps)
{
    QList<TrackSample> samples;
    for (const GpsSampleExt& g : gps)
        samples << binarySampleB(SensorSample{1, 0, 0, 0, 0}, g);
    return dataTrackMp4(samples);
}

}  // namespace

TEST(ExportKml, DocumentAcrossRecordings)
{
    TempDir dir;
    const QString none = dir.write("none.MP4", dataTrackWith({fixAt(1, 0), GpsSampleExt()}));
    const QString track =
        dir.write("track.MP4", dataTrackWith({fixAt(30), fixAt(31), GpsSampleExt{0, 1, 0, 11150000, 0, 0},
                                              fixAt(32), fixAt(33), fixAt(34)}));
    const QString kml = dir.file("out.kml");
    CTelemetryModel model;
    g_ModelCode = 304;
    int started = 0;
    // Probing calls, with TRUE, only answer whether the recording has a position and write
    // nothing; "none" holds a record with longitude 0 and an empty one.
    EXPECT_EQ(model.ExportKml(started, none, kml, 304, 1, 2, TRUE, 1), FALSE);
    EXPECT_EQ(model.ExportKml(started, track, kml, 304, 1, 2, TRUE, 1), TRUE);
    EXPECT_FALSE(QFile::exists(kml));

    // Writing index 1 of 2 from the recording without positions still returns TRUE, writes the
    // head and leaves started at 0. The track then starts the line, and its record with latitude 0
    // is left out.
    EXPECT_EQ(model.ExportKml(started, none, kml, 304, 1, 2, FALSE, 1), TRUE);
    EXPECT_EQ(readAll(kml), kHead);
    EXPECT_EQ(started, 0);
    EXPECT_EQ(model.ExportKml(started, track, kml, 304, 2, 2, FALSE, 1), TRUE);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(pointAt(30), "11.250000,48.500000,0.000000");
    const QByteArray expected = kHead + startPart(pointAt(30)) + trackPoint(pointAt(30)) +
                                trackPoint(pointAt(31)) + trackPoint(pointAt(32)) + trackPoint(pointAt(33)) +
                                trackPoint(pointAt(34)) + tailPart(pointAt(34));
    EXPECT_EQ(readAll(kml), expected);
    // m_kmlLastPoint keeps the last point's text, the same one the End Point marker carries.
    EXPECT_EQ(model.m_kmlLastPoint, QString::fromLatin1(pointAt(34)));

    // The same in a locale whose decimal separator is a comma.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    // Where de_DE.UTF-8 is not installed the check is skipped; the locale is restored before the
    // comparison, so a failure does not leave it set.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        started = 0;
        model.ExportKml(started, none, kml, 304, 1, 2, FALSE, 1);
        model.ExportKml(started, track, kml, 304, 2, 2, FALSE, 1);
        std::setlocale(LC_ALL, old.c_str());
        EXPECT_EQ(readAll(kml), expected);
    }
}

TEST(ExportKml, LayoutADataTrackGivesThePositionsPlaybackShows)
{
    TempDir dir;
    const SensorSample sensor{1420113600, 0, 0, 0, 0};
    // Layout A samples carrying a time stamp give the same points as the layout B ones.
    const QString track = dir.write(
        "a.MP4", dataTrackMp4({binarySampleA(sensor, fixAt(30)), binarySampleA(sensor, fixAt(31))}));
    const QString kml = dir.file("out.kml");
    CTelemetryModel model;
    g_ModelCode = 304;
    int started = 0;
    EXPECT_EQ(model.ExportKml(started, track, kml, 304, 1, 1, FALSE, 1), TRUE);
    EXPECT_EQ(readAll(kml), kHead + startPart(pointAt(30)) + trackPoint(pointAt(30)) +
                                trackPoint(pointAt(31)) + tailPart(pointAt(31)));
}

TEST(ExportKml, UnreadableSourcesAtEitherEnd)
{
    TempDir dir;
    const QString track = dir.write("track.MP4", dataTrackWith({fixAt(30), fixAt(31)}));
    const QString broken = dir.write("broken.MP4", "not a recording");
    const QString kml = dir.file("out.kml");
    // The first call replaces a stale document at the target rather than adding to it.
    dir.write("out.kml", "stale document of an earlier export\r\n");
    CTelemetryModel model;
    g_ModelCode = 305;
    int started = 0;
    // The first call creates the document although its recording is unreadable, a middle one adds
    // nothing, and the last one closes it.
    EXPECT_EQ(model.ExportKml(started, broken, kml, 305, 1, 4, FALSE, 1), FALSE);
    EXPECT_EQ(readAll(kml), kHead);
    EXPECT_EQ(model.ExportKml(started, track, kml, 305, 2, 4, FALSE, 1), TRUE);
    EXPECT_EQ(model.ExportKml(started, broken, kml, 305, 3, 4, FALSE, 1), FALSE);
    // The last call closes the document although its source is missing, with the End Point at the
    // last position written, from the second recording.
    EXPECT_EQ(model.ExportKml(started, dir.file("gone.MP4"), kml, 305, 4, 4, FALSE, 1), FALSE);
    EXPECT_EQ(readAll(kml), kHead + startPart(pointAt(30)) + trackPoint(pointAt(30)) +
                                trackPoint(pointAt(31)) + tailPart(pointAt(31)));

    // No position in the whole export: the document closes without a line or markers.
    started = 0;
    model.ExportKml(started, broken, kml, 305, 1, 1, FALSE, 1);
    EXPECT_EQ(readAll(kml), kHead + lines({"</Document>", "</kml>"}));

    // A document that cannot be written is reported.
    EXPECT_EQ(model.ExportKml(started, track, dir.file("no/such/folder/out.kml"), 305, 1, 1, FALSE, 1),
              FALSE);
}

TEST(ExportKml, ProbeAndSourcesPerLayout)
{
    TempDir dir;
    // 4830000 × 10 is 48300000, the 48.5 latitude once more, in a plain record with the fix flag
    // 0.
    const GpsSample valid{0, 0, 4830000 * 10, 1115000 * 10, 0};
    const GpsSample zeroLat{0, 1, 0, 11150000, 9};
    const QByteArray sens = sensorRecord(SensorSample{});
    // The model code of the call, not the playing one, decides whether an edts box ends the search.
    g_ModelCode = 305;
    const QString edtsTrack =
        dir.write("k.MP4", dataTrackMp4({binarySampleB(SensorSample{1, 0, 0, 0, 0}, fixAt(2))},
                                        [](const QList<quint32>& o, const QList<quint32>& s) {
                                            DataTrakTables t{s, o};
                                            t.edts = true;
                                            return dataTrak(t);
                                        }));
    // An AVI of code 201 is found by its last record, since the first has latitude 0. A trailer
    // whose second block is GPSX has no position, and code 302's 24-byte record counts with
    // longitude 1. An edts box ends the search for 304 but not for 305.
    struct Case {
        const char* name;
        QString path;
        int code;
        int ext;
        BOOL probe;
    } cases[] = {
        {"only the last record valid",
         dir.write("a.avi", aviWithTrailer(sensGpsBlocks(sens, gpsRecord(zeroLat) + gpsRecord(valid)))), 201,
         0, TRUE},
        {"no valid record", dir.write("b.avi", aviWithTrailer(sensGpsBlocks(sens, gpsRecord(zeroLat)))), 201,
         0, FALSE},
        {"second block not GPSI",
         dir.write("c.avi", aviWithTrailer(sens.isEmpty() ? QByteArray()
                                                          : lengthBlock("SENS", sens) +
                                                                lengthBlock("GPSX", gpsRecord(valid)))),
         201, 0, FALSE},
        {"302 records of 24 bytes",
         dir.write("d.avi", aviWithTrailer(sensGpsBlocks(sens, gpsExtRecord({0, 0, 4830000 * 10, 1, 0, 0})))),
         302, 0, TRUE},
        {"data track", dir.write("e.MP4", dataTrackWith({fixAt(1)})), 306, 1, TRUE},
        {"304 data trak with edts", edtsTrack, 304, 1, FALSE},
        {"305 data trak with edts", edtsTrack, 305, 1, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTelemetryModel model;
        int started = 0;
        EXPECT_EQ(model.ExportKml(started, c.path, dir.file("x.kml"), c.code, 1, 1, TRUE, c.ext), c.probe);
        // Probing never starts the document.
        EXPECT_EQ(started, 0);
    }

    CTelemetryModel model;
    int started = 0;
    const QString kml = dir.file("y.kml");
    // udta: GPS records in the first child; a udta holding only sensors has none.
    const QString udta =
        dir.write("f.mp4", udtaMp4(box("GPSI", gpsRecord(zeroLat) + gpsRecord(valid)) +
                                   box("SENS", floatSensorRecord({}) + floatSensorRecord({}))));
    const QString sensOnly = dir.write("g.mp4", udtaMp4(box("SENS", floatSensorRecord({}))));
    // The udta probe finds records in the GPSI box; a udta with only a SENS box has none, and
    // writing it as index 2 of 3 fails without creating the document.
    EXPECT_EQ(model.ExportKmlMp4Udta(started, udta, kml, 1, 1, TRUE), TRUE);
    EXPECT_EQ(model.ExportKmlMp4Udta(started, sensOnly, kml, 1, 1, TRUE), FALSE);
    EXPECT_EQ(model.ExportKmlMp4Udta(started, sensOnly, kml, 2, 3, FALSE), FALSE);
    EXPECT_FALSE(QFile::exists(kml));
    // The udta writer heads a document that it finds empty, whatever the index.
    EXPECT_EQ(model.ExportKmlMp4Udta(started, udta, kml, 2, 3, FALSE), TRUE);
    // Index 2 of 3 is not the last, so no tail follows: only the head, the Start Point and the one
    // record with a latitude.
    EXPECT_EQ(readAll(kml),
              kHead + startPart("11.250000,48.500000,0.000000") + trackPoint("11.250000,48.500000,0.000000"));

    // finf: latitude and longitude are degrees times 100; the tag must be GPSI.
    const FinfGpsSample finf{4850.5, 1125, 0, 'V'};
    const QByteArray finfSens = finfSensorRecord({});
    const QString finfOk = dir.write("h.mp4", finfMp4(finfTelemetry(finfSens, finfGpsRecord(finf)), 1));
    const QString finfBad =
        dir.write("i.mp4", finfMp4(finfTelemetry(finfSens, finfGpsRecord(finf), "SENS", "GPSX"), 1));
    const QString finfSmall =
        dir.write("j.mp4", finfMp4(finfTelemetry(finfSens, finfGpsRecord({0.5, 1125, 0, 'A'})), 1));
    // Status 'V' keeps the position in the export, although playback treats it as invalid; the
    // tags SENS and GPSX give no position.
    EXPECT_EQ(model.ExportKmlMp4Finf(started, finfOk, kml, 1, 1, TRUE), TRUE);
    EXPECT_EQ(model.ExportKmlMp4Finf(started, finfBad, kml, 1, 1, TRUE), FALSE);
    EXPECT_EQ(model.ExportKmlMp4Finf(started, finfBad, kml, 2, 3, FALSE), FALSE);
    // The probe looks at the integer part of the stored value; 0.5 is 0 there.
    EXPECT_EQ(model.ExportKmlMp4Finf(started, finfSmall, kml, 1, 1, TRUE), FALSE);
    // With started reset and index 1 of 1, a whole document is written, and 4850.5 becomes
    // 48.505000.
    started = 0;
    EXPECT_EQ(model.ExportKmlMp4Finf(started, finfOk, kml, 1, 1, FALSE), TRUE);
    EXPECT_EQ(readAll(kml), kHead + startPart("11.250000,48.505000,0.000000") +
                                trackPoint("11.250000,48.505000,0.000000") +
                                tailPart("11.250000,48.505000,0.000000"));
}
