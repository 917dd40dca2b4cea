/*
 * Tests recordingPaths, which turns one row of a RecordingTable and a card root into front, rear,
 * companion and event-text paths for the card's layout. It also tests RecordingPaths::relative and
 * applyOneCameraPair. In the flat layout the files sit directly below the root. In the type-folder
 * layout the recording type selects a Drive, Parking, DriveEvent or Manual folder, with F and R
 * folders below it.
 */
#include "recordings/RecordingPaths.h"

#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

// Builds a row with the given channel and type codes, zero event and category, a fixed stamp, the
// two file cells and extension code "0". A "-" file cell yields an empty path, as the
// single-camera cases show.
RecordingRow row(int channels, int type, const QString& front, const QString& rear)
{
    return {QString::number(channels), QString::number(type), "0", "0", "20240302_140501", front, rear, "0"};
}

// An empty expected string means that the row yields no path for that pane, companion or event
// text.
struct PathCase {
    const char* name;
    RecordingRow row;
    CardLayout layout;
    QString root;
    QString front, rear, companion, eventText;
};

TEST(RecordingPaths, BuildsEachLayoutsPaths)
{
    // Example: in "one camera" the drf0 .avi row also gets a .dat companion beside it and an
    // Event/evt_<stamp>.txt path. The root "/c" gains a trailing slash before the file names are
    // added.
    const PathCase cases[] = {
        {"flat pair",
         row(RCH_BOTH, REC_TYPE_DRIVE_FRONT, "rec0_20240302_140501_F.avi", "rec0_20240302_140501_R.avi"),
         CARD_LAYOUT_FLAT, "/card/VIDEO", "/card/VIDEO/rec0_20240302_140501_F.avi",
         "/card/VIDEO/rec0_20240302_140501_R.avi", "", ""},
        {"flat front only", row(RCH_FRONT_ONLY, REC_TYPE_EVENT_FRONT, "evt_F.mp4", "-"), CARD_LAYOUT_FLAT,
         "/card/VIDEO/", "/card/VIDEO/evt_F.mp4", "", "", ""},
        {"flat rear only", row(RCH_REAR_ONLY, REC_TYPE_EVENT_REAR, "-", "evt_R.mp4"), CARD_LAYOUT_FLAT, "/c/",
         "", "/c/evt_R.mp4", "", ""},
        {"one camera", row(RCH_SINGLE, REC_TYPE_DRF0, "drf0_20240302_140501.avi", "-"), CARD_LAYOUT_FLAT,
         "/c", "/c/drf0_20240302_140501.avi", "", "/c/drf0_20240302_140501.dat",
         "/c/Event/evt_20240302_140501.txt"},
        {"type folders drive", row(RCH_BOTH, REC_TYPE_DRIVE_REAR, "a.mp4", "b.mp4"), CARD_LAYOUT_TYPE_FOLDERS,
         "/media/I2", "/media/I2/Drive/F/a.mp4", "/media/I2/Drive/R/b.mp4", "", ""},
        {"type folders parking", row(RCH_BOTH, REC_TYPE_PARKING_FRONT, "a.mp4", "b.mp4"),
         CARD_LAYOUT_TYPE_FOLDERS, "/m/", "/m/Parking/F/a.mp4", "/m/Parking/R/b.mp4", "", ""},
        {"type folders event", row(RCH_FRONT_ONLY, REC_TYPE_EVENT_FRONT, "a.mp4", "-"),
         CARD_LAYOUT_TYPE_FOLDERS, "/m/", "/m/DriveEvent/F/a.mp4", "", "", ""},
        {"type folders manual", row(RCH_BOTH, REC_TYPE_MANUAL_REAR, "a.mp4", "b.mp4"),
         CARD_LAYOUT_TYPE_FOLDERS, "/m/", "/m/Manual/F/a.mp4", "/m/Manual/R/b.mp4", "", ""},
        // A type-folder card has no folder for a single-camera type nor a companion.
        {"type folders other type", row(RCH_SINGLE, REC_TYPE_DRIVE, "a.mp4", "b.mp4"),
         CARD_LAYOUT_TYPE_FOLDERS, "/m/", "", "", "", ""},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingTable table;
        table.appendRow(c.row);
        const RecordingPaths paths = recordingPaths(table, 0, c.root, c.layout);
        EXPECT_EQ(paths.front, c.front);
        EXPECT_EQ(paths.rear, c.rear);
        EXPECT_EQ(paths.companion, c.companion);
        EXPECT_EQ(paths.eventText, c.eventText);
        // Every root must come back ending in '/', whether or not the given root had one ("/c",
        // "/card/VIDEO" and "/m/" alike).
        EXPECT_TRUE(paths.root.endsWith('/'));
    }
}

TEST(RecordingPaths, RowOutsideTheTableAndRelativeNames)
{
    RecordingTable table;
    table.appendRow(row(RCH_BOTH, REC_TYPE_DRIVE_FRONT, "a.mp4", "b.mp4"));
    // Index -1 and index 1 both lie outside a one-row table; each must give empty paths rather
    // than fail.
    for (int outside : {-1, 1}) {
        const RecordingPaths none = recordingPaths(table, outside, "/c/", CARD_LAYOUT_FLAT);
        EXPECT_TRUE(none.front.isEmpty() && none.rear.isEmpty() && none.companion.isEmpty());
    }
    const RecordingPaths paths = recordingPaths(table, 0, "/m", CARD_LAYOUT_TYPE_FOLDERS);
    // relative strips the root. With the given root "/m" the result still has no leading slash,
    // because the stored root gained one.
    EXPECT_EQ(paths.relative(paths.front), "Drive/F/a.mp4");
    EXPECT_EQ(paths.relative(paths.rear), "Drive/R/b.mp4");
    EXPECT_EQ(paths.relative(QString()), "");
}

TEST(RecordingPaths, OneCameraPairPlaysFrontThenRear)
{
    // Only front and rear are filled in. The two flags say whether the row before and the row
    // after belong to the same one-camera pair.
    const RecordingPaths both{"/c/", "/c/F.avi", "/c/R.avi", "", ""};
    struct {
        bool before, after;
        QString front, rear;
    } cases[] = {
        {false, true, "/c/F.avi", ""},  // first row of the pair
        {true, false, "/c/R.avi", ""},  // second row: the rear file in the front pane
        {true, true, "/c/R.avi", ""},   // the previous row decides first
        {false, false, "/c/F.avi", "/c/R.avi"},
    };
    for (const auto& c : cases) {
        RecordingPaths paths = both;
        // A row with a partner after it plays only the front file. A row with a partner before it
        // plays the rear file in the front pane, and that wins when both flags are set. With
        // neither flag both paths stay.
        applyOneCameraPair(paths, c.before, c.after);
        EXPECT_EQ(paths.front, c.front);
        EXPECT_EQ(paths.rear, c.rear);
    }
}

}  // namespace
