// Damage that a camera's card leaves in a recording, each repaired and judged by what ffmpeg decodes
// from the output against the intact recording: no frame that decodes wrong where the file tells the
// loss, no fewer good frames than waiting for the next key frame behind the damage keeps, and every
// sound chunk outside the damage kept.

#include "RepairHarness.h"
#include "RepairOracle.h"
#include "common/AviChunks.h"
#include "support/AviBuilder.h"
#include "support/AviCheck.h"
#include "support/TelemetryFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <random>
#include <thread>

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QSet>

using kcvtest::AviBuilder;
using kcvtest::readLe32;
using kcvtest::writeLe32;

namespace {

const QStringList kPicture = {"-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=20"};
// Mono PCM in chunks of 2,048 bytes each, as a camera writes its sound.
const QStringList kSound = {"-f",  "lavfi", "-i", "sine=sample_rate=8000:samples_per_frame=1024:d=20",
                            "-ac", "1"};
const QStringList kPcm = {"-c:a", "pcm_s16le"};
const QStringList kOneGroupH264 = {"-c:v", "libx264", "-preset", "ultrafast", "-bf", "0", "-g", "250"};
const QStringList kOneGroupMpeg4 = {"-c:v", "mpeg4", "-vtag", "XVID", "-bf", "0", "-g", "250"};

// 500 frames in two groups of pictures, with sound in chunks of one size.
QString longH264()
{
    return kcvtest::ffmpegFixture("h264-g250-pcm2048-20s.avi", kPicture + kSound + kOneGroupH264 + kPcm);
}

QString longMpeg4()
{
    return kcvtest::ffmpegFixture("mpeg4-g250-pcm2048-20s.avi", kPicture + kSound + kOneGroupMpeg4 + kPcm);
}

// 300 frames, one group of pictures but for its last 50 frames.
QString shortH264Pcm()
{
    return kcvtest::ffmpegFixture("h264-g250-pcm-12s.avi",
                                  QStringList{"-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=12", "-f",
                                              "lavfi", "-i", "sine=sample_rate=8000:d=12", "-ac", "1"} +
                                      kOneGroupH264 + kPcm);
}

QString shortMpeg4Mp3()
{
    return kcvtest::ffmpegFixture("mpeg4-g250-mp3-12s.avi",
                                  QStringList{"-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=12", "-f",
                                              "lavfi", "-i", "sine=sample_rate=8000:d=12", "-ac", "1"} +
                                      kOneGroupMpeg4 + QStringList{"-c:a", "libmp3lame", "-b:a", "32k"});
}

QList<kcvtest::AviChunkAt> videoChunks(const QByteArray& file)
{
    QList<kcvtest::AviChunkAt> out;
    for (const auto& c : kcvtest::listMoviElements(file))
        if (c.id == "00dc" || c.id == "00db")
            out.append(c);
    return out;
}

qsizetype emptyChunks(const QList<kcvtest::AviChunkAt>& chunks)
{
    return std::count_if(chunks.begin(), chunks.end(), [](const auto& c) { return c.size == 0; });
}

// The first element of movi at or behind that fraction of its length.
qsizetype elementAt(const QList<kcvtest::AviChunkAt>& elements, double fraction)
{
    const qint64 from = elements.first().pos;
    const qint64 at = from + qint64(double(elements.last().pos - from) * fraction);
    qsizetype i = 0;
    while (i + 1 < elements.size() && elements[i].pos < at)
        ++i;
    return i;
}

QByteArray cut(QByteArray bytes, qint64 from, qint64 length)
{
    bytes.remove(from, length);
    return bytes;
}

QByteArray garbleIndexTag(QByteArray bytes)
{
    bytes.replace(bytes.lastIndexOf("idx1"), 4, "xdx1");
    return bytes;
}

QByteArray zeroIndexHeader(QByteArray bytes)
{
    bytes.replace(bytes.lastIndexOf("idx1"), 8, QByteArray(8, '\0'));
    return bytes;
}

// The idx1 chunk taken out, the RIFF size told.
QByteArray removeIndex(QByteArray bytes)
{
    const qint64 at = bytes.lastIndexOf("idx1");
    const qint64 size = 8 + readLe32(bytes, at + 4);
    bytes.remove(at, size);
    writeLe32(bytes, 4, quint32(readLe32(bytes, 4) - size));
    return bytes;
}

struct Row {
    QString name;
    QString intact;
    QByteArray damaged;
    // Where in the intact recording the bytes were taken, changed or inserted.
    QList<Damage> damage;
    // The file says which chunks the damage took (its own index, whole or with a damaged header).
    bool indexTells = true;
    // Every frame of the intact recording is kept: the damage can have taken none.
    bool allFrames = false;
    // The frames that may decode wrong, -1 for any: where the file tells the loss, none.
    int wrongAllowed = 0;
    // Telemetry that follows the new RIFF chunk byte for byte.
    QByteArray trailer;
};

struct Verdict {
    BOOL result = FALSE;
    FrameCount frames;
    int waitingKeeps = 0;
    SoundKept sound;
    qint64 videoChunks = 0;
    qint64 emptyVideoChunks = 0;  // of size 0
    bool trailerKept = true;
};

// Repairs every row (on every processor) and checks each by its output.
void judge(const QString& group, const QList<Row>& rows)
{
    QHash<QString, QStringList> intactFrames;
    QHash<QString, QByteArray> intactBytes;
    for (const Row& row : rows) {
        if (intactFrames.contains(row.intact))
            continue;
        intactBytes.insert(row.intact, kcvtest::readAll(row.intact));
        intactFrames.insert(row.intact, frameHashes(row.intact));
        const QList<kcvtest::AviChunkAt> video = videoChunks(intactBytes.value(row.intact));
        ASSERT_EQ(intactFrames.value(row.intact).size(), video.size() - emptyChunks(video))
            << row.intact.toStdString();
    }
    QList<Verdict> verdicts(rows.size());
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        for (qsizetype i; (i = next++) < rows.size();) {
            const Row& row = rows[i];
            const QByteArray intact = intactBytes.value(row.intact);
            keepRepairInput(group, group + "-" + row.name, row.damaged, row.intact);
            kcvtest::TempDir dir;
            const QString dst = dir.file("repaired.avi");
            const RepairOutcome r = runRepair(dir.write("damaged.avi", row.damaged), dst);
            Verdict& v = verdicts[i];
            v.result = r.result;
            v.frames = judgeFrames(intactFrames.value(row.intact), dst);
            v.waitingKeeps = framesWaitingKeeps(intact, row.damage, row.indexTells);
            v.sound = soundOutsideKept(intact, row.damage, r.output);
            for (const auto& e : r.report.index) {
                if (e.idBytes() != "00dc" && e.idBytes() != "00db")
                    continue;
                ++v.videoChunks;
                v.emptyVideoChunks += e.size == 0;
            }
            if (!row.trailer.isEmpty() && r.result) {
                const qint64 riffEnd = qint64(readLe32(r.output, 4)) + 8;
                v.trailerKept = r.output.mid(riffEnd, row.trailer.size()) == row.trailer;
            }
        }
    };
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < std::max(2u, std::thread::hardware_concurrency()); ++t)
        workers.emplace_back(work);
    for (std::thread& t : workers)
        t.join();

    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const Verdict& v = verdicts[i];
        const qsizetype frames = intactFrames.value(row.intact).size();
        const QList<kcvtest::AviChunkAt> video = videoChunks(intactBytes.value(row.intact));
        SCOPED_TRACE(row.name.toStdString());
        std::cout << "[ judged   ] " << group.toStdString() << ": " << row.name.toStdString() << ": repair "
                  << (v.result ? "succeeds" : "fails") << "; " << v.frames.good << " good of " << frames
                  << " (waiting for the key frame keeps " << v.waitingKeeps << "), " << v.frames.wrong
                  << " wrong; sound " << v.sound.kept << " of " << v.sound.outside << " outside the damage; "
                  << v.videoChunks << " video chunks, " << v.emptyVideoChunks << " of size 0\n";
        EXPECT_TRUE(v.result);
        // No chunk of size 0 becomes a frame: the output declares no more frames than the recording.
        EXPECT_LE(v.videoChunks, video.size());
        EXPECT_LE(v.emptyVideoChunks, emptyChunks(video));
        EXPECT_TRUE(v.trailerKept);
        if (row.wrongAllowed >= 0) {
            EXPECT_LE(v.frames.wrong, row.wrongAllowed) << "frames that decode wrong";
        }
        EXPECT_GE(v.frames.good, row.allFrames ? int(frames) : v.waitingKeeps) << "good frames";
        EXPECT_EQ(v.sound.kept, v.sound.outside) << "sound chunks outside the damage";
    }
}

}  // namespace

// Long groups of pictures with sound chunks all of 2,048 bytes, the index intact: a cut from inside a
// frame into a sound chunk keeps no frame between the lost one and the next key frame, and loses none
// before it. A sound chunk of one size behind the cut is no evidence of where the cut ended.
TEST(AviRepairOracleFaults, CutAcrossAFrameAndASoundChunkKeepsNothingBehindTheLostFrame)
{
    QList<Row> rows;
    for (const auto& [codec, intact] : {std::pair{"h264", longH264()}, std::pair{"mpeg4", longMpeg4()}}) {
        ASSERT_FALSE(intact.isEmpty());
        const QByteArray bytes = kcvtest::readAll(intact);
        const QList<kcvtest::AviChunkAt> elements = kcvtest::listMoviElements(bytes);
        for (const double where : {0.23, 0.6}) {
            // 3,000 bytes from the middle of the video frame in front of a sound chunk: the rest of that
            // frame, the sound chunk and the first bytes of the frames behind it.
            qsizetype s = elementAt(elements, where);
            while (s < elements.size() &&
                   !(elements[s].id == "01wb" && elements[s].size == 2048 && elements[s - 1].id == "00dc"))
                ++s;
            ASSERT_LT(s, elements.size());
            const qint64 from = elements[s - 1].pos + 8 + elements[s - 1].size / 2;
            const QByteArray damaged = cut(bytes, from, 3000);
            const QString at = QString("%1, 3000 bytes cut at %2 of movi").arg(codec).arg(where);
            rows.append({at + ", idx1 intact", intact, damaged, {{from, from + 3000}}});
            rows.append({at + ", idx1 tag garbled", intact, garbleIndexTag(damaged), {{from, from + 3000}}});
        }
    }
    judge("cut-across", rows);
}

// 3,000 bytes cut from inside a sound chunk on, across the frames behind it: the headers behind the
// cut land inside that chunk's data. The chunk is no sound, and the sound chunks behind the cut are
// kept, whatever state the index is in.
TEST(AviRepairOracleFaults, ACutFromInsideASoundChunkKeepsTheSoundBehindIt)
{
    QList<Row> rows;
    for (const auto& [codec, intact] : {std::pair{"h264", longH264()}, std::pair{"mpeg4", longMpeg4()}}) {
        ASSERT_FALSE(intact.isEmpty());
        const QByteArray bytes = kcvtest::readAll(intact);
        const QList<kcvtest::AviChunkAt> elements = kcvtest::listMoviElements(bytes);
        for (const double where : {0.3, 0.65}) {
            qsizetype s = elementAt(elements, where);
            while (s < elements.size() && elements[s].id != "01wb")
                ++s;
            ASSERT_LT(s, elements.size());
            const qint64 from = elements[s].pos + 8 + 100;
            const QByteArray damaged = cut(bytes, from, 3000);
            const QString at =
                QString("%1, 3000 bytes cut from inside a sound chunk at %2 of movi").arg(codec).arg(where);
            rows.append({at + ", idx1 intact", intact, damaged, {{from, from + 3000}}});
            rows.append({at + ", idx1 tag garbled", intact, garbleIndexTag(damaged), {{from, from + 3000}}});
            rows.append(
                {at + ", idx1 header zeroed", intact, zeroIndexHeader(damaged), {{from, from + 3000}}});
            rows.append({at + ", idx1 removed", intact, removeIndex(damaged), {{from, from + 3000}}, false});
        }
    }
    judge("sound-cut-across", rows);
}

// A card records into files that already exist: behind a recording's telemetry the file still holds
// an older, longer recording, with its idx1. Neither that index nor an "idx1" inside the GPS records
// is the recording's own: its own index, in place with its header damaged, tells what a cut took.
TEST(AviRepairOracleFaults, AnIndexBehindTheTelemetryIsNotTheRecordings)
{
    const QString intact = longH264();
    const QString older = kcvtest::ffmpegFixture(
        "h264-g250-pcm2048-30s-older.avi",
        QStringList{"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=30", "-f", "lavfi", "-i",
                    "sine=frequency=300:sample_rate=8000:samples_per_frame=1024:d=30", "-ac", "1"} +
            kOneGroupH264 + kPcm);
    ASSERT_FALSE(intact.isEmpty());
    ASSERT_FALSE(older.isEmpty());
    const QByteArray bytes = kcvtest::readAll(intact);
    const QByteArray olderBytes = kcvtest::readAll(older);
    const QList<kcvtest::AviChunkAt> elements = kcvtest::listMoviElements(bytes);
    const QByteArray sensors = kcvtest::records(kcvtest::sensorSeries(200), kcvtest::sensorRecord);
    const QByteArray gps = kcvtest::records(kcvtest::gpsSeries(40), kcvtest::gpsRecord);
    const QByteArray trailer = kcvtest::sensGpsBlocks(sensors, gps);
    ASSERT_GT(olderBytes.size(), bytes.size() + trailer.size() + 100000);
    const QByteArray onCard = bytes + trailer + olderBytes.mid(bytes.size() + trailer.size());
    ASSERT_EQ(onCard.lastIndexOf("idx1"), olderBytes.lastIndexOf("idx1"));

    // Two entries that name the first chunks of movi where they lie, inside the GPS records.
    const qint64 ownIndex = bytes.lastIndexOf("idx1");
    const QByteArray fakeIndex =
        "idx1" + AviBuilder::le32(40) + bytes.mid(ownIndex + 8, 32) + QByteArray(8, '\x01');
    QByteArray fakeGps = gps;
    fakeGps.replace(100, fakeIndex.size(), fakeIndex);
    const QByteArray fakeTrailer = kcvtest::sensGpsBlocks(sensors, fakeGps);

    QList<Row> rows;
    for (const double where : {0.23, 0.47, 0.71}) {
        const qint64 from = elements[elementAt(elements, where)].pos + 8 + 100;
        const QList<Damage> damage = {{from, from + 3000}};
        const QString at = QString("3000 bytes cut at %1 of movi").arg(where);
        rows.append({"older recording behind the telemetry, own idx1 tag garbled, " + at, intact,
                     cut(garbleIndexTag(bytes) + onCard.mid(bytes.size()), from, 3000), damage});
        rows.append({"older recording behind the telemetry, own idx1 header zeroed, " + at, intact,
                     cut(zeroIndexHeader(bytes) + onCard.mid(bytes.size()), from, 3000), damage});
        rows.append({"zeros behind the telemetry, own idx1 tag garbled, " + at, intact,
                     cut(garbleIndexTag(bytes) + trailer + QByteArray(200000, '\0'), from, 3000), damage});
        rows.append({"an idx1 of two entries in the GPS records, own idx1 tag garbled, " + at, intact,
                     cut(garbleIndexTag(bytes) + fakeTrailer, from, 3000), damage});
    }
    for (Row& row : rows)
        row.trailer = row.name.startsWith("an idx1") ? fakeTrailer : trailer;
    judge("older-index", rows);
}

// The sound stream's list type garbled: every stream the header holds is still declared, so all sound
// and all video are kept, with the index and without it.
TEST(AviRepairOracleFaults, AGarbledStreamListTypeLosesNoStream)
{
    QList<Row> rows;
    for (const auto& [codec, intact] :
         {std::pair{"h264, pcm", shortH264Pcm()}, std::pair{"mpeg4, mp3", shortMpeg4Mp3()}}) {
        ASSERT_FALSE(intact.isEmpty());
        QByteArray garbled = kcvtest::readAll(intact);
        const qint64 soundList = garbled.indexOf("strl", garbled.indexOf("strl") + 4);
        ASSERT_GT(soundList, 0);
        ASSERT_LT(soundList, garbled.indexOf("movi"));
        garbled.replace(soundList, 4, "s\x8frl");
        rows.append({QString("%1, the sound list's type garbled, idx1 intact").arg(codec), intact, garbled});
        rows.append({QString("%1, the sound list's type garbled, idx1 removed").arg(codec),
                     intact,
                     removeIndex(garbled),
                     {},
                     false});
    }
    for (Row& row : rows)
        row.allFrames = true;
    judge("stream-list", rows);
}

// A few bytes cut inside a sound chunk, no index: the stretch is one refused chunk of a known sound
// stream and lost no video, so a long group of pictures keeps every frame.
TEST(AviRepairOracleFaults, BytesCutInsideASoundChunkCostNoFrame)
{
    QList<Row> rows;
    for (const auto& [codec, intact] :
         {std::pair{"mpeg4, pcm", longMpeg4()}, std::pair{"mpeg4, mp3", shortMpeg4Mp3()},
          std::pair{"h264, pcm", longH264()}}) {
        ASSERT_FALSE(intact.isEmpty());
        const QByteArray bytes = kcvtest::readAll(intact);
        const QList<kcvtest::AviChunkAt> elements = kcvtest::listMoviElements(bytes);
        for (const double where : {0.3, 0.55}) {
            qsizetype s = elementAt(elements, where);
            while (s < elements.size() && !(elements[s].id == "01wb" && elements[s].size >= 64))
                ++s;
            ASSERT_LT(s, elements.size());
            const qint64 from = elements[s].pos + 8 + elements[s].size / 2;
            rows.append({QString("%1, 8 bytes cut inside a sound chunk at %2 of movi, idx1 removed")
                             .arg(codec)
                             .arg(where),
                         intact,
                         removeIndex(cut(bytes, from, 8)),
                         {{from, from + 8}},
                         false,
                         true});
        }
    }
    judge("sound-cut", rows);
}

// Bytes inserted inside a frame and bytes inserted right behind it leave the same headers at the same
// places. Inside a key frame or a frame that depends on one, the frame is lost for every frame that
// depends on it, and its group waits for the next key frame; behind it, nothing is lost.
TEST(AviRepairOracleFaults, BytesInsertedInsideAFrameKeepNothingThatDecodesWrong)
{
    QList<Row> rows;
    std::mt19937 random(100);
    for (const auto& [codec, intact] : {std::pair{"h264", longH264()}, std::pair{"mpeg4", longMpeg4()}}) {
        ASSERT_FALSE(intact.isEmpty());
        const QByteArray bytes = kcvtest::readAll(intact);
        const QList<kcvtest::AviChunkAt> video = videoChunks(bytes);
        QList<quint32> flags = kcvtest::checkAvi(bytes).flags("00dc");
        ASSERT_EQ(flags.size(), video.size());
        qsizetype key = video.size() / 3;
        while (key < video.size() && !(flags[key] & 0x10))
            ++key;
        ASSERT_LT(key + 10, video.size());
        const auto insert = [&](const QString& name, qint64 at, int length, bool allFrames,
                                bool withoutIndex = true) {
            QByteArray garbage;
            for (int i = 0; i < length; ++i)
                garbage += char(random());
            QByteArray inserted = bytes;
            inserted.insert(at, garbage);
            rows.append({name + ", idx1 intact", intact, inserted, {{at, at}}, true, allFrames});
            if (withoutIndex)
                rows.append(
                    {name + ", idx1 removed", intact, removeIndex(inserted), {{at, at}}, false, allFrames});
        };
        for (const int length : {5, 16, 700})
            insert(QString("%1, %2 bytes inserted inside key frame %3").arg(codec).arg(length).arg(key),
                   video[key].pos + 8 + video[key].size / 3, length, false);
        const kcvtest::AviChunkAt& later = video[key + 10];
        insert(QString("%1, 16 bytes inserted inside frame %2").arg(codec).arg(key + 10),
               later.pos + 8 + later.size / 2, 16, false);
        // Without an index, a stretch longer than a chunk header may have held a frame.
        for (const qsizetype behind : {key, key + 10})
            for (const int length : {7, 700})
                insert(
                    QString("%1, %2 bytes inserted right behind frame %3").arg(codec).arg(length).arg(behind),
                    avi::paddedEnd(video[behind].pos, video[behind].size), length, true, length <= 8);
    }
    judge("frame-insert", rows);
}

// Small H.264 frames, a still scene after motion as a parked camera records, 15 frames zeroed and no
// index: a later frame whose number happens to follow the last one kept is no evidence that nothing
// was lost.
TEST(AviRepairOracleFaults, AFrameNumberThatFollowsByChanceKeepsNothingWrong)
{
    // Four seconds of motion, then eight of the last picture: frames of 20 bytes behind frames of 200.
    const QString intact = kcvtest::ffmpegFixture(
        "h264-still-after-motion-12s.avi",
        {"-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=4,tpad=stop_mode=clone:stop_duration=8", "-an",
         "-c:v", "libx264", "-bf", "0", "-g", "250"});
    ASSERT_FALSE(intact.isEmpty());
    const QByteArray bytes = kcvtest::readAll(intact);
    const QList<kcvtest::AviChunkAt> video = videoChunks(bytes);
    ASSERT_EQ(video.size(), 300);
    QList<Row> rows;
    for (const int first : {100, 101, 150}) {
        const qint64 from = video[first].pos;
        const qint64 to = video[first + 15].pos;
        QByteArray zeroed = bytes;
        zeroed.replace(from, to - from, QByteArray(to - from, '\0'));
        rows.append(
            {QString("h264 still scene, frames %1 to %2 zeroed, idx1 removed").arg(first).arg(first + 14),
             intact,
             removeIndex(zeroed),
             {{from, to}},
             false});
    }
    judge("frame-number", rows);
}

// Zero-size chunks between damaged headers, as garbage can read: none is kept as a frame, and the
// output declares no more frames than the recording has.
TEST(AviRepairOracleFaults, ZeroSizeChunksBetweenDamagedHeadersAreNoFrames)
{
    QList<Row> rows;
    for (const auto& [codec, intact] : {std::pair{"h264", longH264()}, std::pair{"mpeg4", longMpeg4()}}) {
        ASSERT_FALSE(intact.isEmpty());
        const QByteArray bytes = kcvtest::readAll(intact);
        const QList<kcvtest::AviChunkAt> elements = kcvtest::listMoviElements(bytes);
        QByteArray pairs;
        for (int i = 0; i < 4096; ++i)
            pairs += "00dc" + AviBuilder::le32(0) + "01wb" + AviBuilder::le32(0);
        const QByteArray stretch = "00dc\xff\xff\xff\x7f" + pairs + "01wb\xff\xff\xff\x7f";
        const qint64 at = elements[elementAt(elements, 0.4)].pos;
        QByteArray inserted = bytes;
        inserted.insert(at, stretch);
        const QString name = QString("%1, 64 KiB of zero-size chunks between damaged headers").arg(codec);
        // Inserted between two chunks, the stretch took nothing: every frame is kept (as the code
        // before kept them without an index).
        rows.append({name + ", idx1 intact", intact, inserted, {{at, at}}, true, true});
        rows.append({name + ", idx1 removed", intact, removeIndex(inserted), {{at, at}}, false, true});
        // The same over the recording's own chunks, as a stretch overwritten.
        QByteArray overwritten = bytes;
        overwritten.replace(at, stretch.size(), stretch);
        rows.append(
            {QString("%1, 64 KiB overwritten by zero-size chunks between damaged headers, idx1 intact")
                 .arg(codec),
             intact,
             overwritten,
             {{at, at + stretch.size()}}});
    }
    judge("zero-size", rows);
}

// Cuts of 2,000 to 10,000 bytes at places a seeded generator picks, and of 4 or 8 KiB at 4 KiB-aligned
// offsets as a run of lost sectors leaves them, with the recording's index intact, with its tag garbled
// and removed: no frame that decodes wrong where the file tells the loss, no fewer good frames than
// waiting for the key frame keeps, every sound chunk outside the cut kept.
TEST(AviRepairOracleSweep, CutsOfKilobytesKeepNothingWrong)
{
    const QString mjpeg = kcvtest::ffmpegFixture(
        "mjpeg-pcm2048-20s.avi", kPicture + kSound + QStringList{"-c:v", "mjpeg", "-q:v", "5"} + kPcm);
    const std::pair<const char*, QString> fixtures[] = {
        {"h264-one-group", longH264()},
        {"mpeg4-one-group", longMpeg4()},
        {"mjpeg", mjpeg},
    };
    QList<Row> rows;
    std::mt19937 random(20261215);
    const auto pick = [&](qint64 from, qint64 to) { return from + qint64(random() % quint64(to - from)); };
    for (const auto& [name, intact] : fixtures) {
        ASSERT_FALSE(intact.isEmpty());
        const QByteArray bytes = kcvtest::readAll(intact);
        const QList<kcvtest::AviChunkAt> elements = kcvtest::listMoviElements(bytes);
        const qint64 from = elements[elementAt(elements, 0.1)].pos;
        const qint64 to = elements[elementAt(elements, 0.9)].pos;
        QSet<qint64> boundaries;
        for (const auto& c : elements)
            boundaries << c.pos << c.pos + 8 + c.size + (c.size & 1);
        for (const char* index : {"idx1 intact", "idx1 tag garbled", "idx1 removed"}) {
            for (int round = 0; round < 8; ++round) {
                const bool aligned = round >= 4;
                const qint64 at = aligned ? pick(from / 4096 + 1, to / 4096) * 4096 : pick(from, to);
                const qint64 length = aligned ? 4096 << (round % 2) : pick(2000, 10001);
                QByteArray damaged = cut(bytes, at, length);
                if (QByteArray(index) == "idx1 tag garbled")
                    damaged = garbleIndexTag(damaged);
                else if (QByteArray(index) == "idx1 removed")
                    damaged = removeIndex(damaged);
                const bool told = QByteArray(index) != "idx1 removed";
                Row row{QString("%1-%2-%3-bytes-cut-at-%4").arg(name, index).arg(length).arg(at),
                        intact,
                        damaged,
                        {{at, at + length}},
                        told};
                // With no index, whole chunks cut leave a file that tells nothing. A chunk whose data the
                // cut begins in may be whole for all the file tells (the header behind it damaged): it
                // may be kept, a frame that decodes wrong, with what its size now spans.
                const auto inside = std::find_if(elements.begin(), elements.end(), [&](const auto& c) {
                    return c.pos + 8 < at && at < c.pos + 8 + c.size;
                });
                if (!told && boundaries.contains(at) && boundaries.contains(at + length)) {
                    row.wrongAllowed = -1;
                } else if (!told && inside != elements.end()) {
                    row.wrongAllowed = inside->id == "00dc" ? 1 : 0;
                    row.damage.append({at, inside->pos + 8 + inside->size + length});
                }
                rows.append(row);
            }
        }
    }
    judge("cut-sweep", rows);
}
