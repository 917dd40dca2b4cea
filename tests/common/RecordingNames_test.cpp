/*
 * Tests how recording names are classified and turned into sortable stamps: the type prefix, the
 * prefix chosen from a type folder and camera letter, the extension found by path or by name, and
 * name stripping, whose result depends on the global model code set before each call. The last
 * test covers the case-folding comparison used to order stamps. Outputs start as "stale" so the
 * checks show each function overwrites them.
 */
#include "common/RecordingNames.h"
#include "common/ProgramState.h"
#include "common/StringCompare.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <algorithm>

namespace {

// The prefix runs up to the first '_' of the file name itself. It is matched in any case and
// returned as written, and for "pmr0_per0_" only the first part counts. Unknown text before '_',
// such as "per_" or "abc_", is still returned as the prefix with REC_TYPE_NONE.
TEST(RecordPrefixType, EveryPrefixInAnyCase)
{
    const struct {
        const char* name;
        RecordingType type;
        const char* prefix;
    } cases[] = {
        {"rec_20150101_120000.avi", REC_TYPE_DRIVE, "rec_"},
        {"rec0_20150101_120000.avi", REC_TYPE_DRIVE_FRONT, "rec0_"},
        {"rec1_20150101_120000.avi", REC_TYPE_DRIVE_REAR, "rec1_"},
        {"pmr_20150101_120000.avi", REC_TYPE_PARKING, "pmr_"},
        {"pmr0_per0_20150101_120000.MP4", REC_TYPE_PARKING_FRONT, "pmr0_"},
        {"pmr1_20150101_120000.avi", REC_TYPE_PARKING_REAR, "pmr1_"},
        {"evt_20150101_120000.avi", REC_TYPE_EVENT, "evt_"},
        {"evt0_20150101_120000.avi", REC_TYPE_EVENT_FRONT, "evt0_"},
        {"evt1_20150101_120000.avi", REC_TYPE_EVENT_REAR, "evt1_"},
        {"per0_20150101_120000.mp4", REC_TYPE_EVENT_FRONT, "per0_"},
        {"PER1_20150101_120000.mp4", REC_TYPE_EVENT_REAR, "PER1_"},
        {"ndf_20150101_120000.avi", REC_TYPE_MANUAL, "ndf_"},
        {"ndf0_20150101_120000.avi", REC_TYPE_MANUAL_FRONT, "ndf0_"},
        {"ndf1_20150101_120000.avi", REC_TYPE_MANUAL_REAR, "ndf1_"},
        {"evtPM_20150101_120000.avi", REC_TYPE_PARKING_EVENT, "evtPM_"},
        {"evtpm0_20150101_120000.avi", REC_TYPE_PARKING_EVENT_FRONT, "evtpm0_"},
        {"EVTPM1_20150101_120000.avi", REC_TYPE_PARKING_EVENT_REAR, "EVTPM1_"},
        {"drf0_20150101_120000.avi", REC_TYPE_DRF0, "drf0_"},
        {"drf1_20150101_120000.avi", REC_TYPE_DRF1, "drf1_"},
        {"lap0_20150101_120000.MP4", REC_TYPE_TIMELAPSE_FRONT, "lap0_"},
        {"lap1_20150101_120000.MP4", REC_TYPE_TIMELAPSE_REAR, "lap1_"},
        {"REC0_20150101_120000.AVI", REC_TYPE_DRIVE_FRONT, "REC0_"},
        // A folder with '_' in its name does not lend its prefix.
        {"/media/rec0_x/notes.txt", REC_TYPE_NONE, ""},
        {"/media/card/rec1_20150101_120000.avi", REC_TYPE_DRIVE_REAR, "rec1_"},
        {"per_20150101_120000.avi", REC_TYPE_NONE, "per_"},
        {"recording.avi", REC_TYPE_NONE, ""},
        {"abc_20150101.avi", REC_TYPE_NONE, "abc_"},
        // The '_' must be in the name, not only in the extension.
        {"rec0.a_vi", REC_TYPE_NONE, ""},
    };
    for (const auto& c : cases) {
        QString prefix = "stale";
        EXPECT_EQ(GetRecordPrefixType(prefix, c.name), c.type) << c.name;
        EXPECT_EQ(prefix, c.prefix) << c.name;
    }
}

// Folder and camera must match exactly. "Drive" with "", "F" or "R" gives the plain, front or rear
// type, while "drive", "f", "X" or "Event" give REC_TYPE_NONE and an empty prefix.
TEST(RecordPrefixFromFolder, TypeFolderMappingIsExact)
{
    const struct {
        const char* folder;
        const char* camera;
        RecordingType type;
        const char* prefix;
    } cases[] = {
        {"Drive", "", REC_TYPE_DRIVE, "rec_"},
        {"Drive", "F", REC_TYPE_DRIVE_FRONT, "rec0_"},
        {"Drive", "R", REC_TYPE_DRIVE_REAR, "rec1_"},
        {"Parking", "", REC_TYPE_PARKING, "pmr_"},
        {"Parking", "F", REC_TYPE_PARKING_FRONT, "pmr0_"},
        {"Parking", "R", REC_TYPE_PARKING_REAR, "pmr1_"},
        {"DriveEvent", "", REC_TYPE_EVENT, "evt_"},
        {"DriveEvent", "F", REC_TYPE_EVENT_FRONT, "evt0_"},
        {"DriveEvent", "R", REC_TYPE_EVENT_REAR, "evt1_"},
        {"Manual", "", REC_TYPE_MANUAL, "ndf_"},
        {"Manual", "F", REC_TYPE_MANUAL_FRONT, "ndf0_"},
        {"Manual", "R", REC_TYPE_MANUAL_REAR, "ndf1_"},
        {"drive", "F", REC_TYPE_NONE, ""},
        {"Drive", "f", REC_TYPE_NONE, ""},
        {"Drive", "X", REC_TYPE_NONE, ""},
        {"Event", "F", REC_TYPE_NONE, ""},
    };
    for (const auto& c : cases) {
        QString prefix = "stale";
        EXPECT_EQ(GetRecordPrefixFromFolder(prefix, c.folder, c.camera), c.type) << c.folder << c.camera;
        EXPECT_EQ(prefix, c.prefix) << c.folder << c.camera;
    }
}

// By path, the last dot of the final component is matched to .avi, .mp4 or .ksv in any case. By
// name, only all-lower or all-upper spellings count, so ".Mp4" is none, and a name without a dot
// comes back whole as its extension.
TEST(ExtensionType, PathIsCaseInsensitiveNameIsExact)
{
    const struct {
        const char* name;
        RecordingExt byPath;
        RecordingExt byName;
        const char* pathExt;
        const char* nameExt;
    } cases[] = {
        {"a.avi", REC_EXT_AVI, REC_EXT_AVI, ".avi", ".avi"},
        {"a.AVI", REC_EXT_AVI, REC_EXT_AVI, ".AVI", ".AVI"},
        {"a.mp4", REC_EXT_MP4, REC_EXT_MP4, ".mp4", ".mp4"},
        {"x.MP4", REC_EXT_MP4, REC_EXT_MP4, ".MP4", ".MP4"},
        {"x.Mp4", REC_EXT_MP4, REC_EXT_NONE, ".Mp4", ".Mp4"},
        {"a.ksv", REC_EXT_KSV, REC_EXT_KSV, ".ksv", ".ksv"},
        {"a.KSV", REC_EXT_KSV, REC_EXT_KSV, ".KSV", ".KSV"},
        {"a.txt", REC_EXT_NONE, REC_EXT_NONE, ".txt", ".txt"},
        {"a.avi.txt", REC_EXT_NONE, REC_EXT_NONE, ".txt", ".txt"},
        {"noext", REC_EXT_NONE, REC_EXT_NONE, "", "noext"},
    };
    for (const auto& c : cases) {
        QString ext = "stale";
        EXPECT_EQ(GetExtensionType(ext, c.name), c.byPath) << c.name;
        EXPECT_EQ(ext, c.pathExt) << c.name;
        EXPECT_EQ(GetExtensionTypeOfName(c.name, ext), c.byName) << c.name;
        EXPECT_EQ(ext, c.nameExt) << c.name;
    }
    // A dot in a folder name is not the file's extension.
    QString ext;
    EXPECT_EQ(GetExtensionType(ext, "/media/card.avi/readme"), REC_EXT_NONE);
    EXPECT_EQ(ext, "");
}

// The result depends on the model as well as the type. A KSV name ends in "p" for 304 and 306 but
// keeps ".KSV" for 301, and an upper-case ".MP4" is removed in the 305, 306 and 304 parking cases
// but stays for model 0.
TEST(StripRecordName, FlatNamesBecomeStamps)
{
    const struct {
        int model;
        const char* name;
        RecordingType type;
        RecordingExt ext;
        const char* stamp;
        RecordingCategory category;
    } cases[] = {
        {0, "rec0_20150101_120000.mp4", REC_TYPE_DRIVE_FRONT, REC_EXT_MP4, "20150101_120000", REC_CAT_NORMAL},
        // The removals are case-sensitive, though the type and extension were found in any case.
        {0, "REC0_20150101_120000.AVI", REC_TYPE_DRIVE_FRONT, REC_EXT_AVI, "REC0_20150101_120000.AVI",
         REC_CAT_NORMAL},
        {305, "pmr0_per0_20150101_120000.MP4", REC_TYPE_PARKING_FRONT, REC_EXT_MP4, "20150101_120000",
         REC_CAT_PARKING},
        {306, "pmr1_per1_20150101_120000.MP4", REC_TYPE_PARKING_REAR, REC_EXT_MP4, "20150101_120000",
         REC_CAT_PARKING},
        // Only 305 and 306 carry the second prefix.
        {304, "pmr0_per0_20150101_120000.MP4", REC_TYPE_PARKING_FRONT, REC_EXT_MP4, "per0_20150101_120000",
         REC_CAT_PARKING},
        {304, "rec1_20150101_120000.KSV", REC_TYPE_DRIVE_REAR, REC_EXT_KSV, "20150101_120000p",
         REC_CAT_NORMAL},
        {306, "rec0_20150101_120000.ksv", REC_TYPE_DRIVE_FRONT, REC_EXT_KSV, "20150101_120000p",
         REC_CAT_NORMAL},
        {301, "rec1_20150101_120000.KSV", REC_TYPE_DRIVE_REAR, REC_EXT_KSV, "20150101_120000.KSV",
         REC_CAT_NORMAL},
        {0, "rec0_20150101_120000.MP4", REC_TYPE_DRIVE_FRONT, REC_EXT_MP4, "20150101_120000.MP4",
         REC_CAT_NORMAL},
        {0, "evt_20150101_120000.avi", REC_TYPE_EVENT, REC_EXT_AVI, "20150101_120000", REC_CAT_EVENT},
        {0, "per0_20150101_120000.mp4", REC_TYPE_EVENT_FRONT, REC_EXT_MP4, "20150101_120000", REC_CAT_EVENT},
        {0, "per_20150101_120000.mp4", REC_TYPE_EVENT, REC_EXT_MP4, "20150101_120000", REC_CAT_EVENT},
        // An event name with neither "evt" nor "per" loses only its extension.
        {0, "EVT1_20150101_120000.mp4", REC_TYPE_EVENT_REAR, REC_EXT_MP4, "EVT1_20150101_120000",
         REC_CAT_EVENT},
        {0, "evtPM1_20150101_120000.avi", REC_TYPE_PARKING_EVENT_REAR, REC_EXT_AVI, "20150101_120000",
         REC_CAT_EVENT},
        {0, "ndf_20150101_120000.avi", REC_TYPE_MANUAL, REC_EXT_AVI, "20150101_120000", REC_CAT_MANUAL},
        {0, "lap0_20150101_120000.mp4", REC_TYPE_TIMELAPSE_FRONT, REC_EXT_MP4, "20150101_120000",
         REC_CAT_TIMELAPSE},
        {0, "drf1_20150101_120000.avi", REC_TYPE_DRF1, REC_EXT_AVI, "20150101_120000", REC_CAT_NORMAL},
        // Unknown type or extension: -1 and the name untouched.
        {0, "rec0_20150101_120000.avi", REC_TYPE_NONE, REC_EXT_AVI, "rec0_20150101_120000.avi", REC_CAT_NONE},
        {0, "rec0_20150101_120000.avi", RecordingType(19), REC_EXT_AVI, "rec0_20150101_120000.avi",
         REC_CAT_NONE},
        {0, "rec0_20150101_120000.txt", REC_TYPE_DRIVE_FRONT, REC_EXT_NONE, "rec0_20150101_120000.txt",
         REC_CAT_NONE},
    };
    for (const auto& c : cases) {
        g_ModelCode = c.model;
        QString name = c.name;
        EXPECT_EQ(StripRecordName(c.type, name, c.ext), c.category) << c.model << " " << c.name;
        EXPECT_EQ(name, c.stamp) << c.model << " " << c.name;
    }
}

// The six characters on each side of the '-' become the date after "20" and the time, so in
// "20150101-235959.mp4" the '-' at index 8 gives "150101" and "235959", whatever letters surround
// them. For KSV, model 304 adds "p" and 201 does not.
TEST(RecordNameToStamp, TypeFolderNamesBecomeStamps)
{
    const struct {
        int model;
        const char* name;
        RecordingType type;
        RecordingExt ext;
        const char* stamp;
        RecordingCategory category;
    } cases[] = {
        {0, "20150101-235959.mp4", REC_TYPE_DRIVE, REC_EXT_MP4, "20150101_235959", REC_CAT_NORMAL},
        {0, "A150101-235959B", REC_TYPE_DRIVE_FRONT, REC_EXT_MP4, "20150101_235959", REC_CAT_NORMAL},
        {0, "20150101-120000F.MP4", REC_TYPE_PARKING_FRONT, REC_EXT_MP4, "20150101_120000", REC_CAT_PARKING},
        {304, "20150101-120000R.KSV", REC_TYPE_EVENT_REAR, REC_EXT_KSV, "20150101_120000p", REC_CAT_EVENT},
        {201, "20150101-120000R.KSV", REC_TYPE_EVENT_REAR, REC_EXT_KSV, "20150101_120000", REC_CAT_EVENT},
        // Fewer than six characters before the '-': the date is read from the start.
        {0, "0101-120000.avi", REC_TYPE_MANUAL, REC_EXT_AVI, "200101-1_120000", REC_CAT_MANUAL},
        // No '-': both halves are read from the start.
        {0, "150101.avi", REC_TYPE_MANUAL, REC_EXT_AVI, "20150101_150101", REC_CAT_MANUAL},
        {0, "20150101-120000.mp4", REC_TYPE_NONE, REC_EXT_MP4, "20150101-120000.mp4", REC_CAT_NONE},
        {0, "20150101-120000.mov", REC_TYPE_DRIVE, REC_EXT_NONE, "20150101-120000.mov", REC_CAT_NONE},
    };
    for (const auto& c : cases) {
        g_ModelCode = c.model;
        QString name = c.name;
        EXPECT_EQ(RecordNameToStamp(name, c.type, c.ext), c.category) << c.name;
        EXPECT_EQ(name, c.stamp) << c.name;
    }
}

TEST(NormalizeStampText, ListTextBecomesStamp)
{
    // The space becomes '_' and the dashes and colons are dropped, giving the stamp form.
    QString text = "2015-01-01 12:00:00";
    NormalizeStampText(text);
    EXPECT_EQ(text, "20150101_120000");
}

// The comparison folds to lower case, so names that differ only in case compare equal and a longer
// name sorts after its own prefix.
TEST(CompareNoCase, FoldsToLowerCase)
{
    EXPECT_EQ(CompareNoCase("20150101_120000", "20150101_120000"), 0);
    EXPECT_EQ(CompareNoCase("ABC", "abc"), 0);
    EXPECT_LT(CompareNoCase("abc", "abd"), 0);
    EXPECT_GT(CompareNoCase("abcd", "ABC"), 0);
    // Upper-case folding would put '_' (0x5F) after 'A'-'Z' (0x41-0x5A); lower-case folding puts it
    // before 'a'-'z' (0x61-0x7A).
    EXPECT_LT(CompareNoCase("A_", "AB"), 0);
    EXPECT_LT(CompareNoCase("x_1", "Xa"), 0);

    // Since "p" and "P" compare equal, the stable sort keeps them in input order, after the bare
    // stamp of the same second.
    QStringList stamps{"20150101_120000p", "20150101_120000", "20150101_115959", "20150101_120000P"};
    std::stable_sort(stamps.begin(), stamps.end(),
                     [](const QString& a, const QString& b) { return CompareNoCase(a, b) < 0; });
    EXPECT_EQ(stamps,
              (QStringList{"20150101_115959", "20150101_120000", "20150101_120000p", "20150101_120000P"}));
}

}  // namespace
