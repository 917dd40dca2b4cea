// KML documents of GPS tracks, written by CTelemetryModel one recording per call.

#include "telemetry/TelemetryModel.h"

#include "platform/BinaryFile.h"
#include "telemetry/Mp4Finf.h"
#include "telemetry/Mp4Udta.h"
#include "telemetry/SensGpsBlocks.h"

#include <QtCore/QFile>

#include <charconv>
#include <cmath>

namespace {

// Lines end in CR LF whatever the platform, as the documents always have.
void line(QByteArray& out, int tabs, const QByteArray& text)
{
    out += QByteArray(tabs, '\t');
    out += text;
    out += "\r\n";
}

// "%f" of v: six decimals and a decimal point in every locale.
QByteArray fixed6(double v)
{
    char buf[400];
    // 400 bytes holds fixed notation of any finite double, whose integer part has at most 309
    // digits. For example, 12.5 gives 12.500000.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    return QByteArray(buf, int(r.ptr - buf));
}

QByteArray pointText(double longitude, double latitude)
{
    // Longitude comes first, then latitude, then a zero altitude, which is the KML coordinate
    // order. For example, 126.5 and 37.25 give 126.500000,37.250000,0.000000.
    return fixed6(longitude) + ',' + fixed6(latitude) + ',' + fixed6(0.0);
}

void writeHead(QByteArray& out)
{
    line(out, 0, R"(<?xml version="1.0" encoding="UTF-8"?>)");
    line(out, 0, QByteArray(R"(<kml xmlns=")") + kKmlNamespaceUri + R"(">)");
    line(out, 0, "<Document>");
    line(out, 1, "<name>OrviaBlack</name>");
    line(out, 1, "<description><![CDATA[]]></description>");
    // Both point styles differ only in id and icon reference. style2 between them is the line
    // style that the track placemark names.
    const auto iconStyle = [&out](const char* id, const char* href) {
        line(out, 2, QByteArray(R"(<Style id=")") + id + R"(">)");
        line(out, 3, "<IconStyle>");
        line(out, 4, "<Icon>");
        line(out, 5, QByteArray("<href>") + href + "</href>");
        line(out, 4, "</Icon>");
        line(out, 3, "</IconStyle>");
        line(out, 2, "</Style>");
    };
    iconStyle("style1", kKmlStartIconHref);
    line(out, 2, R"(<Style id="style2">)");
    line(out, 3, "<LineStyle>");
    line(out, 4, "<color>73FF0000</color>");
    line(out, 4, "<width>5</width>");
    line(out, 3, "</LineStyle>");
    line(out, 2, "</Style>");
    iconStyle("style3", kKmlEndIconHref);
}

void writePointPlacemark(QByteArray& out, const QByteArray& name, const QByteArray& style,
                         const QByteArray& point)
{
    line(out, 2, "<Placemark>");
    line(out, 3, "<name>" + name + "</name>");
    line(out, 3, "<description><![CDATA[]]></description>");
    line(out, 3, "<styleUrl>#" + style + "</styleUrl>");
    line(out, 3, "<Point>");
    line(out, 4, "<coordinates>" + point + "</coordinates>");
    line(out, 3, "</Point>");
    line(out, 2, "</Placemark>");
}

void writeStart(QByteArray& out, const QByteArray& point)
{
    writePointPlacemark(out, "Start Point", "style1", point);
    // Opens the track placemark and leaves its coordinates element open. The points that follow go
    // in one line each, and writeTail closes them.
    line(out, 2, "<Placemark>");
    line(out, 3, "<name>Driving Directions</name>");
    line(out, 3, "<description><![CDATA[]]></description>");
    line(out, 3, "<styleUrl>#style2</styleUrl>");
    line(out, 3, "<LineString>");
    line(out, 4, "<tessellate>1</tessellate>");
    line(out, 4, "<coordinates>");
}

void writeTail(QByteArray& out, bool lineOpen, const QByteArray& lastPoint)
{
    // Only a document whose track was opened gets the closing tags and the End Point marker. The
    // marker sits at the last point written by any call of the export.
    if (lineOpen) {
        line(out, 4, "</coordinates>");
        line(out, 3, "</LineString>");
        line(out, 2, "</Placemark>");
        writePointPlacemark(out, "End Point", "style3", lastPoint);
    }
    line(out, 0, "</Document>");
    line(out, 0, "</kml>");
}

bool nonZero(double latitude, double longitude)
{
    // A zero in either coordinate counts as no position, and so do NaN and infinities, which pass
    // the comparisons with zero.
    return latitude != 0 && longitude != 0 && std::isfinite(latitude) && std::isfinite(longitude);
}

// A record read from bytes that are no GPS data (a damaged or cut trailer) gives a position off the
// globe, which no map or track may show.
bool isFix(double latitude, double longitude)
{
    return nonZero(latitude, longitude) && std::abs(latitude) <= 90 && std::abs(longitude) <= 180;
}

template <typename T>
auto nmeaPoints(const std::vector<T>& records)
{
    std::vector<std::pair<double, double>> points;
    points.reserve(records.size());
    for (const T& g : records)
        points.emplace_back(NmeaToDegrees(g.latitude / 10000.0), NmeaToDegrees(g.longitude / 10000.0));
    return points;
}

}  // namespace

BOOL CTelemetryModel::writeKml(int& started, const std::optional<std::vector<KmlPoint>>& points,
                               const QString& kmlPath, int index, int total, BOOL probeOnly,
                               bool headWhenEmpty)
{
    // A probe only asks whether any position is valid. It opens no document and leaves started
    // alone, and an unreadable recording probes FALSE.
    if (probeOnly) {
        if (!points)
            return FALSE;
        for (const KmlPoint& p : *points)
            if (p.valid)
                return TRUE;
        return FALSE;
    }
    // The first call always creates the document and the last always closes it, so an unreadable
    // recording at either end leaves neither a headless document nor one without its end.
    if (!points && index != 1 && index != total)
        return FALSE;

    QFile doc(kmlPath);
    // The first recording truncates the document. Later ones open it read-write, which creates a
    // missing file, and append at its end, so calls need index to rise from 1 to total.
    const bool opened =
        index == 1 ? doc.open(QIODevice::WriteOnly | QIODevice::Truncate) : doc.open(QIODevice::ReadWrite);
    if (!opened)
        return FALSE;
    QByteArray out;
    // With headWhenEmpty, a later call also writes the head into a document that is still empty.
    if (index == 1 || (headWhenEmpty && doc.size() == 0))
        writeHead(out);
    if (points) {
        for (const KmlPoint& p : *points) {
            if (!p.valid)
                continue;
            const QByteArray point = pointText(p.longitude, p.latitude);
            // started carries across calls, so the start marker and the track's opening go out
            // once per document, at the first valid point of whichever recording holds it.
            if (started == 0) {
                writeStart(out, point);
                started = 1;
            }
            line(out, 5, point);
            // Kept in the model because the end marker may be written in a later call than the one
            // that saw the last point.
            m_kmlLastPoint = QString::fromLatin1(point);
        }
    }
    if (index == total)
        writeTail(out, started != 0, m_kmlLastPoint.toLatin1());
    // Appends after whatever earlier calls wrote. A short write or a failed flush counts as
    // failure.
    const bool written = doc.seek(doc.size()) && doc.write(out) == out.size() && doc.flush();
    doc.close();
    // An unreadable first or last recording still gets the head or tail written, but the call
    // reports FALSE.
    return written && points && doc.error() == QFileDevice::NoError ? TRUE : FALSE;
}

BOOL CTelemetryModel::ExportKmlMp4Udta(int& started, const QString& source, const QString& kmlPath, int index,
                                       int total, BOOL probeOnly)
{
    std::optional<std::vector<KmlPoint>> points;
    BinaryFile file;
    Mp4UdtaTelemetry telemetry;
    if (openCardFile(source, file) && readMp4Udta(file, telemetry) && !telemetry.gps.empty()) {
        points.emplace();
        // Positions that fail isFix are kept but marked invalid, so writeKml skips them and a
        // probe ignores them.
        for (const auto& [lat, lon] : nmeaPoints(telemetry.gps))
            points->push_back({lat, lon, isFix(lat, lon)});
    }
    return writeKml(started, points, kmlPath, index, total, probeOnly, true);
}

BOOL CTelemetryModel::ExportKmlMp4Finf(int& started, const QString& source, const QString& kmlPath, int index,
                                       int total, BOOL probeOnly)
{
    std::optional<std::vector<KmlPoint>> points;
    BinaryFile file;
    Mp4FinfTelemetry telemetry;
    if (openCardFile(source, file) && readMp4Finf(file, telemetry) && telemetry.gpsTagFound) {
        points.emplace();
        for (const FinfGpsSample& g : telemetry.gps) {
            // These values are only divided by 100, with no NmeaToDegrees step, unlike the other
            // two exporters.
            const double lat = g.latitude / 100;
            const double lon = g.longitude / 100;
            // The probe looks at the integer parts of the stored values, the writer at the positions.
            const bool valid =
                probeOnly ? nonZero(std::trunc(g.latitude), std::trunc(g.longitude)) : isFix(lat, lon);
            points->push_back({lat, lon, valid});
        }
    }
    return writeKml(started, points, kmlPath, index, total, probeOnly, false);
}

BOOL CTelemetryModel::ExportKml(int& started, const QString& source, const QString& kmlPath, int modelCode,
                                int index, int total, BOOL probeOnly, int extCode)
{
    std::optional<std::vector<KmlPoint>> points;
    std::vector<std::pair<double, double>> positions;
    bool readable = false;
    // The model code picks the source. A data-track recording is read through its MP4 sample
    // table, and any other through the sensor/GPS blocks, whose GPS record size depends on the
    // extended AVI layout.
    const TelemetryLayout layout = TelemetryLayoutOf(modelCode);
    if (layout == TelemetryLayout::DataTrack) {
        const std::vector<GpsSampleExt> gps = readDataTrackGps(source, modelCode);
        readable = !gps.empty();
        positions = nmeaPoints(gps);
    } else {
        BinaryFile file;
        std::int64_t start = 0;
        SensGpsBlocks blocks;
        const int recordSize = layout == TelemetryLayout::AviExt ? kGpsSampleExtBytes : kGpsSampleBytes;
        if (QFile::exists(source) && openSensGpsSource(source, extCode, file, start) &&
            readSensGpsBlocks(file, start, recordSize, blocks) && blocks.gpsTagFound) {
            readable = true;
            positions =
                layout == TelemetryLayout::AviExt ? nmeaPoints(blocks.gpsExt) : nmeaPoints(blocks.gps);
        }
    }
    // A readable source gives an engaged list even when it holds no positions. For example, blocks
    // with a GPS tag but no records give an empty list, for which writeKml can return TRUE.
    if (readable) {
        points.emplace();
        for (const auto& [lat, lon] : positions)
            points->push_back({lat, lon, isFix(lat, lon)});
    }
    return writeKml(started, points, kmlPath, index, total, probeOnly, false);
}
