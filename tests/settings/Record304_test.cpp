// The two forms of code 304 and their conversion.

#include "ExpectedBytes.h"

#include "settings/StructSetup.h"

#include <QtCore/QBuffer>

#include <cmath>
#include <limits>

namespace {

// Exercises the two forms of the 179-byte SetupRecord302 used for code 304. ConvertRecord304 with
// TRUE turns memory fields into file codes held in the same record bytes, and with FALSE it turns
// the codes back. SerializeRecord304 converts and writes 89 bytes, or reads up to 89 bytes, fills
// the rest from an optional template, and converts the merged bytes to memory form. A write
// converts the caller's record in place, so serialize takes its record by value and the caller
// keeps memory form. The tests cover each converted field, lossy and clamped cases, the round trip
// and the failure returns.
QByteArray serialize(SetupRecord302 record)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A null template and a write-only buffer; 1 is the success return.
    EXPECT_EQ(CStructSetup::SerializeRecord304(nullptr, buffer, TRUE, recordBytes(record)), 1);
    return bytes;
}

TEST(Record304, ConversionOfEachConvertedField)
{
    SetupRecord302 r{};
    r.cutoffLevels.set(0, 12.4f);
    r.cutoffLevels.set(1, 12.2f);
    r.cutoffLevels.set(2, 0.0f);
    r.cutoffLevels.set(3, 24.8f);
    r.timeZone = -1;
    r.reserved53 = 300;  // only the low byte reaches the file
    r.reserved121 = 1;
    r.cutoffMode = 1;
    r.motionRectRearX0 = 6;
    const QByteArray untouchedBefore = rawBytes(&r, 179);

    // Levels become tenths in 16 bits (12.4 to 124, 24.8 to 248, 0.0 to 0), the time zone -1
    // becomes the byte 255, and 300 keeps its low byte, 44.
    CStructSetup::ConvertRecord304(recordBytes(r), TRUE);
    EXPECT_EQ(r.cutoffLevelCodes.get(0), 124);
    EXPECT_EQ(r.cutoffLevelCodes.get(1), 122);
    EXPECT_EQ(r.cutoffLevelCodes.get(2), 0);
    EXPECT_EQ(r.cutoffLevelCodes.get(3), 248);
    EXPECT_EQ(r.timeZoneByte, 255);
    EXPECT_EQ(r.reserved53Code, 300 & 0xFF);
    EXPECT_EQ(r.reserved121Code, 1);
    EXPECT_EQ(r.cutoffModeCode, 1);

    // The memory field is cleared first, so the result of 44 proves the way back rebuilds it from
    // the stored code.
    r.reserved53 = 0;
    CStructSetup::ConvertRecord304(recordBytes(r), FALSE);
    // Back conversion divides the code by 10, so 124 returns exactly 12.4f.
    EXPECT_EQ(r.cutoffLevels.get(0), 12.4f);
    EXPECT_EQ(r.cutoffLevels.get(1), 12.2f);
    EXPECT_EQ(r.cutoffLevels.get(3), 24.8f);
    EXPECT_EQ(int(r.timeZone), -1);
    EXPECT_EQ(int(r.reserved53), 300 & 0xFF);

    // Bytes that carry no converted field are the same as before both conversions.
    const QByteArray after = rawBytes(&r, 179);
    // Spot checks across the record, both ends included, of bytes that lie outside every converted
    // field.
    for (int i : {0, 1, 2, 4, 19, 33, 36, 40, 45, 105, 113, 131, 157, 160, 178})
        EXPECT_EQ(after[i], untouchedBefore[i]) << "byte " << i;
}

// Protected files maps 0, 10, 20 and 30 to codes 0-3 and back. Any other memory value, such as 15
// or -5, becomes code 1 and returns as 10, and the unknown codes 4 and 255 also return 10.
TEST(Record304, ProtectedFilesCodesAreLossyByDesign)
{
    struct Case {
        int memory;
        int code;
        int back;
    } const cases[] = {{0, 0, 0}, {10, 1, 10}, {15, 1, 10}, {20, 2, 20}, {30, 3, 30}, {-5, 1, 10}};
    for (const Case& c : cases) {
        SetupRecord302 r{};
        r.protectedFiles = c.memory;
        CStructSetup::ConvertRecord304(recordBytes(r), TRUE);
        EXPECT_EQ(r.protectedFilesCode, c.code) << c.memory;
        CStructSetup::ConvertRecord304(recordBytes(r), FALSE);
        EXPECT_EQ(int(r.protectedFiles), c.back) << c.memory;
    }
    for (int code : {4, 255}) {
        SetupRecord302 r{};
        r.protectedFilesCode = BYTE(code);
        CStructSetup::ConvertRecord304(recordBytes(r), FALSE);
        EXPECT_EQ(int(r.protectedFiles), 10) << code;
    }
}

// NaN becomes 0, and levels that are infinite or out of range saturate at the int16 limits, so 1e9
// gives 32767 and -1e9 gives -32768.
TEST(Record304, LevelsOutsideTheI16RangeAreClampedNotUndefined)
{
    SetupRecord302 r{};
    r.cutoffLevels.set(0, std::numeric_limits<float>::quiet_NaN());
    r.cutoffLevels.set(1, 1e9f);
    r.cutoffLevels.set(2, -1e9f);
    r.cutoffLevels.set(3, std::numeric_limits<float>::infinity());
    r.cutoffLevels.set(4, 12.25f);  // 122.5 rounds away from zero
    CStructSetup::ConvertRecord304(recordBytes(r), TRUE);
    EXPECT_EQ(r.cutoffLevelCodes.get(0), 0);
    EXPECT_EQ(r.cutoffLevelCodes.get(1), 32767);
    EXPECT_EQ(r.cutoffLevelCodes.get(2), -32768);
    EXPECT_EQ(r.cutoffLevelCodes.get(3), 32767);
    EXPECT_EQ(r.cutoffLevelCodes.get(4), 123);
}

TEST(Record304, WriteLeavesFileFormAndReadRestoresTheRecord)
{
    const CStructSetup store;
    SetupRecord302 record = store.m_Current302;
    record.protectedFiles = 20;
    record.timeZone = -5;
    record.cutoffLevels.set(6, 11.8f);
    record.lcdEventLive = 1;
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    ASSERT_EQ(CStructSetup::SerializeRecord304(nullptr, out, TRUE, recordBytes(record)), 1);
    // In the 89 file bytes, byte 3 holds the time zone -5 as 251, and byte 39 holds code 2 for
    // protected files 20. The little-endian int16 at 43 + 2 × 6 holds level 6 (11.8) as 118, and
    // byte 88 holds lcdEventLive.
    ASSERT_EQ(bytes.size(), 89);
    EXPECT_EQ(record.protectedFilesCode, 2);  // the caller's record keeps its file-form bytes
    EXPECT_EQ(BYTE(bytes[3]), 251);
    EXPECT_EQ(BYTE(bytes[39]), 2);
    EXPECT_EQ(getLe<std::int16_t>(reinterpret_cast<const BYTE*>(bytes.constData()) + 43 + 12), 118);
    EXPECT_EQ(BYTE(bytes[88]), 1);

    SetupRecord302 back{};
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    // The template is null, so the bytes the file lacks keep what the zero-filled back held.
    ASSERT_EQ(CStructSetup::SerializeRecord304(nullptr, in, FALSE, recordBytes(back)), 1);
    EXPECT_EQ(int(back.protectedFiles), 20);
    EXPECT_EQ(int(back.timeZone), -5);
    EXPECT_EQ(back.cutoffLevels.get(6), 11.8f);
    EXPECT_EQ(back.lcdEventLive, 1);
    // Writing the restored record again reproduces the file exactly.
    EXPECT_EQ(serialize(back), bytes);
    // Bytes the file does not carry stay as they were without a template.
    EXPECT_EQ(back.reserved33, 0);
    EXPECT_EQ(uint64_t(back.motionMaskFront), 0u);
}

// A 60-byte file whose byte i is 200 - i is read over a record filled with 0xEE, with the 304
// default as template. File bytes reach the record with gaps: file 0-32 land at 0-32, record 33
// comes from the template, file 33 lands at 34, file 38 at 40 and file 40 at 130.
TEST(Record304, ShortFileFillsWhatItHoldsAndTheTemplateTheRest)
{
    const CStructSetup store;
    const SetupRecord302& templ = store.m_Default304;
    QByteArray file(60, '\0');
    for (int i = 0; i < 60; ++i)
        file[i] = char(200 - i);
    QBuffer in(&file);
    in.open(QIODevice::ReadOnly);
    SetupRecord302 record{};
    std::memset(recordBytes(record), 0xEE, sizeof record);
    ASSERT_EQ(CStructSetup::SerializeRecord304(recordBytes(templ), in, FALSE, recordBytes(record)), 1);

    const BYTE* got = recordBytes(record);
    const BYTE* t = recordBytes(templ);
    const auto fileByte = [&](int i) { return BYTE(file[i]); };
    for (int i = 0; i <= 32; ++i)
        EXPECT_EQ(got[i], fileByte(i)) << i;
    EXPECT_EQ(got[33], t[33]);
    EXPECT_EQ(got[34], fileByte(33));
    EXPECT_EQ(got[40], fileByte(38));
    EXPECT_EQ(got[130], fileByte(40));
    // File byte 59 is the low half of month 8's level; the high half stays the template's.
    EXPECT_EQ(got[149], fileByte(59));
    EXPECT_EQ(got[150], t[150]);
    for (int i = 151; i < 179; ++i)
        EXPECT_EQ(got[i], t[i]) << i;
    // The conversion to memory form ran on the merged bytes.
    EXPECT_EQ(int(record.timeZone), std::int8_t(fileByte(3)));
    // File byte 3 is 197, read as the int8 -59. Level 8 joins the template's high byte at 150 with
    // file byte 59 before the division by 10, and level 11 comes whole from the template.
    EXPECT_EQ(record.cutoffLevels.get(8), float(std::int16_t(t[150] << 8 | fileByte(59))) / 10.0f);
    EXPECT_EQ(record.cutoffLevels.get(11), 12.2f);
    EXPECT_EQ(uint64_t(record.motionMaskRear), uint64_t(templ.motionMaskRear));
}

// A null record returns 0 and writes nothing. A write to a buffer opened read-only still returns
// 1, and its failure shows only in the error text.
TEST(Record304, NullRecordDoesNothingAndFailedWriteIsReported)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_EQ(CStructSetup::SerializeRecord304(nullptr, buffer, TRUE, nullptr), 0);
    EXPECT_TRUE(bytes.isEmpty());

    QByteArray readOnly;
    QBuffer closed(&readOnly);
    closed.open(QIODevice::ReadOnly);
    SetupRecord302 record = CStructSetup().m_Default304;
    QString error;
    EXPECT_EQ(CStructSetup::SerializeRecord304(nullptr, closed, TRUE, recordBytes(record), &error), 1);
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
