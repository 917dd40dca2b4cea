/*
 * Judges AVI repairs in tests by decoding files with ffmpeg into per-frame MD5 lists and comparing
 * them as multisets against the intact recording's frames. It also counts, from the intact file's
 * movi elements and a list of damage ranges, how many video frames and sound chunks a repair could
 * still keep. frameHashes feeds framesDecodableAndKept and judgeFrames, while touches and
 * chunkHash serve both framesWaitingKeeps and soundOutsideKept. keepRepairInput saves each repair
 * input to a folder named by the environment, and a static mutex serialises callers from several
 * threads.
 */
#include "RepairOracle.h"

#include "support/AviCheck.h"
#include "support/TempDir.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QProcess>

#include <algorithm>

namespace {

// Returns only standard output. A run still going after 120 s is killed and gives an empty array,
// so callers then see no frames at all.
QByteArray standardOutput(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000)) {
        p.kill();
        // Waits again after the kill so the process is reaped before QProcess is destroyed.
        p.waitForFinished();
        return {};
    }
    return p.readAllStandardOutput();
}

bool isVideo(const QByteArray& id)
{
    // Chunk ids of stream 00, either compressed or uncompressed video.
    return id == "00dc" || id == "00db";
}

// The element [pos, end) meets the damage; an insertion meets the element it went into, not one that
// ends or begins where it went in.
bool touches(const kcvtest::AviChunkAt& c, const Damage& d)
{
    // The header is 8 bytes, and an odd payload gets one pad byte. For example, pos 100 and size 5
    // give end 114.
    const qint64 end = c.pos + 8 + c.size + (c.size & 1);
    return d.from == d.to ? c.pos < d.from && d.from < end : c.pos < d.to && d.from < end;
}

QByteArray chunkHash(const QByteArray& file, const kcvtest::AviChunkAt& c)
{
    // Hashes the payload only, without the id and size header.
    return QCryptographicHash::hash(file.mid(c.pos + 8, c.size), QCryptographicHash::Md5);
}

}  // namespace

QStringList frameHashes(const QString& path)
{
    // Asks for the first video stream in framemd5 form. Lines starting with '#' are headers, and
    // each frame's hash is the last comma-separated field.
    const QByteArray out = standardOutput(
        "ffmpeg", {"-nostdin", "-v", "quiet", "-i", path, "-map", "0:v:0", "-f", "framemd5", "-"});
    QStringList hashes;
    for (const QByteArray& line : out.split('\n'))
        if (!line.isEmpty() && !line.startsWith('#'))
            hashes << QString::fromLatin1(line.mid(line.lastIndexOf(',') + 1).trimmed());
    return hashes;
}

// Returns two counts. Decodable is the number of damaged-file frames whose hash is among the
// intact ones. Held is how many of those also appear in the repaired file, each repaired frame
// matched at most once. With no repaired file, held is 0.
std::pair<int, int> framesDecodableAndKept(const QStringList& intact, const QString& damaged,
                                           const QString& repaired)
{
    QHash<QString, int> kept;
    if (QFile::exists(repaired))
        for (const QString& hash : frameHashes(repaired))
            ++kept[hash];
    int decodable = 0, held = 0;
    for (const QString& hash : frameHashes(damaged)) {
        if (!intact.contains(hash))
            continue;
        ++decodable;
        // A hash absent from the repaired file is inserted at 0 and drops to -1, so it adds
        // nothing and keeps adding nothing.
        held += kept[hash]-- > 0;
    }
    return {decodable, held};
}

// Counts repaired frames that match an unused intact frame as good and all others as wrong. A
// missing repaired file gives zero for both.
FrameCount judgeFrames(const QStringList& intact, const QString& repaired)
{
    QHash<QString, int> left;
    for (const QString& hash : intact)
        ++left[hash];
    FrameCount count;
    if (!QFile::exists(repaired))
        return count;
    // ffmpeg reads on past the RIFF chunks into whatever follows them (the telemetry, an older
    // recording's chunks behind it): only the recording is judged.
    QString judged = repaired;
    const QByteArray bytes = kcvtest::readAll(repaired);
    qint64 end = 0;
    // Steps over back-to-back RIFF chunks of 8 + size bytes each. For example, a RIFF of size 1000
    // gives end 1008, and the walk stops when the next four bytes are not "RIFF".
    while (end + 8 <= bytes.size() && bytes.mid(end, 4) == "RIFF")
        end += 8 + kcvtest::readLe32(bytes, end + 4);
    // Hashes a truncated copy only when bytes follow the last RIFF. The copy is removed once
    // hashed.
    if (end > 0 && end < bytes.size()) {
        judged = repaired + ".riff.avi";
        kcvtest::writeAll(judged, bytes.left(end));
    }
    const QStringList hashes = frameHashes(judged);
    if (judged != repaired)
        QFile::remove(judged);
    for (const QString& hash : hashes) {
        if (left.value(hash) > 0) {
            --left[hash];
            ++count.good;
        } else {
            ++count.wrong;
        }
    }
    return count;
}

// Counts the intact file's video frames that survive the damage. A frame is lost if it meets a
// damage range, and so is every frame after it until the next keyframe (idx1 flag 0x10). Zero-size
// chunks are never counted. Returns -1 when the index's video entries do not pair one to one with
// the movi video chunks.
int framesWaitingKeeps(const QByteArray& intact, const QList<Damage>& damage, bool told)
{
    QList<kcvtest::AviChunkAt> video;
    for (const kcvtest::AviChunkAt& c : kcvtest::listMoviElements(intact))
        if (isVideo(c.id))
            video.append(c);
    QList<bool> key;
    for (const kcvtest::AviIndexEntry& e : kcvtest::checkAvi(intact).index)
        if (isVideo(e.idBytes()))
            key.append(e.flags & 0x10);
    if (key.size() != video.size())
        return -1;
    // A chunk of size 0 is no frame: a writer leaves one where it had no picture.
    QList<bool> lost(video.size(), false);
    for (const Damage& d : damage) {
        qsizetype first = -1, last = -1;
        for (qsizetype i = 0; i < video.size(); ++i) {
            if (!touches(video[i], d))
                continue;
            first = first < 0 ? i : first;
            last = i;
        }
        // When the damage was not announced, loss starts no later than the first frame that does
        // not end before the damage begins, even if no frame touches it.
        if (!told) {
            qsizetype behind = 0;
            while (behind < video.size() && video[behind].pos + 8 + video[behind].size <= d.from)
                ++behind;
            first = first < 0 ? behind : std::min(first, behind);
            last = std::max(last, first);
        }
        if (first < 0)
            continue;
        // Runs on past last through non-key frames. For example, with frames 3..4 damaged, 5 and 6
        // non-key and 7 a key, frames 3..6 are lost.
        for (qsizetype i = first; i < video.size() && (i <= last || !key[i]); ++i)
            lost[i] = true;
    }
    int kept = 0;
    for (qsizetype i = 0; i < video.size(); ++i)
        kept += !lost[i] && video[i].size > 0;
    return kept;
}

// Counts as outside each stream-01 chunk of the intact file, excluding 01ix index chunks, that
// meets no damage range. Kept is how many of those payloads occur in the output, each output chunk
// matched once.
SoundKept soundOutsideKept(const QByteArray& intact, const QList<Damage>& damage, const QByteArray& output)
{
    QHash<QByteArray, int> held;
    for (const kcvtest::AviChunkAt& c : kcvtest::listMoviElements(output))
        if (c.id.startsWith("01") && !c.id.startsWith("01ix"))
            ++held[chunkHash(output, c)];
    SoundKept sound;
    for (const kcvtest::AviChunkAt& c : kcvtest::listMoviElements(intact)) {
        if (!c.id.startsWith("01") || c.id.startsWith("01ix") ||
            std::any_of(damage.begin(), damage.end(), [&](const Damage& d) { return touches(c, d); }))
            continue;
        ++sound.outside;
        sound.kept += held[chunkHash(intact, c)]-- > 0;
    }
    return sound;
}

// Does nothing unless KCV_KEEP_REPAIR_INPUTS names a folder. Each input is written under its name
// with every character other than letters, digits and '-' turned into '_'. For example, "cut 3/b"
// becomes cut_3_b.avi.
void keepRepairInput(const QString& group, const QString& name, const QByteArray& bytes,
                     const QString& intactPath)
{
    const QString folder = qEnvironmentVariable("KCV_KEEP_REPAIR_INPUTS");
    if (folder.isEmpty())
        return;
    QString file = name;
    for (QChar& c : file)
        if (!c.isLetterOrNumber() && c != '-')
            c = '_';
    file += ".avi";
    const QString intact = "intact/" + QFileInfo(intactPath).fileName();
    // The sweeps keep their inputs from several threads.
    static QMutex lock;
    const QMutexLocker locked(&lock);
    QDir().mkpath(folder + "/intact");
    // Each intact file is copied once, and later inputs point at that copy.
    if (!QFileInfo::exists(folder + "/" + intact))
        QFile::copy(intactPath, folder + "/" + intact);
    QFile f(folder + "/" + file);
    // Truncation means a later input of the same name replaces the earlier one.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    QFile list(folder + "/inputs.tsv");
    // Appends one tab-separated row of group, file and intact path per input.
    if (list.open(QIODevice::WriteOnly | QIODevice::Append))
        list.write(QString("%1\t%2\t%3\n").arg(group, file, intact).toUtf8());
}
