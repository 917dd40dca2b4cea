/*
 * Checks how recordingPaneSizes picks the front and rear pane sizes of a recording. Its inputs are
 * the model code, extension code, which files are open, the display name, the QHD flag, a
 * data-track size and two frame-size probes. Each table row fills one PaneSizeInput and states
 * both sizes it expects. The probe lambda answers with the case's size for the path "front" or
 * "rear", so each row decides what each file reports.
 */
#include "recordings/RecordingPaneSizes.h"

#include <gtest/gtest.h>

namespace {

TEST(RecordingPaneSizes, PerModelAndFile)
{
    // These sizes serve both as the frame sizes the probes report and as the pane sizes the cases
    // expect.
    const SIZE small{320, 240}, hd{1280, 720}, fhd{1920, 1080}, qhd{2560, 1440}, vga{640, 480};
    struct Case {
        const char* what;
        int model;
        int ext;
        bool front, rear;
        const char* name;
        bool qhdModel;
        // A dataTrack left as {} is a zero size. In "data track first" a nonzero 1024x768 track
        // wins over two 1920x1080 files for both panes.
        SIZE dataTrack, frontFile, rearFile;
        SIZE wantFront, wantRear;
    };
    // Example: in "AVI sizes bounded" the 800x600 front file keeps its size, but the 320x240 rear
    // pane becomes 1280x720. In "AVI without files" neither file is open, so both panes get
    // 1280x720 whatever the probes would say.
    const Case cases[] = {
        {"udta models", 101, 1, true, true, "", false, {}, fhd, fhd, vga, vga},
        {"finf model", 303, 1, true, false, "", false, {}, small, small, hd, hd},
        {"AVI sizes bounded", 301, 0, true, true, "", false, {}, {800, 600}, small, {800, 600}, hd},
        {"AVI without files", 301, 0, false, false, "", false, {}, fhd, fhd, hd, hd},
        {"MP4 file sizes", 304, 1, true, true, "", false, {}, fhd, {720, 480}, fhd, {720, 480}},
        {"data track first", 304, 1, true, true, "", false, {1024, 768}, fhd, fhd, {1024, 768}, {1024, 768}},
        {"QHD keeps an unbounded front", 304, 1, true, true, "", true, {}, qhd, qhd, qhd, hd},
        {"305 QHD", 305, 1, true, true, "", true, {}, small, fhd, qhd, hd},
        {"306 QHD rear at its file's bounded size",
         306,
         1,
         true,
         true,
         "",
         true,
         {},
         small,
         {800, 600},
         qhd,
         {800, 600}},
        {"306 without QHD", 306, 1, true, true, "", false, {}, small, qhd, fhd, hd},
        {"I2 card", 304, 1, true, true, "I2", false, {}, small, fhd, fhd, hd},
        {"I2 card, rear only", 304, 1, false, true, "I2", false, {}, small, fhd, hd, hd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaneSizeInput in;
        in.modelCode = c.model;
        in.ext = c.ext;
        in.frontOpen = c.front;
        in.rearOpen = c.rear;
        in.frontPath = "front";
        in.rearPath = "rear";
        in.displayName = c.name;
        in.qhdModel = c.qhdModel;
        in.dataTrack = c.dataTrack;
        // One lambda serves both the AVI and the MP4 probe, so a case's expectations do not depend
        // on which reader the function consults.
        const auto probe = [&](const QString& path) { return path == "front" ? c.frontFile : c.rearFile; };
        in.aviFrameSize = probe;
        in.mp4FrameSize = probe;
        const PaneSizes sizes = recordingPaneSizes(in);
        // Width and height are compared one at a time, so a failure names the wrong dimension and,
        // through SCOPED_TRACE, the case.
        EXPECT_EQ(sizes.front.cx, c.wantFront.cx);
        EXPECT_EQ(sizes.front.cy, c.wantFront.cy);
        EXPECT_EQ(sizes.rear.cx, c.wantRear.cx);
        EXPECT_EQ(sizes.rear.cy, c.wantRear.cy);
    }
}

}  // namespace
