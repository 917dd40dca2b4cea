// Writes test cards and fuzz seeds from the fixture kits, for the end-to-end run and the fuzz corpus.
//
//   kcv_cardgen card <model> <folder>   one card of a model into folder (made when missing)
//   kcv_cardgen models                  the model names as the player shows them, one a line
//   kcv_cardgen seeds <folder>          seeds for the binary readers' fuzz targets, in <folder>/<target>/
//
// Models, by the name the player shows (the short name of the tests in brackets): KCV-110HD [avi1] (one
// camera, AVI with trailer and ".dat"), KCV-510HD [avi2] (two cameras, AVI), KCV-2300HD (two cameras,
// AVI; the LED and Display buttons, and an LED message file), KCV-3300HD [303] (MP4 with finf), KCV-7100FHD
// [304] (VIDEO folder, MP4 with a data track), KCV-VGA [102] (DVR_setup.bin, MP4 with udta). Every card holds
// two moments; their recordings are ffmpeg's (made once, cached in the build tree) with the model's telemetry
// put in, and a settings file of the model's factory defaults.

#include "content/LedMessageTable.h"
#include "content/UserImageFile.h"
#include "settings/CreateSetup.h"
#include "settings/StructSetup.h"
#include "support/AviBuilder.h"
#include "support/MediaFixtures.h"
#include "support/TelemetryFixtures.h"
#include "support/TempDir.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTextStream>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

using namespace kcvtest;

namespace {

const char* const kStamps[] = {"20240302_140501", "20240302_140601"};

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A drive with a swerve at its middle: sensor values that draw a curve, positions that move.
QList<SensorSample> driveSensors(int n)
{
    QList<SensorSample> out;
    for (int i = 0; i < n; ++i)
        out << SensorSample{0, int(900 * std::sin(i / 6.0)), int(500 * std::cos(i / 9.0)), -300, i == n / 2};
    return out;
}

QList<GpsSample> driveTrack(int n)
{
    QList<GpsSample> out;
    for (int i = 0; i < n; ++i)
        out << GpsSample{0, 1, 3730000 + 120 * i, 12700000 + 90 * i, quint32(20 + i)};
    return out;
}

QByteArray aviTrailer()
{
    return sensGpsBlocks(records(driveSensors(80), sensorRecord), records(driveTrack(8), gpsRecord));
}

QByteArray udtaTelemetry()
{
    QList<FloatSensorSample> sensors;
    for (int i = 0; i < 80; ++i)
        sensors << FloatSensorSample{float(0.5 * std::sin(i / 6.0)), float(0.3 * std::cos(i / 9.0)), 1.0f, 0};
    return box("GPSI", records(driveTrack(8), gpsRecord)) +
           box("SENS", records(sensors, [](const FloatSensorSample& s) { return floatSensorRecord(s); }));
}

QByteArray finfData(int n)
{
    QList<FinfSensorSample> sensors;
    QList<FinfGpsSample> track;
    for (int i = 0; i < n; ++i) {
        sensors << FinfSensorSample{0.5 * std::sin(i / 6.0), 0.3 * std::cos(i / 9.0), 1.0, 0, 0};
        track << FinfGpsSample{3730.0 + 0.02 * i, 12700.0 + 0.015 * i, 40.0 + i, 'A'};
    }
    return finfTelemetry(records(sensors, finfSensorRecord), records(track, finfGpsRecord));
}

// A MOV of the front picture with one text sample a second, rebuilt as the devices lay out their data
// track.
QByteArray dataTrackRecording()
{
    const QString srtPath = sessionRoot() + "/cardgen-track.srt";
    QList<QByteArray> texts;
    for (int k = 0; k < 8; ++k)
        texts << paddedSampleText(sampleText(k == 4, 100 * k, -35 - k, 1010, 1, "12.5",
                                             QByteArray::number(3730 + k) + ".1000", "12700.5000", 40 + k));
    writeFile(srtPath, subtitleCues(texts));
    const QString mov = ffmpegFixture(
        "cardgen-datatrack.mov",
        {"-f", "lavfi", "-i", "color=c=blue:s=320x240:d=8:r=25,drawbox=x=0:y=0:w=80:h=240:color=red:t=fill",
         "-i", srtPath, "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "5", "-c:s", "mov_text", "-f",
         "mov"});
    return mov.isEmpty() ? QByteArray() : injectDataTrack(readAll(mov));
}

struct Model {
    const char* alias;  // the short name the tests use, or empty
    UINT setupButton;   // the create-settings button of the model
    // Writes the recordings of the moment into the card root; false when a fixture failed.
    std::function<bool(const QString& root, const QString& stamp, int moment)> recordings;
    // The device keeps LED messages (the player shows its LED button): the card has its message file.
    bool ledMessages = false;
};

// The message file as a device leaves it before any message was made: the header and no message.
// The player's LED editor writes the device's default messages into it when it first opens it.
bool writeLedMessages(const QString& root)
{
    auto table = std::make_unique<LedMessageTable>();
    table->Clear();
    table->header[0] = 0;
    table->header[1] = 65;
    table->header[3] = 1;
    return writeFile(root + "/Setup/" + LedMessageTable::FileName, table->FileBytes());
}

bool twoCameraAvi(const QString& root, const QString& stamp, int)
{
    const QByteArray avi = injectAviTrailer(readAll(mediaFixtures().rearAvi), aviTrailer());
    return writeFile(root + "/rec0_" + stamp + ".avi", avi) &&
           writeFile(root + "/rec1_" + stamp + ".avi", avi);
}

const std::map<QString, Model>& models()
{
    static const std::map<QString, Model> table = {
        {"KCV-110HD",
         {"avi1", 150,
          [](const QString& root, const QString& stamp, int moment) {
              const QByteArray avi = readAll(mediaFixtures().rearAvi);
              const QString name = root + "/rec_" + stamp;
              // The first moment carries its telemetry behind the RIFF chunk, the second in ".dat".
              if (moment == 0)
                  return writeFile(name + ".avi", injectAviTrailer(avi, aviTrailer()));
              return writeFile(name + ".avi", avi) && writeFile(name + ".dat", aviTrailer());
          }}},
        {"KCV-510HD", {"avi2", 159, twoCameraAvi}},
        {"KCV-2300HD", {"", 153, twoCameraAvi, true}},
        {"KCV-3300HD",
         {"303", 157,
          [](const QString& root, const QString& stamp, int) {
              const QByteArray mp4 = injectFinf(readAll(mediaFixtures().frontMp4), finfData(80), 80);
              return writeFile(root + "/rec0_" + stamp + ".mp4", mp4) &&
                     writeFile(root + "/rec1_" + stamp + ".mp4", mp4);
          }}},
        {"KCV-7100FHD",
         {"304", 1021,
          [](const QString& root, const QString& stamp, int) {
              const QByteArray mp4 = dataTrackRecording();
              return !mp4.isEmpty() && writeFile(root + "/VIDEO/rec0_" + stamp + ".MP4", mp4) &&
                     writeFile(root + "/VIDEO/rec1_" + stamp + ".MP4", mp4);
          }}},
        {"KCV-VGA",
         {"102", 163,
          [](const QString& root, const QString& stamp, int) {
              const QByteArray mp4 = injectUdta(readAll(mediaFixtures().frontMp4), udtaTelemetry());
              return writeFile(root + "/rec0_" + stamp + ".mp4", mp4) &&
                     writeFile(root + "/rec1_" + stamp + ".mp4", mp4);
          }}},
    };
    return table;
}

// A model by its shown name, in any case, or by its short name.
std::map<QString, Model>::const_iterator findModel(const QString& name)
{
    for (auto it = models().begin(); it != models().end(); ++it)
        if (it->first.compare(name, Qt::CaseInsensitive) == 0 || name == QLatin1String(it->second.alias))
            return it;
    return models().end();
}

int writeCard(const QString& name, const QString& root)
{
    const auto it = name.isEmpty() ? models().end() : findModel(name);
    if (it == models().end()) {
        std::fprintf(stderr, "kcv_cardgen: no model %s\n", qPrintable(name));
        return 2;
    }
    if (!mediaFixtures().ok) {
        std::fprintf(stderr, "kcv_cardgen: ffmpeg could not make the recordings\n");
        return 1;
    }
    QDir().mkpath(root);
    const SetupFileResult setup = CreateSetupFile(root, it->second.setupButton);
    if (!setup.ok) {
        std::fprintf(stderr, "kcv_cardgen: settings file: %s\n", qPrintable(setup.errorText));
        return 1;
    }
    for (int m = 0; m < 2; ++m)
        if (!it->second.recordings(root, kStamps[m], m)) {
            std::fprintf(stderr, "kcv_cardgen: could not write the recordings of %s\n", qPrintable(name));
            return 1;
        }
    if (it->second.ledMessages && !writeLedMessages(root)) {
        std::fprintf(stderr, "kcv_cardgen: could not write the LED messages of %s\n", qPrintable(name));
        return 1;
    }
    return 0;
}

// The seeds of one target: name and bytes.
using Seeds = QList<QPair<QString, QByteArray>>;

std::map<QString, Seeds> fuzzSeeds()
{
    const MediaFixtures& media = mediaFixtures();
    const QByteArray rearAvi = media.ok ? readAll(media.rearAvi) : QByteArray();
    const QByteArray frontMp4 = media.ok ? readAll(media.frontMp4) : QByteArray();
    // Real recordings are cut to their headers and telemetry where the reader stops there: small seeds
    // keep the runs fast.
    const QByteArray shortTrailer =
        sensGpsBlocks(records(sensorSeries(6), sensorRecord), records(gpsSeries(3), gpsRecord));
    std::map<QString, Seeds> seeds;
    seeds["sens_gps"] = {
        {"trailer", aviWithTrailer(shortTrailer)},
        {"trailer-ext", aviWithTrailer(sensGpsBlocks(records(sensorSeries(4), sensorRecord),
                                                     records(gpsExtSeries(3), gpsExtRecord)))},
        {"short-length", aviWithTrailer(lengthBlock("SENS", records(sensorSeries(2), sensorRecord), 400))},
    };
    const QByteArray udta =
        box("GPSI", records(gpsSeries(3), gpsRecord)) +
        box("SENS",
            records(floatSensorSeries(4), [](const FloatSensorSample& s) { return floatSensorRecord(s); }));
    seeds["mp4_udta"] = {{"udta", udtaMp4(udta)}, {"sens-only", udtaMp4(box("SENS", floatSensorRecord({})))}};
    const QByteArray finf = finfTelemetry(records(finfSensorSeries(3), finfSensorRecord),
                                          records(finfGpsSeries(3), finfGpsRecord));
    seeds["mp4_finf"] = {{"finf", finfMp4(finf, 3)},
                         {"finf-tags", finfMp4(finfTelemetry({}, {}, "SENX", "GPSX"), 0)}};
    const SensorSample sensor{5, 10, -20, 30, 0};
    const GpsSampleExt fix{0, 1, 37300000, 127000000, 40, 0};
    const QList<TrackSample> text = {
        textSample(sampleText(0, 10, -35, 1010, 1, "12.5", "3730.0000", "12700.0000", 40).trimmed())};
    seeds["data_track"] = {
        {"text", dataTrackMp4(text)},
        {"binary-b", dataTrackMp4({binarySampleB(sensor, fix), binarySampleB(sensor, fix, 60)})},
        {"binary-a", dataTrackMp4({binarySampleA(sensor, fix)})},
    };
    seeds["gps0"] = {{"records", gps0Block(gps0Record('A', "37300000", "127000000", "40") +
                                           gps0Record('V', "00000000", "000000000", "0"))}};
    const QByteArray trigger = QByteArray(600, 'v') + "setup" + QByteArray(8, '\0') + char(1);
    seeds["parking_trigger"] = {
        {"setup-trailer", trigger}, {"marker", QByteArray(100, 'v') + "^PM^"}, {"udta", udtaMp4(udta)}};
    AviBuilder mjpeg;
    mjpeg.video("MJPG").audio();
    for (int i = 0; i < 3; ++i) {
        QByteArray frame(64, char('a' + i));
        frame[0] = char(0xFF);
        frame[1] = char(0xD8);
        mjpeg.chunk("00dc", frame).chunk("01wb", QByteArray(32, char(i)));
    }
    const QByteArray builtAvi = mjpeg.build();
    seeds["frame_size"] = {{"avi", builtAvi}, {"datatrack", dataTrackMp4(text)}};
    // A recording whose RIFF size the camera never wrote, with its telemetry behind the RIFF chunk,
    // and one cut inside an index flagged as some muxers flag it.
    QByteArray trailerAvi = injectAviTrailer(builtAvi, aviTrailer());
    trailerAvi.replace(4, 4, QByteArray(4, '\0'));
    const QByteArray flaggedAvi = AviBuilder(mjpeg).indexFlags(0x02).build();
    QByteArray indexCut = flaggedAvi.left(flaggedAvi.lastIndexOf("idx1") + 8 + 16 * 3 + 5);
    indexCut.replace(4, 4, QByteArray(4, '\0'));
    // The same telemetry behind a damaged index: the tag garbled (the RIFF size still points at the
    // blocks), the index header zeroed and the RIFF size with it, the index gone.
    const qsizetype idx1 = builtAvi.lastIndexOf("idx1");
    QByteArray garbledTag = injectAviTrailer(builtAvi, aviTrailer());
    garbledTag.replace(idx1, 4, "xdx1");
    QByteArray zeroedHeader = garbledTag;
    zeroedHeader.replace(idx1, 8, QByteArray(8, '\0'));
    zeroedHeader.replace(4, 4, QByteArray(4, '\0'));
    QByteArray noIndexTrailer = AviBuilder(mjpeg).withIndex(false).build() + aviTrailer();
    noIndexTrailer.replace(4, 4, QByteArray(4, '\0'));
    seeds["avi_repair"] = {{"built", builtAvi},
                           {"cut", builtAvi.left(builtAvi.size() * 2 / 3)},
                           {"no-index", AviBuilder(mjpeg).withIndex(false).build()},
                           {"trailer", trailerAvi},
                           {"index-cut", indexCut},
                           {"trailer-tag-garbled", garbledTag},
                           {"trailer-index-zeroed", zeroedHeader},
                           {"trailer-no-index", noIndexTrailer}};
    if (media.ok) {
        seeds["frame_size"] << QPair<QString, QByteArray>{"ffmpeg-avi", rearAvi.left(4096)}
                            << QPair<QString, QByteArray>{"ffmpeg-mp4", frontMp4};
        seeds["avi_repair"] << QPair<QString, QByteArray>{"ffmpeg-cut", rearAvi.left(24000)};
    }

    // The settings reader takes the model from the first byte, as an index into its list of codes.
    static constexpr std::array codes{101, 102, 201, 202, 203, 204, 205, 206,
                                      207, 301, 302, 303, 304, 305, 306};
    const CStructSetup store;
    for (UINT button :
         {158u, 163u, 150u, 151u, 152u, 154u, 155u, 156u, 149u, 159u, 153u, 157u, 1021u, 1191u, 1190u}) {
        const CreateSetupButton* b = FindCreateSetupButton(button);
        const int index = int(std::find(codes.begin(), codes.end(), b->modelCode) - codes.begin());
        seeds["setup_file"] << QPair<QString, QByteArray>{QString::number(b->modelCode),
                                                          char(index) + CreateSetupBytes(store, button)};
    }

    // led: the glyph's bytes, an escape that ends them, the message file, and the glyph index last.
    auto table = std::make_unique<LedMessageTable>();
    table->Clear();
    table->header[0] = 2;
    table->header[1] = 65;
    table->header[3] = 1;
    table->SetCount(1);
    seeds["led"] = {{"one-message", QByteArray(3, char(0x1f)) + "\\;" + table->FileBytes() + char(1)},
                    {"empty-file", QByteArray(1, char(0x1f)) + "\\;" + char(0)}};

    // user_images: the flag bytes, an escape that ends them, then the image file.
    {
        TempDir dir;
        auto images = std::make_unique<UserImageSlots>();
        const QString path = dir.file("userimage.bin");
        if (WriteUserImages(*images, 1, path))
            seeds["user_images"] = {
                {"one-picture", QByteArray("\1\0\0\1", 4) + "\\;" + readAll(path)},
                {"header-only", QByteArray("\1\1\1\1", 4) + "\\;" + readAll(path).left(UserImageHeaderSize)}};
    }
    return seeds;
}

int writeSeeds(const QString& folder)
{
    int written = 0;
    for (const auto& [target, list] : fuzzSeeds()) {
        for (const auto& [name, bytes] : list) {
            if (!writeFile(folder + "/" + target + "/" + name, bytes)) {
                std::fprintf(stderr, "kcv_cardgen: could not write %s/%s\n", qPrintable(target),
                             qPrintable(name));
                return 1;
            }
            ++written;
        }
    }
    std::printf("kcv_cardgen: %d seeds in %s\n", written, qPrintable(folder));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // The settings writer notes the model type in the program's settings: keep that out of the user's.
    qputenv("XDG_CONFIG_HOME", (sessionRoot() + "/config").toLocal8Bit());
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    int rc = 2;
    if (args.size() == 3 && args[0] == "card") {
        rc = writeCard(args[1], args[2]);
    } else if (args.size() == 1 && args[0] == "models") {
        for (const auto& entry : models())
            std::printf("%s\n", qPrintable(entry.first));
        rc = 0;
    } else if (args.size() == 2 && args[0] == "seeds") {
        rc = writeSeeds(args[1]);
    } else {
        std::fprintf(stderr, "usage: kcv_cardgen card <model> <folder> | models | seeds <folder>\n");
    }
    removeSessionRoot();
    return rc;
}
