#pragma once
// Repaired recordings judged against the intact recording by what ffmpeg decodes from both: every video
// frame by its framemd5, every sound chunk by its bytes. Also what a repair that waits for the next key
// frame behind damage keeps, the floor a repair is held to, and the folder that keeps the damaged
// inputs for comparing one build's repairs with another's.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <utility>

// The framemd5 of every video frame ffmpeg decodes from the file.
QStringList frameHashes(const QString& path);

// The frames of the damaged file that decode as in the intact recording, and how many of them the
// repaired file holds (each counted as often as it decodes).
std::pair<int, int> framesDecodableAndKept(const QStringList& intact, const QString& damaged,
                                           const QString& repaired);

struct FrameCount {
    int good = 0;   // frames of the intact recording, each counted at most as often as it occurs there
    int wrong = 0;  // every other frame decoded
};

// The frames decoded from the repaired file's RIFF chunks, against the intact recording's.
FrameCount judgeFrames(const QStringList& intact, const QString& repaired);

// Bytes of the intact recording the damage took or changed, [from, to); bytes inserted are the place
// they went in (from == to).
struct Damage {
    qint64 from = 0;
    qint64 to = 0;
};

// The frames of the intact recording (stream 0, its key frames as idx1 flags them) that a repair keeps
// which leaves out every video chunk the damage touched and lets the stream wait for its next key
// frame behind them. Where the file does not tell which chunks were lost (told false: no index), the
// stream waits from the first video chunk that does not end before the damage. A video chunk of size 0
// is no frame.
int framesWaitingKeeps(const QByteArray& intact, const QList<Damage>& damage, bool told);

struct SoundKept {
    int outside = 0;  // sound chunks (stream 1) of the intact recording wholly outside the damage
    int kept = 0;     // how many of them the output holds, byte for byte
};

SoundKept soundOutsideKept(const QByteArray& intact, const QList<Damage>& damage, const QByteArray& output);

// Where KCV_KEEP_REPAIR_INPUTS names a folder, the damaged input is kept there as <name>.avi (the name
// made safe for a file name), the intact recording once in its intact/ folder, and a line "group, file,
// intact file" (tab-separated) added to its inputs.tsv, so that one build's repairs can be compared
// with another's (bench/compare_repairs).
void keepRepairInput(const QString& group, const QString& name, const QByteArray& bytes,
                     const QString& intactPath);
