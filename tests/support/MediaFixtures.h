#pragma once
// Short recordings made with ffmpeg once per build tree (the fixture cache), shared by every test
// process: a front H.264 MP4 and a rear MJPEG AVI, each with a tone and a picture that is not symmetric
// (a red band on the left of a blue frame). They are the cache's files: copy before changing one.

#include <QtCore/QString>

namespace kcvtest {

struct MediaFixtures {
    QString frontMp4;  // 320 x 240, 8 s
    QString rearAvi;   // 160 x 120, 8 s
    QString shortAvi;  // as rearAvi, 2 s: a card that plays to its end within a test
    bool ok = false;
};

const MediaFixtures& mediaFixtures();

}  // namespace kcvtest
