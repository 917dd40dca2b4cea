// The advanced page's model: the three layouts, the repairs of showing and clicking, and the
// warnings before a change that formats the card. Expectations are written from the page's rules.

#include "settings/AdvancedPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>

namespace {

using Record = std::array<BYTE, 179>;

bool contains(const std::vector<UINT>& ids, UINT id)
{
    return std::ranges::find(ids, id) != ids.end();
}

// Shows a record whose page bytes all hold 9: every byte falls back.
std::map<int, int> fallbacksOf(int code, bool qhd)
{
    // Writes 9 into each row's first-group byte, loads the page so every byte is repaired, and
    // returns the repaired values by offset. For example, offset 172 of model 304 comes back as 1.
    Record r{};
    const OptionPageModel model = AdvancedPageModel(code, qhd);
    for (const OptionRow& row : model.rows)
        r[std::size_t(row.groups[0].field.offset)] = 9;
    LoadOptionPage(model, r.data());
    std::map<int, int> bytes;
    for (const OptionRow& row : model.rows)
        bytes[row.groups[0].field.offset] = r[std::size_t(row.groups[0].field.offset)];
    return bytes;
}

TEST(AdvancedPage, LayoutsBytesAndFallbacks)
{
    // Model 304 uses offsets 169 and 171 to 178. Models 305 and 306 share offsets 40 and 80 to 85,
    // 306 with QHD adds offset 7, and 302 has no rows.
    EXPECT_EQ(fallbacksOf(304, false),
              (std::map<int, int>{
                  {169, 0}, {171, 0}, {172, 1}, {173, 1}, {174, 0}, {175, 1}, {176, 0}, {177, 0}, {178, 0}}));
    const std::map<int, int> assist = {{40, 0}, {80, 0}, {81, 2}, {82, 2}, {83, 0}, {84, 2}, {85, 0}};
    EXPECT_EQ(fallbacksOf(305, false), assist);
    EXPECT_EQ(fallbacksOf(306, false), assist);
    std::map<int, int> qhd = assist;
    qhd[7] = 0;
    EXPECT_EQ(fallbacksOf(306, true), qhd);
    EXPECT_TRUE(AdvancedPageModel(302, false).rows.empty());

    // Rows, titles with the even-row highlight, and where the radios go.
    const OptionPageLayout layout306 = LayoutOptionPage(AdvancedPageModel(306, true));
    // A 306 with QHD has eight titles and a 305 has seven. The third title field is true where the
    // first is even (2, 8) and false at 7.
    ASSERT_EQ(layout306.titles.size(), 8u);
    EXPECT_EQ(layout306.titles[1], (OptionTitleView{2, 1310, true}));
    EXPECT_EQ(layout306.titles[7], (OptionTitleView{8, 1311, true}));
    EXPECT_EQ(layout306.radios.front(), (OptionRadioView{199, 1322}));
    const OptionPageLayout layout305 = LayoutOptionPage(AdvancedPageModel(305, false));
    ASSERT_EQ(layout305.titles.size(), 7u);
    EXPECT_EQ(layout305.titles[6], (OptionTitleView{7, 1311, false}));
    EXPECT_EQ(layout305.radios.back(), (OptionRadioView{228, 800}));
    EXPECT_TRUE(AdvancedPageHasNote(304));
    EXPECT_FALSE(AdvancedPageHasNote(306));
}

TEST(AdvancedPage, ShowingRepairs)
{
    Record r{};
    r[172] = 9;
    r[176] = 3;  // "User image": kept whether or not its radio shows
    // Loading repairs byte 172 from 9 to 1 and checks radio 212.
    const OptionLoad load = LoadOptionPage(AdvancedPageModel(304, false), r.data());
    EXPECT_TRUE(contains(load.checked, 212));  // "Mid"
    EXPECT_EQ(r[172], 1);
    EXPECT_EQ(r[176], 3);
    EXPECT_TRUE(contains(load.checked, kUserImageRadio));
    // On model 304 the user-image radio shows only from firmware 200 on; it is hidden at 199 and
    // with no firmware read (-1). Radio 230 of model 305 shows even at -1.
    EXPECT_FALSE(AdvancedRadioShown(304, kUserImageRadio, 199));
    EXPECT_FALSE(AdvancedRadioShown(304, kUserImageRadio, -1));
    EXPECT_TRUE(AdvancedRadioShown(304, kUserImageRadio, 200));
    EXPECT_TRUE(AdvancedRadioShown(305, 230, -1));

    Record c{};
    c[81] = 9;
    const OptionLoad load305 = LoadOptionPage(AdvancedPageModel(305, false), c.data());
    EXPECT_TRUE(contains(load305.checked, 213));  // "High"
    EXPECT_EQ(c[81], 2);
}

TEST(AdvancedPage, ClicksWarnBeforeTheyWriteAndRepairEveryRow)
{
    struct Case {
        const char* name;
        int code;
        bool qhd;
        int firmware;
        std::vector<std::pair<int, BYTE>> bytes;
        UINT id;
        std::vector<UINT> messages;
        int offset;
        int stored;
    } const cases[] = {
        {"compression changed at firmware 200",
         304,
         false,
         200,
         {{169, 1}},
         199,
         {kCompressionWarningId},
         169,
         0},
        {"compression 7 is not 0", 304, false, 200, {{169, 7}}, 199, {kCompressionWarningId}, 169, 0},
        {"the checked radio again", 304, false, 200, {{169, 1}}, 200, {}, 169, 1},
        {"no firmware read", 304, false, -1, {{169, 1}}, 199, {}, 169, 0},
        {"firmware below 200", 304, false, 199, {{169, 0}}, 201, {}, 169, 2},
        {"305 recording mode", 305, false, -1, {{40, 0}}, 200, {kRecordingModeWarningId}, 40, 1},
        {"QHD recording mode", 306, true, -1, {{40, 1}}, 199, {kRecordingModeWarningId}, 40, 0},
        {"306 without QHD never warns", 306, false, 300, {{40, 0}}, 200, {}, 40, 1},
        {"306 QHD bitrate", 306, true, 300, {{7, 0}}, 209, {}, 7, 2},
        {"an id of no row only repairs", 305, false, -1, {{40, 0}, {84, 9}}, 250, {}, 84, 2},
    };
    // Each case clicks one radio on a record holding only the listed bytes, applies the returned
    // writes and checks the byte at offset. On model 304, radios 199, 200 and 201 store 0, 1 and 2
    // in byte 169. A change warns at firmware 200 but not at 199 or at -1, and clicking the radio
    // that is already checked warns nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record r{};
        for (auto [offset, value] : c.bytes)
            r[std::size_t(offset)] = value;
        const OptionEffects effects = ClickAdvancedRadio(c.code, c.qhd, c.firmware, r.data(), c.id);
        EXPECT_EQ(effects.messages, c.messages);
        ApplyOptionWrites(r.data(), effects.writes);
        EXPECT_EQ(r[std::size_t(c.offset)], c.stored);
    }

    // A click repairs every byte of the page, the warning judged on the byte as stored.
    Record r{};
    // Radio 236 writes 1 to byte 178, whose fallback is 0, and unchecks 235. Bytes 169 and 175
    // fall back to 0 and 1, and no warning comes even though 169 changes from 5 to 0.
    r[169] = 5;
    r[175] = 9;
    r[178] = 4;
    const OptionEffects effects = ClickAdvancedRadio(304, false, 200, r.data(), 236);
    EXPECT_EQ(effects.messages, std::vector<UINT>{});
    EXPECT_EQ(effects.checked, std::vector<UINT>{236});
    EXPECT_EQ(effects.unchecked, std::vector<UINT>{235});
    ApplyOptionWrites(r.data(), effects.writes);
    EXPECT_EQ(r[169], 0);
    EXPECT_EQ(r[175], 1);
    EXPECT_EQ(r[178], 1);
}

}  // namespace
