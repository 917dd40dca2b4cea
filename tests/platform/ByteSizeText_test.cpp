/*
 * Checks StrFormatByteSize: below 1024 it gives the exact byte count, above it three significant
 * digits cut, not rounded, so 10239 bytes (9.999 KB) shows 9.99 KB, and 1000 KB or more moves up a
 * unit, as 0.97 MB.
 */
#include "platform/ByteSizeText.h"

#include <gtest/gtest.h>

TEST(StrFormatByteSize, ThreeSignificantDigitsCutInPowersOf1024)
{
    struct Case {
        quint64 bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},           {532, "532 bytes"},
        {1023, "1023 bytes"},     {1024, "1.00 KB"},
        {1340, "1.30 KB"},        {10239, "9.99 KB"},
        {23506, "22.9 KB"},       {1023999, "999 KB"},
        {1024000, "0.97 MB"},     {1048576, "1.00 MB"},
        {2400016, "2.28 MB"},     {2400000000u, "2.23 GB"},
        {4294967295u, "3.99 GB"}, {1099511627776ull, "1.00 TB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrFormatByteSize(c.bytes), c.text) << c.bytes;
}
