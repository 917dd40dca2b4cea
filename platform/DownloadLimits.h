#pragma once
// Every bound on what the update server may send and how long it may take, in one place. The
// server is outside input: a wrong, slow or hostile one must end like a failed download, with the
// user's memory and disk untouched beyond these bounds.

#include <QtCore/QtGlobal>

// Nothing received for this long ends a transfer.
inline constexpr int kDownloadTimeoutMs = 30000;

// The version list, the description texts and the map page are a few KB: beyond this size the
// answer is not one of them. They take at most the time-out in total.
inline constexpr qint64 kTextAnswerMaxBytes = qint64(1) << 20;

// Program and firmware files: never more than this, whatever size the server declares.
inline constexpr qint64 kFileMaxBytes = qint64(512) << 20;
// A file transfer receiving less than this per second, counted over each time-out's length, ends as a
// silent one does.
inline constexpr qint64 kFileMinBytesPerSecond = 1024;

// What the network layer may hold of a body before it is written to its file.
inline constexpr qint64 kDownloadReadBufferBytes = qint64(64) << 10;

// A download never takes its disk below this much free space (what the user may still write there):
// a large file stops, as a failure, before the programs' disk or the temporary folder is full.
inline constexpr qint64 kDownloadKeepFreeBytes = qint64(8) << 20;

// The player's update check as a whole, the version list and every file it fetches together, ends
// within this time: a slow server delays the player's window by this much at most. A file still
// coming at the end is abandoned, nothing of it kept, and asked for again at the next check. The
// update program's description texts share one such bound likewise.
inline constexpr int kUpdateCheckMaxMs = kDownloadTimeoutMs;

struct DownloadLimits {
    int silenceMs = kDownloadTimeoutMs;  // nothing received for this long
    int totalMs = 0;                     // the whole transfer, headers included; 0: no bound
    qint64 maxBytes = kFileMaxBytes;     // the body; a larger one, declared or sent, is refused
    // Fewer bytes than this received in a window of windowMs (counted from the request) end the
    // transfer; 0: no bound.
    qint64 minBytesPerWindow = 0;
    int windowMs = 0;
    // Free space the body must leave on the disk of its file; 0: no bound.
    qint64 keepFreeBytes = kDownloadKeepFreeBytes;
};

enum class DownloadKind {
    TextAnswer,  // version list, description texts
    File,        // programs and firmware
};

// The bounds of a kind of download, with timeoutMs in place of kDownloadTimeoutMs (tests shorten it).
constexpr DownloadLimits downloadLimits(DownloadKind kind, int timeoutMs = kDownloadTimeoutMs)
{
    DownloadLimits limits;
    limits.silenceMs = timeoutMs;
    if (kind == DownloadKind::TextAnswer) {
        limits.totalMs = timeoutMs;
        limits.maxBytes = kTextAnswerMaxBytes;
    } else {
        limits.maxBytes = kFileMaxBytes;
        limits.windowMs = timeoutMs;
        limits.minBytesPerWindow = kFileMinBytesPerSecond * timeoutMs / 1000;
    }
    return limits;
}
