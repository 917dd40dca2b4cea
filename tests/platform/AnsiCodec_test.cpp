#include "platform/AnsiCodec.h"

#include <gtest/gtest.h>

TEST(AnsiCodec, CodePageFollowsTheCountry)
{
    EXPECT_EQ(ansiCodePageFor(82), AnsiCodePage::Cp949);
    EXPECT_EQ(ansiCodePageFor(1), AnsiCodePage::Cp1252);
    EXPECT_EQ(ansiCodePageFor(0), AnsiCodePage::Cp1252);
}

TEST(AnsiCodec, EncodesAndDecodesWithQuestionMarksForTheRest)
{
    struct Case {
        int country;
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {82, QString::fromUtf8("한글 A1"), QByteArray("\xC7\xD1\xB1\xDB A1")},
        {1, QString::fromUtf8("Café €5"),
         QByteArray("Caf\xE9 \x80"
                    "5")},
        {1, QString::fromUtf8("한A"), QByteArray("?A")},
        {82, QString::fromUtf8("A😀B"), QByteArray("A?B")},
        {82, QString(), QByteArray()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toAnsi(c.text, c.country), c.bytes) << c.text.toStdString();
        if (!c.bytes.contains('?')) {
            EXPECT_EQ(fromAnsi(c.bytes, c.country), c.text) << c.text.toStdString();
        }
    }
}

TEST(AnsiCodec, DecodingStopsAtNulAndMarksBadBytes)
{
    EXPECT_EQ(fromAnsi(QByteArray("AB\0CD", 5), 1), "AB");
    EXPECT_EQ(fromAnsi("\xC7\xD1\0\0\0", 5, 82), QString::fromUtf8("한"));
    // 0x81 has no character in Windows-1252; a lone lead byte ends a CP949 text short.
    EXPECT_EQ(fromAnsi(QByteArray("A\x81"
                                  "B"),
                       1),
              "A?B");
    EXPECT_EQ(fromAnsi(QByteArray("A\xC7"), 82), "A?");
    // A bad pair at the very end that the converter consumes whole: one mark, and the reading ends.
    EXPECT_EQ(fromAnsi(QByteArray("[VKozi\xA2\xE8"), 82), "[VKozi?");
}

TEST(AnsiCodec, StoredKoreanReadsAsKoreanOnEveryCountry)
{
    struct Case {
        int country;
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        // The editor's own default name and a name typed on a Korean system, read elsewhere.
        {1, QByteArray("Security LED \xBC\xB3\xC1\xA4"), QString::fromUtf8("Security LED 설정")},
        {1, QByteArray("\xC1\xD6\xC2\xF7 \xBE\xCB\xB8\xB2"), QString::fromUtf8("주차 알림")},
        {82, QByteArray("\xC1\xD6\xC2\xF7"), QString::fromUtf8("주차")},
        // Windows-1252 text: single letters between plain ones, letters outside the syllable
        // pairs, a lead byte without its trail.
        {1, QByteArray("Caf\xE9"), QString::fromUtf8("Café")},
        {1, QByteArray("\xA9 2024"), QString::fromUtf8("© 2024")},
        {1, QByteArray("ok \xBC"), QString::fromUtf8("ok ¼")},
        {1, QByteArray("plain"), "plain"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fromStoredText(c.bytes, c.country), c.text) << c.bytes.toHex().toStdString();
        EXPECT_EQ(toStoredText(c.text, c.country), c.bytes) << c.text.toStdString();
    }
    // Text neither code page holds whole keeps the country's, with '?' for the rest.
    EXPECT_EQ(toStoredText(QString::fromUtf8("Café 주차"), 1), QByteArray("Caf\xE9 ??"));
}
