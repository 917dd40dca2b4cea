#include "support/MediaFixtures.h"

#include "support/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>

namespace kcvtest {

namespace {

bool runFfmpeg(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

MediaFixtures make()
{
    MediaFixtures f;
    const QString dir = sessionRoot() + "/media";
    QDir().mkpath(dir);
    f.frontMp4 = dir + "/front.mp4";
    f.rearAvi = dir + "/rear.avi";
    const auto picture = [](int w, int h, int seconds = 8) {
        return QString("color=c=blue:s=%1x%2:d=%4:r=25,drawbox=x=0:y=0:w=%3:h=%2:color=red:t=fill")
            .arg(w)
            .arg(h)
            .arg(w / 4)
            .arg(seconds);
    };
    const bool front =
        runFfmpeg({"-f", "lavfi", "-i", picture(320, 240), "-f", "lavfi", "-i", "sine=f=440:d=8", "-c:v",
                   "libx264", "-pix_fmt", "yuv420p", "-g", "5", "-c:a", "aac", "-shortest", f.frontMp4});
    const bool rear =
        runFfmpeg({"-f", "lavfi", "-i", picture(160, 120), "-f", "lavfi", "-i", "sine=f=660:d=8", "-c:v",
                   "mjpeg", "-q:v", "3", "-c:a", "pcm_s16le", "-shortest", f.rearAvi});
    f.shortAvi = dir + "/short.avi";
    const bool shortRear =
        runFfmpeg({"-f", "lavfi", "-i", picture(160, 120, 2), "-f", "lavfi", "-i", "sine=f=660:d=2", "-c:v",
                   "mjpeg", "-q:v", "3", "-c:a", "pcm_s16le", "-shortest", f.shortAvi});
    f.ok = front && rear && shortRear;
    return f;
}

}  // namespace

const MediaFixtures& mediaFixtures()
{
    static const MediaFixtures fixtures = make();
    return fixtures;
}

}  // namespace kcvtest
