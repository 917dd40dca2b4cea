#pragma once
// Which frame a paused recording shows for a moment, so that the time label names the second of the
// picture on screen: the engine sent to a moment shows the first frame at or after it (a seek to
// 3,999 ms of a 25 frames a second recording shows the frame of 4.000 s), and nothing new for a moment
// past its last frame. The frame rate comes from the recording's own header.

#include <QtCore/QString>

// A frame's duration as the exact fraction num / den of a second; num 0 when unknown.
struct FrameDuration {
    qint64 num = 0;
    qint64 den = 1;
};

// The video frame duration a recording declares: an AVI's video stream header (scale / rate), an
// MP4's video track (its first sample duration over the track's time scale). Unknown for anything
// else, or a header that does not say.
FrameDuration videoFrameDuration(const QString& path);

// The time of the first frame at or after ms, in whole milliseconds rounded up (the frame of 4 s at
// 30 frames a second is 4000, not 3999); ms itself when the duration is unknown or ms is negative.
qint64 frameAtOrAfter(qint64 ms, FrameDuration duration);

// The start of the last frame of a recording lengthMs long (the last that begins before its end), in
// whole milliseconds rounded down, so that a seek there shows that frame and its second is the frame's
// (the last frame of 8 s at 30 frames a second starts at 7,966.7 ms: 7966). lengthMs - 1 when the
// duration is unknown; never below 0.
qint64 lastFrameStart(qint64 lengthMs, FrameDuration duration);
