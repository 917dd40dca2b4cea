#include "common/ModelTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

namespace {

// Every code the predicates are asked about: the table's codes, their neighbours, the markers the
// program uses for "no model" and the extremes of int.
std::vector<int> probedCodes()
{
    std::vector<int> codes = {INT_MIN, INT_MIN + 1, -1000, INT_MAX - 1, INT_MAX};
    for (int code = -2; code <= 1000; ++code)
        codes.push_back(code);
    return codes;
}

}  // namespace

TEST(ModelTable, PredicatesAnswerTrueForExactlyTheirCodes)
{
    const struct {
        const char* name;
        bool (*predicate)(int);
        std::set<int> trueCodes;
    } cases[] = {
        {"IsVgaModel", IsVgaModel, {101, 102}},
        {"IsOneCameraModel", IsOneCameraModel, {201, 202, 203, 204, 205, 206, 207}},
        {"IsFullHdModel", IsFullHdModel, {304, 305, 306}},
        {"ModelHasRearCamera", ModelHasRearCamera, {102, 301, 302, 303, 304, 305, 306}},
        {"ModelNeedsDataFile", ModelNeedsDataFile, {201, 202, 203, 204, 205, 206, 207}},
        {"ModelUsesVideoFolder", ModelUsesVideoFolder, {304, 305, 306}},
        {"ModelUsesMotionRectangle", ModelUsesMotionRectangle, {304, 305, 306}},
        {"ModelKeepsTelemetryInMp4Box", ModelKeepsTelemetryInMp4Box, {101, 102, 303}},
        {"ModelMarksParkingFiles", ModelMarksParkingFiles, {305, 306}},
        {"ModelSetsTimeFromPc", ModelSetsTimeFromPc, {204, 205, 206, 207, 301}},
        {"ModelHasWifi", ModelHasWifi, {203, 206}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int code : probedCodes())
            EXPECT_EQ(c.predicate(code), c.trueCodes.count(code) == 1) << code;
    }
}

TEST(ModelTable, FamilyAndCameraCountOfEveryCode)
{
    const std::set<int> vga = {101, 102};
    const std::set<int> oneCamera = {201, 202, 203, 204, 205, 206, 207};
    const std::set<int> twoCamera = {301, 302, 303};
    const std::set<int> fullHd = {304, 305, 306};
    const std::set<int> frontOnly = {101, 201, 202, 203, 204, 205, 206, 207};
    for (int code : probedCodes()) {
        SCOPED_TRACE(code);
        const ModelFamily expected = vga.count(code)         ? ModelFamily::Vga
                                     : oneCamera.count(code) ? ModelFamily::OneCameraHd
                                     : twoCamera.count(code) ? ModelFamily::TwoCameraHd
                                     : fullHd.count(code)    ? ModelFamily::FullHd
                                                             : ModelFamily::None;
        EXPECT_EQ(ModelFamilyOf(code), expected);
        const bool known = expected != ModelFamily::None;
        EXPECT_EQ(ModelCameraCount(code), !known ? 0 : frontOnly.count(code) ? 1 : 2);
    }
}

TEST(ModelTable, GraphRowsPerCode)
{
    for (int code : probedCodes()) {
        SCOPED_TRACE(code);
        const int expected = code == 101 || code == 102 || code == 303 ? 3 : code == 205 ? 5 : 4;
        EXPECT_EQ(ModelGraphRows(code), expected);
    }
}

TEST(ModelTable, BothRowsOfTheQhdCodeAgree)
{
    const ModelRow* plain = FindModelRow(MODEL_6100FHD, FALSE);
    const ModelRow* qhd = FindModelRow(MODEL_6100FHD, TRUE);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(qhd, nullptr);
    ASSERT_NE(plain, qhd);
    EXPECT_EQ(plain->family, qhd->family);
    EXPECT_EQ(plain->cameras, qhd->cameras);
    EXPECT_EQ(plain->recordSize, qhd->recordSize);
    // The predicates of a code read its first row: the columns they read must not differ by variant.
    EXPECT_EQ(plain->ratio, qhd->ratio);
    EXPECT_EQ(plain->timeZone, qhd->timeZone);
    EXPECT_EQ(plain->parkingPresets, qhd->parkingPresets);
    EXPECT_EQ(plain->parkingTrigger, qhd->parkingTrigger);
    EXPECT_EQ(plain->patchByte, qhd->patchByte);
}

// Unknown codes, a card without a usable settings file among them, have none of the record's
// columns; their recordings are searched for the "setup" tag.
TEST(ModelTable, UnknownCodesHaveNoColumns)
{
    for (int code : probedCodes()) {
        if (FirstModelRow(code))
            continue;
        SCOPED_TRACE(code);
        EXPECT_EQ(ModelStorageRatioFields(code), RATIO_NONE);
        EXPECT_EQ(ModelTimeZoneField(code), ZONE_NONE);
        EXPECT_EQ(ModelParkingPage(code), PARKING_PAGE_NONE);
        EXPECT_EQ(ModelParkingPresets(code), PRESETS_NONE);
        EXPECT_EQ(ModelParkingTriggerPlace(code), TRIGGER_SETUP_TAG);
        EXPECT_EQ(ModelFirmwarePatchByte(code), 0);
    }
}

// Each tagged row is found by its own tag, byte 18 before byte 19, and a header that names no row is
// a 110HD's.
TEST(ModelTable, SetupHeaderTagsFindTheirRows)
{
    for (const ModelRow& row : kModels) {
        if (row.setupTag.byte == 0)
            continue;
        SCOPED_TRACE(row.shownName);
        const int other = 0xEE;  // no tag's value
        const ModelRow& found = row.setupTag.byte == 18
                                    ? FindModelRowBySetupHeader(row.setupTag.value, other)
                                    : FindModelRowBySetupHeader(other, row.setupTag.value);
        EXPECT_EQ(&found, &row);
    }
    // Byte 18 wins over byte 19: 10 there names the 110SP whatever byte 19 says.
    EXPECT_EQ(FindModelRowBySetupHeader(10, 50).code, MODEL_110SP);
    const ModelRow& qhd = FindModelRowBySetupHeader(0, 81);
    EXPECT_EQ(qhd.code, MODEL_6100FHD);
    EXPECT_TRUE(qhd.qhd);
    EXPECT_EQ(FindModelRowBySetupHeader(0, 0).code, MODEL_110HD);
    EXPECT_EQ(FindModelRowBySetupHeader(255, 255).code, MODEL_110HD);
}

// The version list's names lead back to their rows, the 5100FHD under its older name; the VGA family
// has no name there, and names differing in case or spaces are other names.
TEST(ModelTable, ServerNamesFindTheirRows)
{
    for (const ModelRow& row : kModels) {
        if (*row.serverName) {
            EXPECT_EQ(FindModelRowByServerName(QString::fromLatin1(row.serverName)), &row) << row.serverName;
        }
    }
    const ModelRow* older = FindModelRowByServerName(QStringLiteral("KCV-5300HD"));
    ASSERT_NE(older, nullptr);
    EXPECT_EQ(older->code, MODEL_5100FHD);
    EXPECT_EQ(FindModelRowByServerName(QStringLiteral("KCV-5100FHD")), nullptr);
    for (const char* name : {"", "kcv-510hd", "KCV-510HD ", "KCV-VGA"})
        EXPECT_EQ(FindModelRowByServerName(QString::fromLatin1(name)), nullptr) << name;
}

// The predicates are usable where a constant is needed.
static_assert(IsVgaModel(MODEL_18G) && !IsVgaModel(MODEL_NONE));
static_assert(ModelGraphRows(MODEL_210L) == 5);
