#pragma once
// Byte builders for telemetry fixtures: on top of the fields, boxes and chunks of ByteFields.h, the
// record forms of every telemetry layout, the "SENS"/"GPSI" blocks of AVI trailers and ".dat" files,
// and MP4 files with udta or finf telemetry. Also an ffmpeg runner for real containers, cached in the
// build tree, and the injectors that put telemetry into them.

#include "support/ByteFields.h"
#include "telemetry/GpsFix.h"
#include "telemetry/TelemetryRecords.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace kcvtest {

// Record forms as the card stores them.
QByteArray sensorRecord(const SensorSample& s);
QByteArray gpsRecord(const GpsSample& g);
QByteArray gpsExtRecord(const GpsSampleExt& g);
QByteArray floatSensorRecord(const FloatSensorSample& s, quint32 dropped = 0);
QByteArray finfSensorRecord(const FinfSensorSample& s);
QByteArray finfGpsRecord(const FinfGpsSample& g);

// Series of n distinct records, so a misplaced record shows.
QList<SensorSample> sensorSeries(int n);
QList<GpsSample> gpsSeries(int n);
QList<GpsSampleExt> gpsExtSeries(int n);
QList<FloatSensorSample> floatSensorSeries(int n);
QList<FinfSensorSample> finfSensorSeries(int n);
QList<FinfGpsSample> finfGpsSeries(int n);

template <typename T, typename F>
QByteArray records(const QList<T>& list, F encode)
{
    QByteArray out;
    for (const T& item : list)
        out += encode(item);
    return out;
}

// tag + length (little-endian int32) + records; lengthField replaces the real length when given.
QByteArray lengthBlock(const QByteArray& tag, const QByteArray& records,
                       std::optional<qint32> lengthField = {});
// A ".dat" companion or AVI trailer: "SENS" block then "GPSI" block.
QByteArray sensGpsBlocks(const QByteArray& sensorRecords, const QByteArray& gpsRecords);
// A small AVI whose RIFF chunk is followed by trailer (the RIFF size excludes it).
QByteArray aviWithTrailer(const QByteArray& trailer);

// ftyp, mdat, moov{mvhd, trak, trak}, then a top-level udta holding children.
QByteArray udtaMp4(const QByteArray& udtaChildren);
// The telemetry that follows a finf box: a "SENS" box and a "GPSI" box (tags replaceable).
QByteArray finfTelemetry(const QByteArray& sensorRecords, const QByteArray& gpsRecords,
                         const QByteArray& sensorTag = "SENS", const QByteArray& gpsTag = "GPSI");
// ftyp, mdat, moov{moovChildren, udta{finf, telemetry}}, then n as the last 4 bytes.
QByteArray finfMp4(const QByteArray& telemetry, quint32 n, const QByteArray& moovChildren = {});
// mvhd, trak, trak, the children that finfMp4 puts before udta by default.
QByteArray defaultMoovChildren();

// Runs ffmpeg with args (output last, without the path) to make name in the build tree's fixture
// cache unless the same command made it already (in any test process); returns the path, or an empty
// text when ffmpeg failed.
QString ffmpegFixture(const QString& name, const QStringList& args);
// Streams and frame counts as ffprobe reads them ("video,10\naudio,44\n"), empty on failure.
QString ffprobeStreams(const QString& path);

// Appends blocks after the RIFF chunk of an AVI.
QByteArray injectAviTrailer(const QByteArray& avi, const QByteArray& blocks);
// ffmpeg's MP4 (ftyp, free, mdat, moov) with ftyp grown over free and a top-level udta appended.
QByteArray injectUdta(const QByteArray& mp4, const QByteArray& udtaChildren);
// ffmpeg's MP4 with moov's udta replaced by udta{finf, telemetry} and n appended.
QByteArray injectFinf(const QByteArray& mp4, const QByteArray& telemetry, quint32 n);

// Data-track recordings (codes 304-306).
QByteArray be16(quint16 v);
// tkhd whose last 8 bytes hold width and height in 16.16 fixed point.
QByteArray tkhdBox(quint32 width, quint32 height);
struct DataTrakTables {
    QList<quint32> sizes;
    QList<quint32> offsets;
    std::optional<quint32> sttsCount;  // replaces the count of sizes in stts
    quint32 sttsEntries = 1;
    quint32 duration = 1000;
    bool edts = false;
};
// trak{tkhd 0x0, [edts], mdia{mdhd, hdlr, minf{gmhd, dinf, stbl{stsd, stts, stsc, stsz, stco}}}}.
QByteArray dataTrak(const DataTrakTables& t);
// A video trak: its minf begins with vmhd.
QByteArray videoTrak(quint32 width, quint32 height);
// A sample as the track stores it; declaredSize replaces its length in stsz (layout A reads 19 bytes
// past the declared size).
struct TrackSample {
    QByteArray bytes;
    std::optional<quint32> declaredSize;
};
// 2-byte big-endian length, then the text.
TrackSample textSample(const QByteArray& text);
// "E:%1d X:%5d Y:%5d Z:%5d V:%3d GPS:%1d %lf %lf %lf %3d" padded with blanks to 256 characters, so its
// first byte is not 0.
QByteArray sampleText(int e, int x, int y, int z, int fix, const QByteArray& r1, const QByteArray& lat,
                      const QByteArray& lon, int speed);
// A sample text as a subtitle carries it into a text track: padded with letters to 260 bytes, since
// subtitles lose trailing blanks and a text under 256 bytes would start with a 0 length byte and read
// as binary.
QByteArray paddedSampleText(const QByteArray& text);
// An SRT file with one cue a second, the k-th text from k seconds on.
QByteArray subtitleCues(const QList<QByteArray>& texts);
// 0, 4 bytes, the sensor record at 5, the GPS record at 25; size bytes long (at least 49 for both).
TrackSample binarySampleB(const SensorSample& s, const GpsSampleExt& g, int size = 49);
// The records at 24 and 44 behind a zero time at 5, declared 49 bytes long.
TrackSample binarySampleA(const SensorSample& s, const GpsSampleExt& g);
// ftyp, mdat holding the samples, moov{mvhd, udta{AMBA}, traks}. traks gets the samples' file
// offsets and sizes; by default a 1920x1080 video trak, then a data trak with one chunk per sample.
using TrakBuilder = std::function<QByteArray(const QList<quint32>& offsets, const QList<quint32>& sizes)>;
QByteArray dataTrackMp4(const QList<TrackSample>& samples, const TrakBuilder& traks = {});
QByteArray mvhdBox(quint32 timeScale = 1000);

// ffmpeg's MOV with a mov_text track rebuilt as the data-track walker expects: ftyp takes in "wide",
// moov holds mvhd, udta{AMBA}, then the traks without edts; the text trak's minf loses its hdlr and its
// stts becomes one entry. Sample offsets do not move.
QByteArray injectDataTrack(const QByteArray& mov);

// A "gps0" record of 311 bytes before scrambling: tag XKZD at 2, status at 37, the latitude and
// longitude digit fields at 39 and 48, the speed text at 62.
QByteArray gps0Record(quint8 status, const QByteArray& latitude8, const QByteArray& longitude9,
                      const QByteArray& speed);
// "gps0", then the two data bytes that stay plain, then the records scrambled with the key.
QByteArray gps0Block(const QByteArray& records, quint8 key = kGps0XorKey);

}  // namespace kcvtest
