// Recording-file sizes by model, firmware, time-lapse and Info state, QHD flag and settings bytes.

#include "sdcard/Fat32Format.h"

#include "common/ProgramState.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>

#include <utility>
#include <vector>

namespace {

constexpr DWORD MiB = 1048576;
// In a Case, kUnset is compared as raw bytes rather than multiplied by MiB. So no row can expect
// exactly 7 MiB.
constexpr DWORD kUnset = 7;  // stands for whatever the dialog held before

// None means no settings file is written. Card puts the row's file at the card path and a decoy at
// the local path, and Local does the opposite. CardIsFolder makes a directory at the card path, so
// the path exists but cannot be read as a file.
enum class File { None, Card, Local, CardIsFolder };

struct Case {
    const char* what;
    int model;
    int firmware;
    bool timeLapse;
    bool info;
    bool qhd;
    File file;
    // Bytes are set only below this length. A listed offset at or past it is dropped, which is how
    // the "short file" rows make a byte read as 0.
    int length;  // bytes of the settings file
    // Pairs of (offset, value) written into an otherwise zero-filled file.
    std::vector<std::pair<int, int>> bytes;
    // Front and rear are given in whole MiB and multiplied by MiB when compared, unless they are
    // kUnset.
    DWORD front;  // expected sizes in MiB; kUnset when left as it was
    DWORD rear;
};

// clang-format off
const Case kCases[] = {
    {"302 normal 30 fps", 302, 209, false, false, false, File::Card, 129, {{7, 0}, {2, 1}}, 66, kUnset},
    {"302 event 15 fps", 302, 209, false, false, false, File::Card, 129, {{7, 1}, {2, 0}}, 38, kUnset},
    {"302 other", 302, 209, false, false, false, File::Card, 129, {{7, 0}, {2, 0}}, 50, kUnset},
    {"302 missing", 302, 209, false, false, false, File::None, 0, {}, 50, kUnset},
    {"302 unopenable", 302, 209, false, false, false, File::CardIsFolder, 0, {}, 50, kUnset},
    {"302 short file: byte 7 counts as 0", 302, 209, false, false, false, File::Card, 3, {{2, 1}}, 66, kUnset},
    {"302 before 209: nothing", 302, 208, false, false, false, File::Card, 129, {{7, 0}, {2, 1}}, kUnset, kUnset},
    {"302 at 209 takes rule 1 even with time-lapse", 302, 209, true, false, false, File::Card, 129,
     {{7, 1}, {2, 0}}, 38, kUnset},
    {"302 at 208 with time-lapse reads the local copy", 302, 208, true, false, false, File::Local, 89,
     {{7, 2}, {79, 1}}, 34, kUnset},

    {"304 mode 0", 304, 200, false, false, false, File::Card, 89, {{7, 0}}, 64, kUnset},
    {"304 mode 0 alt", 304, 200, false, false, false, File::Card, 89, {{7, 0}, {30, 1}}, 68, kUnset},
    {"304 mode 1", 304, 200, false, false, false, File::Card, 89, {{7, 1}}, 32, kUnset},
    {"304 mode 1 alt", 304, 200, false, false, false, File::Card, 89, {{7, 1}, {30, 2}}, 34, kUnset},
    {"304 mode 2", 304, 200, false, false, false, File::Card, 89, {{7, 2}}, 40, kUnset},
    {"304 mode 2 alt", 304, 200, false, false, false, File::Card, 89, {{7, 2}, {30, 1}}, 42, kUnset},
    {"304 mode 3", 304, 200, false, false, false, File::Card, 89, {{7, 3}, {79, 2}}, 20, kUnset},
    {"304 mode 3 alt", 304, 200, false, false, false, File::Card, 89, {{7, 3}, {30, 1}}, 21, kUnset},
    {"304 other mode", 304, 200, false, false, false, File::Card, 89, {{7, 9}, {30, 1}}, 68, kUnset},
    {"304 missing", 304, 200, false, false, false, File::None, 0, {}, 68, kUnset},
    {"304 short file", 304, 200, false, false, false, File::Card, 10, {{7, 1}}, 32, kUnset},
    {"304 before 200: nothing", 304, 199, false, false, false, File::Card, 89, {{7, 1}}, kUnset, kUnset},

    {"time-lapse 0/0", 304, 200, true, false, false, File::Local, 89, {{7, 0}, {79, 0}}, 124, kUnset},
    {"time-lapse 1/0 alt", 304, 200, true, false, false, File::Local, 89, {{7, 1}, {30, 1}}, 130, kUnset},
    {"time-lapse 1/1", 304, 200, true, false, false, File::Local, 89, {{7, 1}, {79, 1}}, 62, kUnset},
    {"time-lapse 0/1 alt", 304, 200, true, false, false, File::Local, 89, {{79, 1}, {30, 1}}, 65, kUnset},
    {"time-lapse 0/2", 304, 200, true, false, false, File::Local, 89, {{79, 2}}, 31, kUnset},
    {"time-lapse 0/2 alt", 304, 200, true, false, false, File::Local, 89, {{79, 2}, {30, 1}}, 33, kUnset},
    {"time-lapse 0/other", 304, 200, true, false, false, File::Local, 89, {{79, 5}}, 124, kUnset},
    {"time-lapse 2/0", 304, 200, true, false, false, File::Local, 89, {{7, 2}}, 68, kUnset},
    {"time-lapse 3/0 alt", 304, 200, true, false, false, File::Local, 89, {{7, 3}, {30, 1}}, 72, kUnset},
    {"time-lapse 3/1", 304, 200, true, false, false, File::Local, 89, {{7, 3}, {79, 1}}, 34, kUnset},
    {"time-lapse 2/1 alt", 304, 200, true, false, false, File::Local, 89, {{7, 2}, {79, 1}, {30, 1}}, 36, kUnset},
    {"time-lapse 2/2", 304, 200, true, false, false, File::Local, 89, {{7, 2}, {79, 2}}, 17, kUnset},
    {"time-lapse 3/2 alt", 304, 200, true, false, false, File::Local, 89, {{7, 3}, {79, 2}, {30, 1}}, 18, kUnset},
    {"time-lapse 2/other alt", 304, 200, true, false, false, File::Local, 89, {{7, 2}, {79, 3}, {30, 1}}, 72,
     kUnset},
    {"time-lapse other mode", 304, 200, true, false, false, File::Local, 89, {{7, 4}, {79, 2}}, 124, kUnset},
    {"time-lapse other mode alt", 304, 200, true, false, false, File::Local, 89, {{7, 4}, {30, 1}}, 130,
     kUnset},
    {"time-lapse reads the local copy, not the card's", 304, 200, true, false, false, File::Card, 89,
     {{7, 2}, {79, 2}}, 65, kUnset},
    {"time-lapse without a local copy", 304, 200, true, false, false, File::None, 0, {}, 130, kUnset},
    {"Info folder reads the local copy", 0, 200, false, true, false, File::Local, 89, {{7, 2}, {79, 2}}, 17,
     kUnset},
    {"Info folder without a local copy", 0, 200, false, true, false, File::None, 0, {}, 130, kUnset},
    {"Info short local copy: byte 79 counts as 0", 0, 200, false, true, false, File::Local, 40, {{7, 2}}, 68,
     kUnset},

    {"305 fine", 305, 0, false, false, false, File::Card, 88, {}, 64, 36},
    {"305 economy", 305, 0, false, false, false, File::Card, 88, {{2, 1}}, 32, 18},
    {"305 without rear camera", 305, 0, false, false, false, File::Card, 88, {{2, 1}, {40, 1}}, 32, 0},
    {"305 missing", 305, 0, false, false, false, File::None, 0, {}, 64, 36},
    {"305 short file: byte 40 counts as 0", 305, 0, false, false, false, File::Card, 3, {{2, 1}}, 32, 18},
    {"306 not QHD", 306, 0, false, false, false, File::Card, 88, {{7, 1}, {40, 1}}, 75, kUnset},
    {"306 QHD mode 1", 306, 0, false, false, true, File::Card, 88, {{7, 1}}, 145, 95},
    {"306 QHD mode 2", 306, 0, false, false, true, File::Card, 88, {{7, 2}}, 110, 75},
    {"306 QHD other", 306, 0, false, false, true, File::Card, 88, {{7, 0}}, 180, 115},
    {"306 QHD without rear camera", 306, 0, false, false, true, File::Card, 88, {{7, 2}, {40, 3}}, 110, 0},
    {"306 QHD missing", 306, 0, false, false, true, File::None, 0, {}, 180, 115},
    {"306 QHD unopenable", 306, 0, false, false, true, File::CardIsFolder, 0, {}, 180, 115},
    {"306 QHD short file: byte 40 counts as 0", 306, 0, false, false, true, File::Card, 8, {{7, 1}}, 145, 95},
    {"303: nothing", 303, 300, false, false, false, File::Card, 88, {{7, 1}}, kUnset, kUnset},
    {"no device: nothing", 0, 0, false, false, false, File::None, 0, {}, kUnset, kUnset},
};
// clang-format on

}  // namespace

// Each row starts from ResetProgramState and gets its own temporary directory, so no file or
// global value carries over from the row before.
TEST(RecordFileSizes, EveryRuleRow)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ResetProgramState();
        kcvtest::TempDir dir;
        g_ModelCode = c.model;
        g_FirmwareNumber = c.firmware;
        g_TimeLapseMode = c.timeLapse ? TRUE : FALSE;
        g_InfoFolderFound = c.info ? TRUE : FALSE;
        g_IsQhdModel = c.qhd ? TRUE : FALSE;
        // Both settings paths point inside the row's temporary directory. The card path sits under
        // card/Setup, which only exists when a row writes there or creates the folder.
        g_SetupPath = dir.file(QStringLiteral("card/Setup/setup.bin"));
        g_LocalSetupPath = dir.file(QStringLiteral("setup.bin"));

        // Every byte not listed stays 0. For example, "302 short file" has length 3, so its byte 7
        // is never set and reads as 0.
        QByteArray file(c.length, '\0');
        for (const auto& [offset, value] : c.bytes)
            if (offset < c.length)
                file[offset] = char(value);
        // The file not read carries other values, so that reading the wrong one shows.
        const QByteArray decoy(200, '\x01');
        switch (c.file) {
            case File::None:
                break;
            case File::Card:
                dir.write(QStringLiteral("card/Setup/setup.bin"), file);
                // The decoy is 200 bytes of 0x01, longer than every row's length. Reading it
                // instead of the intended file sets every mode byte to 1 and changes the sizes.
                dir.write(QStringLiteral("setup.bin"), decoy);
                break;
            case File::Local:
                dir.write(QStringLiteral("setup.bin"), file);
                dir.write(QStringLiteral("card/Setup/setup.bin"), decoy);
                break;
            case File::CardIsFolder:
                // Only the directory is created here. No local copy is written either, so neither
                // path yields a readable file.
                ASSERT_TRUE(QDir().mkpath(g_SetupPath));
                break;
        }

        // Both slots start at kUnset, so a row expecting kUnset checks that GetRecordFileSizes
        // left that slot untouched.
        DWORD sizes[2] = {kUnset, kUnset};
        CFat32Format::GetRecordFileSizes(sizes);
        // The expected MiB count is turned into bytes here, e.g. 66 becomes 66 × 1048576 =
        // 69206016.
        EXPECT_EQ(sizes[0], c.front == kUnset ? kUnset : c.front * MiB);
        EXPECT_EQ(sizes[1], c.rear == kUnset ? kUnset : c.rear * MiB);
    }
}
