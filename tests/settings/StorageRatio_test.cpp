// The deletion method and storage ratio: loaders per family, the two clicks, the slider and the
// labels. Record bytes are written by hand from the page's description.

#include "settings/StorageRatio.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace {

using Record = std::array<BYTE, 179>;

// Checks how the deletion method and the three storage shares are repaired on load, checked by
// CheckStorageRatio, changed by a radio click or the slider, and turned into labels. recordOf
// writes a zeroed 179-byte record with the method, then normal, event and parking shares at a
// per-code offset, and the event and parking flags at bytes 5 and 6. Each case passes
// record.data() to the function under test. stored then reads back the method and the shares, and
// the returned view is compared with the expected one.
struct RatioBytes {
    int method;
    int eventFlag;
    int parkingFlag;
    std::array<int, 3> shares;
};

// 205 keeps the method and shares one byte lower than the others.
int methodOffset(int code)
{
    // With 12, the method is at byte 12 and the shares at 13–15. Otherwise the method is at 13 and
    // the shares at 14–16. Neither range touches the flag bytes 5 and 6.
    return code == 205 ? 12 : 13;
}

Record recordOf(int code, const RatioBytes& s)
{
    // Value-initialised, so every byte the case does not set is zero.
    Record record{};
    const int m = methodOffset(code);
    record[std::size_t(m)] = BYTE(s.method);
    for (int i = 0; i < 3; ++i)
        record[std::size_t(m + 1 + i)] = BYTE(s.shares[std::size_t(i)]);
    record[5] = BYTE(s.eventFlag);
    record[6] = BYTE(s.parkingFlag);
    return record;
}

// Returned in record order: method, normal, event, parking, the same order as the cases' after
// arrays.
std::array<int, 4> stored(int code, const Record& record)
{
    const int m = methodOffset(code);
    return {record[std::size_t(m)], record[std::size_t(m + 1)], record[std::size_t(m + 2)],
            record[std::size_t(m + 3)]};
}

TEST(StorageRatio, LoadRepairsMethodAndShares)
{
    struct Case {
        const char* name;
        int code;
        RatioBytes setup;
        std::array<int, 4> after;  // method, normal, event, parking
        UINT checked;
        bool slider;
        std::optional<SliderThumbs> thumbs;
    } const cases[] = {
        {"201 both flags, 50/50/0",
         201,
         {0, 1, 1, {50, 50, 0}},
         {0, 40, 30, 30},
         207,
         true,
         SliderThumbs{40, 30, true}},
        {"201 event only, 40/30/30",
         201,
         {0, 1, 0, {40, 30, 30}},
         {0, 50, 50, 0},
         207,
         true,
         SliderThumbs{50, 50, false}},
        {"201 event flag 3 counts as on",
         201,
         {0, 3, 0, {70, 30, 0}},
         {0, 70, 30, 0},
         207,
         true,
         SliderThumbs{70, 30, false}},
        {"201 parking only, all non-zero",
         201,
         {0, 0, 2, {60, 10, 40}},
         {0, 50, 0, 50},
         207,
         true,
         SliderThumbs{50, 50, false}},
        {"201 both flags off",
         201,
         {0, 0, 0, {40, 30, 30}},
         {1, 40, 30, 30},
         199,
         false,
         SliderThumbs{40, 30, true}},
        {"201 time order, 20/30/40",
         201,
         {1, 1, 1, {20, 30, 40}},
         {1, 40, 30, 30},
         199,
         false,
         SliderThumbs{40, 30, true}},
        {"202 method 7",
         202,
         {7, 1, 0, {50, 50, 0}},
         {1, 50, 50, 0},
         199,
         false,
         SliderThumbs{50, 50, false}},
        {"205 own offsets",
         205,
         {0, 1, 0, {80, 20, 0}},
         {0, 80, 20, 0},
         207,
         true,
         SliderThumbs{80, 20, false}},
        {"303 method 2, flags ignored",
         303,
         {2, 1, 1, {40, 30, 30}},
         {0, 40, 30, 30},
         199,
         false,
         SliderThumbs{40, 30, true}},
        {"303 by type with a zero share",
         303,
         {1, 0, 0, {50, 50, 0}},
         {1, 40, 30, 30},
         207,
         true,
         SliderThumbs{40, 30, true}},
        {"305 three-way, a share under 10",
         305,
         {0, 1, 2, {9, 61, 30}},
         {0, 40, 30, 30},
         207,
         true,
         SliderThumbs{40, 30, true}},
        {"305 two-way, 40/30/30",
         305,
         {0, 1, 1, {40, 30, 30}},
         {0, 50, 50, 0},
         207,
         true,
         SliderThumbs{50, 50, false}},
        {"306 two-way keeps parking",
         306,
         {0, 1, 0, {10, 90, 77}},
         {0, 10, 90, 77},
         207,
         true,
         SliderThumbs{10, 90, false}},
        {"304 parking 1 is two-way",
         304,
         {0, 0, 1, {50, 0, 50}},
         {0, 50, 50, 0},
         207,
         true,
         SliderThumbs{50, 50, false}},
        {"304 both flags off", 304, {0, 0, 0, {1, 2, 3}}, {1, 1, 2, 3}, 199, false, std::nullopt},
        {"306 method 5", 306, {5, 1, 0, {60, 40, 0}}, {1, 60, 40, 0}, 199, false, std::nullopt},
    };
    // For example, "201 both flags, 50/50/0" ends as 0/40/30/30 with a third thumb, while "201
    // event only, 40/30/30" ends as 0/50/50/0 with two thumbs. Which flags are on decides whether
    // three shares or two are kept.
    for (const Case& c : cases) {
        Record record = recordOf(c.code, c.setup);
        const StorageRatioResult result = LoadStorageRatio(c.code, record.data());
        EXPECT_EQ(stored(c.code, record), c.after) << c.name;
        // None of these loads is expected to raise a message, including the ones whose method byte
        // (7, 5 or 2) is rewritten.
        EXPECT_EQ(result.message, 0u) << c.name;
        EXPECT_EQ(result.view.checked, c.checked) << c.name;
        EXPECT_EQ(result.view.sliderShown, c.slider) << c.name;
        EXPECT_EQ(result.view.thumbs, c.thumbs) << c.name;
        // The ratio shows exactly when the checked button is the file-type radio, whatever the
        // code.
        EXPECT_EQ(result.view.ratioShown, c.checked == kFileTypeRadio) << c.name;
        // The view's normal and parking shares must equal the bytes left after repair, not the
        // ones written in.
        EXPECT_EQ(result.view.normal, c.after[1]) << c.name;
        EXPECT_EQ(result.view.parking, c.after[3]) << c.name;
    }
}

TEST(StorageRatio, CheckStorageRatioRules)
{
    struct Case {
        // The flags come parking first and then event, the order CheckStorageRatio takes them in,
        // which is the reverse of RatioBytes.
        BYTE parkingFlag, eventFlag;
        std::array<BYTE, 4> before;  // deletion, normal, event, parking
        int mode;
        std::array<BYTE, 4> after;
    } const cases[] = {
        {2, 0, {0, 10, 10, 80}, SRM_THREE_WAY, {0, 10, 10, 80}},
        {2, 1, {0, 5, 45, 50}, SRM_THREE_WAY, {0, 40, 30, 30}},
        {2, 1, {0, 40, 30, 20}, SRM_THREE_WAY, {0, 40, 30, 30}},
        {0, 0, {0, 5, 5, 5}, SRM_NONE, {1, 5, 5, 5}},
        {1, 0, {0, 30, 70, 99}, SRM_TWO_WAY, {0, 30, 70, 99}},
        {0, 2, {0, 95, 5, 0}, SRM_TWO_WAY, {0, 50, 50, 0}},
    };
    // For example, {2, 1, 0/5/45/50} is three-way and becomes 0/40/30/30, while {0, 0} gives
    // SRM_NONE, sets the deletion byte to 1 and leaves the shares alone.
    for (const Case& c : cases) {
        std::array<BYTE, 4> v = c.before;
        // The four pointers point into v, so the function writes its repairs in place, and v is
        // then compared whole.
        EXPECT_EQ(CheckStorageRatio(c.parkingFlag, c.eventFlag, &v[0], &v[1], &v[2], &v[3]), c.mode);
        EXPECT_EQ(v, c.after);
    }
}

TEST(StorageRatio, ClicksOnTheMethod)
{
    // By file type with both flags off is refused: nothing written, time order stays checked.
    for (int code : {201, 205, 301, 302, 304, 306}) {
        // Method 1 with both flags off, which every listed code must refuse.
        Record record = recordOf(code, {1, 0, 0, {50, 50, 0}});
        // Kept to prove that a refused click leaves every byte of the record unchanged, not just
        // the method.
        const Record before = record;
        const StorageRatioResult refused = ClickStorageRatio(code, record.data(), kFileTypeRadio);
        EXPECT_EQ(refused.message, kBothFlagsOffMessageId) << code;
        EXPECT_EQ(refused.view.checked, kTimeOrderRadio) << code;
        EXPECT_EQ(record, before) << code;
    }

    // A click accepts 50/50/0 with both flags on (the sum is 100); the next load does not.
    Record record = recordOf(201, {1, 1, 1, {50, 50, 0}});
    // The method byte goes from 1 to 0 and the 50/50/0 shares are kept as they are.
    StorageRatioResult click = ClickStorageRatio(201, record.data(), kFileTypeRadio);
    EXPECT_EQ(stored(201, record), (std::array<int, 4>{0, 50, 50, 0}));
    EXPECT_EQ(click.view.thumbs, (SliderThumbs{50, 50, false}));
    EXPECT_TRUE(click.view.sliderShown);
    EXPECT_TRUE(click.view.ratioShown);
    // The load's result is ignored. Only the bytes it leaves behind are checked.
    LoadStorageRatio(201, record.data());
    EXPECT_EQ(stored(201, record), (std::array<int, 4>{0, 40, 30, 30}));

    struct Case {
        const char* name;
        int code;
        RatioBytes setup;
        UINT click;
        std::array<int, 4> after;
        std::optional<SliderThumbs> thumbs;
    } const cases[] = {
        {"201 event only",
         201,
         {1, 1, 0, {40, 30, 30}},
         kFileTypeRadio,
         {0, 50, 50, 0},
         SliderThumbs{50, 50, false}},
        {"201 parking only",
         201,
         {1, 0, 1, {30, 0, 70}},
         kFileTypeRadio,
         {0, 30, 0, 70},
         SliderThumbs{30, 70, false}},
        {"303 zero share accepted",
         303,
         {0, 0, 0, {60, 40, 0}},
         kFileTypeRadio,
         {1, 60, 40, 0},
         SliderThumbs{60, 40, false}},
        {"305 three-way",
         305,
         {1, 0, 2, {50, 50, 0}},
         kFileTypeRadio,
         {0, 40, 30, 30},
         SliderThumbs{40, 30, true}},
        {"305 two-way",
         305,
         {1, 1, 0, {70, 30, 0}},
         kFileTypeRadio,
         {0, 70, 30, 0},
         SliderThumbs{70, 30, false}},
        {"201 time order repairs the sum",
         201,
         {0, 1, 1, {10, 10, 10}},
         kTimeOrderRadio,
         {1, 40, 30, 30},
         std::nullopt},
        {"303 time order is 0", 303, {1, 1, 1, {40, 30, 30}}, kTimeOrderRadio, {0, 40, 30, 30}, std::nullopt},
        {"304 time order leaves the shares",
         304,
         {0, 1, 1, {10, 10, 10}},
         kTimeOrderRadio,
         {1, 10, 10, 10},
         std::nullopt},
    };
    // Each case starts from a new record. Every click here is accepted, so no message is expected
    // and the clicked button ends up checked.
    for (const Case& c : cases) {
        Record r = recordOf(c.code, c.setup);
        const StorageRatioResult result = ClickStorageRatio(c.code, r.data(), c.click);
        EXPECT_EQ(result.message, 0u) << c.name;
        EXPECT_EQ(stored(c.code, r), c.after) << c.name;
        EXPECT_EQ(result.view.checked, c.click) << c.name;
        // The slider and the ratio show only after a file-type click. Time-order cases expect no
        // thumbs at all.
        EXPECT_EQ(result.view.sliderShown, c.click == kFileTypeRadio) << c.name;
        EXPECT_EQ(result.view.ratioShown, c.click == kFileTypeRadio) << c.name;
        EXPECT_EQ(result.view.thumbs, c.thumbs) << c.name;
    }
}

TEST(StorageRatio, SliderSetsTheShares)
{
    struct Case {
        const char* name;
        std::array<int, 3> shares;
        int first, second, active;
        std::array<int, 4> after;
    } const cases[] = {
        {"two-way with an event share", {50, 50, 0}, 7, 0, 0, {0, 70, 30, 0}},
        {"two-way without an event share", {50, 0, 50}, 7, 0, 0, {0, 70, 0, 30}},
        {"three-way", {40, 30, 30}, 3, 8, 1, {0, 30, 50, 20}},
    };
    for (const Case& c : cases) {
        // Code 205 with both flags on, so the shares sit at bytes 13–15.
        Record record = recordOf(205, {0, 1, 1, c.shares});
        // The expected bytes read as tenths from the thumbs. Thumbs 3 and 8 give 30, then 80−30 =
        // 50, then 100−80 = 20. A single thumb at 7 gives 70, and the remaining 30 goes to
        // whichever of event or parking was non-zero before.
        const StorageRatioResult result = MoveStorageRatio(205, record.data(), c.first, c.second, c.active);
        EXPECT_EQ(stored(205, record), c.after) << c.name;
        EXPECT_TRUE(result.view.ratioShown) << c.name;
        // The view's event share must follow the stored event byte.
        EXPECT_EQ(result.view.event, c.after[2]) << c.name;
    }
}

TEST(StorageRatio, LabelsByTheShares)
{
    const RECT r200{100, 10, 190, 30};
    const RECT r202{300, 10, 400, 30};
    // The expected label boxes split the span from r200's left edge (100) to r202's right edge
    // (400) into three 100-wide thirds. Two labels take the first two thirds.
    const RECT first{100, 10, 200, 30}, second{200, 10, 300, 30}, third{300, 10, 400, 30};
    // Only the four fields the labels depend on are set. The rest of the view keeps its defaults.
    const auto labels = [&](bool shown, int n, int e, int p) {
        StorageRatioView view;
        view.ratioShown = shown;
        view.normal = n;
        view.event = e;
        view.parking = p;
        return RatioLabels(view, r200, r202);
    };
    EXPECT_EQ(labels(true, 40, 30, 30),
              (std::vector<RatioLabel>{
                  {first, kNormalLabelId, 40}, {second, kEventLabelId, 30}, {third, kParkingLabelId, 30}}));
    // A zero share gets no label, and the labels after it move up one box.
    EXPECT_EQ(labels(true, 70, 0, 30),
              (std::vector<RatioLabel>{{first, kNormalLabelId, 70}, {second, kParkingLabelId, 30}}));
    EXPECT_EQ(labels(true, 70, 30, 0),
              (std::vector<RatioLabel>{{first, kNormalLabelId, 70}, {second, kEventLabelId, 30}}));
    // With a zero normal share, no labels at all are expected, even though event and parking are
    // non-zero.
    EXPECT_TRUE(labels(true, 0, 50, 50).empty());
    // A hidden ratio gives no labels, whatever the shares.
    EXPECT_TRUE(labels(false, 40, 30, 30).empty());
}

}  // namespace
