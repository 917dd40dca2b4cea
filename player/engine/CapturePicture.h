#pragma once
// One channel's snapshot of the playing recording, saved whole or not at all: the engine writes the
// picture to a scratch folder, the picture must decode completely, and only then is it copied beside
// its target, flushed and renamed to the target's name. A failure leaves nothing in the save folder.

#include <QtCore/QString>

#include <functional>

class IMediaEngine;

enum class CaptureResult {
    Saved,
    SourceMissing,  // the recording file of the channel is gone or empty
    NotTaken,       // the engine wrote no whole picture
    ScratchFull,    // the temporary folder the engine writes the picture to has no room or cannot be written
    FolderNotWritable,
    DiskFull,
    RecordingChanged,  // the channel went on to another recording before a whole picture came
};

// source: the recording the channel plays; target: the picture's full path (its folder exists or the
// result says it cannot be written). sleepMs lets the engine finish a picture it writes a moment
// after it answers, and lets an engine that has no picture yet be asked again; without it the engine
// is asked once and the picture checked once.
CaptureResult capturePicture(IMediaEngine& engine, int channel, const QString& source, const QString& target,
                             const std::function<void(int)>& sleepMs);

// What a picture's name says: the recording and the moment it shows. The wait serves the window's
// events, so the players may move on meanwhile; a picture is named for the play time at which the
// request that gave it was made, and is saved only while the channel still holds the recording the
// capture began on.
struct CaptureRequest {
    int channel = 1;
    QString source;
    // The picture's full path for a play time in milliseconds.
    std::function<QString(qint64)> targetAt;
    // False once the channel holds another recording than source (none: it never changes).
    std::function<bool()> sameRecording;
    std::function<void(int)> sleepMs;
};

// The result, and the path the picture was saved to (empty when none was).
CaptureResult capturePicture(IMediaEngine& engine, const CaptureRequest& request, QString* saved = nullptr);

// The file holds one picture that decodes completely (a PNG or JPEG must also end with its end marker).
bool isWholePicture(const QString& path);
