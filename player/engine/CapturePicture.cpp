#include "player/engine/CapturePicture.h"

#include "platform/AtomicFile.h"
#include "player/engine/MediaEngine.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>

namespace {

// A cold engine (plugins and decoders still loading on a busy machine) has no picture to give for a
// while after playback starts: it then writes nothing. Within the wait it is asked again, each request
// under a name of its own so that a late picture of an earlier request still counts.
constexpr int kWaitMs = 5000;
constexpr int kAskAgainMs = 500;
constexpr int kStepMs = 50;
// Room the engine's picture needs in the scratch folder: a lossless picture of the largest frame.
constexpr unsigned long long kPictureRoom = 32ull << 20;

// A scratch folder without room makes the engine fail in a way that looks like its own fault.
bool hasRoomForPicture(const QString& folder)
{
    struct statvfs fs {};
    return ::statvfs(QFile::encodeName(folder).constData(), &fs) != 0 ||
           (unsigned long long)fs.f_bavail * fs.f_frsize >= kPictureRoom;
}

}  // namespace

bool isWholePicture(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 8)
        return false;
    const QByteArray head = file.read(8);
    if (head.startsWith("\x89PNG")) {
        // The last chunk: its length (0), "IEND" and its fixed checksum.
        file.seek(file.size() - 12);
        if (file.read(12) != QByteArray("\0\0\0\0IEND\xAE\x42\x60\x82", 12))
            return false;
    } else if (head.startsWith("\xFF\xD8")) {
        file.seek(file.size() - 2);
        if (file.read(2) != QByteArray("\xFF\xD9", 2))
            return false;
    }
    file.close();
    QImageReader reader(path);
    QImage image;
    return reader.read(&image) && !image.isNull();
}

CaptureResult capturePicture(IMediaEngine& engine, int channel, const QString& source, const QString& target,
                             const std::function<void(int)>& sleepMs)
{
    CaptureRequest request;
    request.channel = channel;
    request.source = source;
    request.targetAt = [target](qint64) { return target; };
    request.sleepMs = sleepMs;
    return capturePicture(engine, request);
}

CaptureResult capturePicture(IMediaEngine& engine, const CaptureRequest& request, QString* saved)
{
    const int channel = request.channel;
    const QFileInfo recording(request.source);
    if (!recording.isFile() || recording.size() == 0)
        return CaptureResult::SourceMissing;
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/kcv-capture-XXXXXX"));
    if (!scratch.isValid() || !hasRoomForPicture(scratch.path()))
        return CaptureResult::ScratchFull;
    const auto sameRecording = [&request] { return !request.sameRecording || request.sameRecording(); };
    // Each request's picture file and the play time it was made at.
    struct Asked {
        QString path;
        qint64 ms;
    };
    QList<Asked> asked;
    const Asked* shot = nullptr;
    for (int waited = 0;; waited += kStepMs) {
        // A picture that comes after the players moved on may show the next recording: none is kept.
        if (!sameRecording())
            return CaptureResult::RecordingChanged;
        if (waited % kAskAgainMs == 0) {
            const QString next = scratch.filePath(QStringLiteral("picture-%1.png").arg(waited / kAskAgainMs));
            qint64 ms = 0;
            engine.GetTime(ms);
            if (engine.TakeSnapshot(next, channel))
                asked.append({next, std::max<qint64>(ms, 0)});
        }
        const auto whole =
            std::find_if(asked.cbegin(), asked.cend(), [](const Asked& a) { return isWholePicture(a.path); });
        if (whole != asked.cend()) {
            shot = &*whole;
            break;
        }
        // Without a way to wait the picture is checked once; a channel closed meanwhile gives none.
        if (waited >= kWaitMs || !request.sleepMs || !engine.HasChannel(channel))
            return CaptureResult::NotTaken;
        request.sleepMs(kStepMs);
    }
    const QString target = request.targetAt(shot->ms);
    const AtomicFileResult written = copyFileAtomically(shot->path, target);
    if (written) {
        if (saved)
            *saved = target;
        return CaptureResult::Saved;
    }
    return written.error == ENOSPC || written.error == EDQUOT || written.error == EFBIG
               ? CaptureResult::DiskFull
               : CaptureResult::FolderNotWritable;
}
