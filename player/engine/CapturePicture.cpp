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
    const QFileInfo recording(source);
    if (!recording.isFile() || recording.size() == 0)
        return CaptureResult::SourceMissing;
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/kcv-capture-XXXXXX"));
    if (!scratch.isValid() || !hasRoomForPicture(scratch.path()))
        return CaptureResult::ScratchFull;
    QStringList asked;
    QString shot;
    for (int waited = 0;; waited += kStepMs) {
        if (waited % kAskAgainMs == 0) {
            const QString next = scratch.filePath(QStringLiteral("picture-%1.png").arg(waited / kAskAgainMs));
            if (engine.TakeSnapshot(next, channel))
                asked.append(next);
        }
        const auto whole = std::find_if(asked.cbegin(), asked.cend(), isWholePicture);
        if (whole != asked.cend()) {
            shot = *whole;
            break;
        }
        // Without a way to wait the picture is checked once; a channel closed meanwhile gives none.
        if (waited >= kWaitMs || !sleepMs || !engine.HasChannel(channel))
            return CaptureResult::NotTaken;
        sleepMs(kStepMs);
    }
    const AtomicFileResult saved = copyFileAtomically(shot, target);
    if (saved)
        return CaptureResult::Saved;
    return saved.error == ENOSPC || saved.error == EDQUOT || saved.error == EFBIG
               ? CaptureResult::DiskFull
               : CaptureResult::FolderNotWritable;
}
