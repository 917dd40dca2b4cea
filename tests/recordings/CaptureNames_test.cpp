/*
 * Checks capture naming: captureFolder picks a folder from a model, a volume name and three base
 * paths, and captureFileName turns a recording name and milliseconds into a picture name with
 * seconds to one decimal, fitted within 255 bytes.
 */
#include "recordings/CaptureNames.h"

#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QLocale>

#include <clocale>

TEST(CaptureNames, FolderByModelAndCard)
{
    // Models 101 and 102 expect the first base whatever the volume; elsewhere volume "I2" expects
    // the third base.
    struct Case {
        int model;
        QString volume;
        QString folder;
    } cases[] = {
        {101, "I2", "/vga/Capture/"},
        {102, "CARD", "/vga/Capture/"},
        {302, "I2", "/desk/VU-VOVEREVO/Capture/"},
        {0, "I2", "/desk/VU-VOVEREVO/Capture/"},
        {304, "I2 ", "/hd/Capture/"},
        {201, "", "/hd/Capture/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(captureFolder({c.model, c.volume, "/vga/", "/hd/", "/desk"}), c.folder) << c.model;
}

TEST(CaptureNames, SecondsWithOneDecimalInEveryLocale)
{
    // Rounded to the nearest tenth: 999 ms gives 1.0, not 0.9.
    const std::pair<qint64, QString> cases[] = {
        {65432, "rec0_20130405_101112_65.4.png"},   {0, "rec0_20130405_101112_0.0.png"},
        {125000, "rec0_20130405_101112_125.0.png"}, {65449, "rec0_20130405_101112_65.4.png"},
        {999, "rec0_20130405_101112_1.0.png"},
    };
    const QLocale oldQt;
    // Copied into a string because the next setlocale call may overwrite the text it returns.
    const std::string oldC = std::setlocale(LC_ALL, nullptr);
    QLocale::setDefault(QLocale(QLocale::German));
    std::setlocale(LC_ALL, "de_DE.UTF-8");  // where installed
    for (const auto& [ms, name] : cases)
        EXPECT_EQ(captureFileName("rec0_20130405_101112.avi", ms), name) << ms;
    std::setlocale(LC_ALL, oldC.c_str());
    QLocale::setDefault(oldQt);
    EXPECT_EQ(captureFileName("240302-140500.mp4", 1500), "240302-140500_1.5.png");
    // Names up to the limit of 255 bytes give a picture name that fits too.
    for (const QString& stem : {QString(251, u'r'), QString(83, QChar(0xAC00)) + "rr"}) {
        const QString picture = captureFileName(stem + ".avi", 65432);
        EXPECT_EQ(QFile::encodeName(picture).size(), 255);
        EXPECT_TRUE(picture.endsWith("_65.4.png"));
        // chopped(9) drops "_65.4.png", leaving the part of the stem that was kept, which must
        // begin the original stem.
        EXPECT_TRUE(stem.startsWith(picture.chopped(9)));
    }
}
