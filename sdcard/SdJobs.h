#pragma once
// The long jobs of the SD card dialog without their window: the zero-fill before a raw format, the
// cluster-by-cluster read-speed test and the file-system check. Each runs to its end on the calling
// thread and hands control to the event loop after every block, so its window stays responsive.

#include "platform/VolumeGuard.h"
#include "platform/VolumeRef.h"
#include "platform/WinTypes.h"

#include <QtCore/QString>

#include <functional>

class RawVolume;

enum SdJobMode { SD_JOB_ZERO_FILL = 0, SD_JOB_READ_TEST = 1, SD_JOB_CHKDSK = 2 };

// What the last read test found; kept until the next one.
struct SdReadTestFigures {
    int total = 0;  // every read made, the last one that returned nothing included
    int slow = 0;   // reads that took more than 10 ms
    double slowPercent = 0;
};
extern SdReadTestFigures SdReadTestStats;

// Result codes of the check.
inline constexpr int CHKDSK_RESULT_NONE = 0;
inline constexpr int CHKDSK_RESULT_PROBLEMS = 3;
inline constexpr int CHKDSK_RESULT_FAILED = 4;
// Another program holds the volume: nothing was checked, and the card is not at fault.
inline constexpr int CHKDSK_RESULT_BUSY = 5;
extern int g_ChkdskResult;
extern BOOL g_ChkdskDone;
extern int g_ChkdskPercent;
// TRUE once when the check has ended since the last call: the job's window takes the end this way, so
// the flag is written only here.
BOOL TakeChkdskDone();

// The figures the job's window shows while it runs.
struct SdJobState {
    int percent = 0;  // 0 to 100
    BOOL done = FALSE;
    BOOL success = FALSE;
    double cardMib = 0;  // zero-fill: whole MiB of the volume
    double mibWritten = 0;
    int clusterTotal = 0;  // read test
    int readsSoFar = 0;
};

inline constexpr int kSdSlowReadMs = 10;
inline constexpr DWORD kZeroFillBlockBytes = 131072;
// fsck.fat walks every directory of the card; even a full card of many thousand recordings is done
// long before this.
inline constexpr int kCardCheckTimeLimitMs = 10 * 60 * 1000;

struct SdJobHooks {
    std::function<void()> pump;       // after every block; PumpMessages when empty
    std::function<qint64()> clockMs;  // read timing in whole ms; a steady clock when empty
    QString checkerProgram;           // empty: the setting, else fsck.fat in /usr/sbin or /sbin
    int checkTimeLimitMs = kCardCheckTimeLimitMs;
    DeviceRoots roots;
};

// Writes zeros over the whole volume, opened exclusively; the device's own size bounds it.
void RunZeroFill(const VolumeRef& volume, SdJobState* state, const SdJobHooks& hooks = {});
// The same on a volume the caller holds open, so that the format can follow on the same descriptor;
// the volume stays open and cached again afterwards.
void RunZeroFill(RawVolume& volume, SdJobState* state, const SdJobHooks& hooks = {});
// Reads the volume from its start to its end one cluster at a time, uncached, timing every read;
// leaves its figures in SdReadTestStats. The cluster size and count come from the mounted file
// system when the card is mounted, else from its FAT32 boot sector.
void RunReadTest(const VolumeRef& volume, SdJobState* state, const SdJobHooks& hooks = {});
// Checks the file system of an unmounted volume without changing it (fsck.fat -n); leaves its
// result code in g_ChkdskResult. A mounted volume is refused: its file system carries the dirty
// flag while mounted, which the checker would report as damage. A node the user may not open is
// checked by the installed card access instead. A volume another program holds (a device node opened
// exclusively, an image locked) ends with CHKDSK_RESULT_BUSY.
void RunCardCheck(const VolumeRef& volume, SdJobState* state, const SdJobHooks& hooks = {});

// The end code of a finished job (1, 2 or 3, and for the check 4 when another program held the card);
// for the check the result code is read and reset.
inline constexpr int SD_JOB_END_CARD_BUSY = 4;
int SdJobEndCode(int mode, const SdJobState& state);

// The slow share in hundredths of a percent, rounded up in single precision.
double SlowReadPercent(int slow, int total);
// The progress after one more block: rises by one (up to 100) when the block count passes the
// threshold, which then moves on by one step.
void AdvanceSdProgress(double passes, double step, double* threshold, int* percent);

// The checker to run: the "FsckProgram" setting when it is set, else fsck.fat from /usr/sbin or
// /sbin (not on a normal user's PATH); empty when none exists.
QString FindCardChecker();
