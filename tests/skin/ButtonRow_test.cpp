#include "skin/ButtonRow.h"

#include <gtest/gtest.h>

#include <numeric>

TEST(ButtonRow, CaptionsTakeTheRoomBeforeAnyShrinks)
{
    struct Case {
        const char* what;
        std::vector<ButtonRowSlot> buttons;
        int room;
        std::vector<int> widths;
        bool whole;  // every button at its full width
    };
    const Case cases[] = {
        {"captions within their template widths keep them",
         {{60, 40, 30}, {50, 50, 40}},
         200,
         {60, 50},
         true},
        {"a long caption widens its button into spare room",
         {{60, 40, 30}, {45, 70, 60}},
         200,
         {60, 70},
         true},
        // Desired 60 + 70 + 90 = 220 > 200: each keeps what its caption needs at the readable size (or
        // its template, when its caption is shorter), and the 200 - 170 = 30 left go toward the rest.
        {"a short row shares what is left",
         {{60, 30, 25}, {45, 70, 60}, {50, 90, 80}},
         200,
         {48, 66, 86},
         false},
        {"a row too short for the readable sizes gives way in proportion",
         {{40, 80, 60}, {40, 80, 60}},
         60,
         {30, 30},
         false},
    };
    for (const Case& c : cases) {
        const std::vector<int> widths = FitButtonRow(c.buttons, c.room);
        EXPECT_EQ(widths, c.widths) << c.what;
        EXPECT_LE(std::accumulate(widths.begin(), widths.end(), 0), c.room) << c.what;
        // A row that holds every button whole gives the same widths whatever the readable sizes, which
        // the window then does not measure.
        std::vector<ButtonRowSlot> unmeasured = c.buttons;
        for (ButtonRowSlot& s : unmeasured)
            s.readable = 0;
        EXPECT_EQ(ButtonRowFitsWhole(c.buttons, c.room), c.whole) << c.what;
        if (c.whole) {
            EXPECT_EQ(FitButtonRow(unmeasured, c.room), c.widths) << c.what;
        }
    }
}
