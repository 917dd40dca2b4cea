#include "common/CardLayout.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>

namespace {

using kcvtest::TempDir;

void makeFolders(const TempDir& dir, const QStringList& names)
{
    for (const QString& name : names)
        ASSERT_TRUE(QDir().mkpath(dir.file(name)));
}

TEST(DetectCardLayout, TypeFoldersOnlyWithoutVideo)
{
    const struct {
        QStringList folders;
        QStringList files;
        CardLayout layout;
    } cases[] = {
        {{"Drive", "DriveEvent", "Manual", "Parking"}, {}, CARD_LAYOUT_TYPE_FOLDERS},
        {{"Drive", "DriveEvent", "Manual", "Parking", "VIDEO"}, {}, CARD_LAYOUT_FLAT},
        {{"Drive", "DriveEvent", "Parking"}, {}, CARD_LAYOUT_FLAT},
        {{"Drive", "DriveEvent", "Manual"}, {}, CARD_LAYOUT_FLAT},
        {{}, {}, CARD_LAYOUT_FLAT},
        // A copied card on a case-sensitive file system reads like the card.
        {{"DRIVE", "driveevent", "Manual", "PARKING"}, {}, CARD_LAYOUT_TYPE_FOLDERS},
        {{"Drive", "DriveEvent", "Manual", "Parking", "video"}, {}, CARD_LAYOUT_FLAT},
        // A file of that name counts like a folder.
        {{"Drive", "DriveEvent", "Parking"}, {"Manual"}, CARD_LAYOUT_TYPE_FOLDERS},
        {{"Drive", "DriveEvent", "Manual", "Parking"}, {"VIDEO"}, CARD_LAYOUT_FLAT},
    };
    for (const auto& c : cases) {
        TempDir dir;
        makeFolders(dir, c.folders);
        for (const QString& f : c.files)
            dir.write(f, "x");
        const QString where = c.folders.join(',') + " / " + c.files.join(',');
        EXPECT_EQ(DetectCardLayout(dir.path()), c.layout) << qPrintable(where);
        EXPECT_EQ(DetectCardLayout(dir.path() + "/"), c.layout) << qPrintable(where);
    }
}

TEST(EventTextExists, FindsEventTextInAnyCase)
{
    for (const char* name : {"Event/evt_20150101_120000.txt", "EVENT/EVT_20150101_120000.TXT"}) {
        TempDir card;
        card.write(name, "hit");
        const QString folder = card.path() + "/";
        EXPECT_TRUE(EventTextExists(folder, "20150101_120000")) << name;
        EXPECT_FALSE(EventTextExists(folder, "20150101_120001")) << name;
    }
    TempDir empty;
    EXPECT_FALSE(EventTextExists(empty.path() + "/", "20150101_120000"));
}

// A "setup" block: the tag at offset t, a u32 length, and the trigger byte 13 + length after t.
QByteArray setupWindow(int t, quint32 length, int triggerAt, char trigger, int size = 512)
{
    QByteArray w(size, '\0');
    w.replace(t, 5, "setup");
    if (t + 9 <= size) {
        for (int i = 0; i < 4; ++i)
            w[t + 5 + i] = char((length >> (8 * i)) & 0xFF);
    }
    if (triggerAt >= 0 && triggerAt < size)
        w[triggerAt] = trigger;
    return w;
}

// A first tag whose trigger lies past the window, then a second tag that would decode.
QByteArray firstOfTwoTags()
{
    QByteArray w = setupWindow(0, 600, -1, 0);
    w.replace(50, 5, "setup");
    w[63] = 1;
    return w;
}

TEST(ParkingTrigger, SetupBlockInTheRecording)
{
    const QByteArray noise(3000, 'x');
    const struct {
        const char* what;
        QByteArray bytes;
        ParkingTrigger trigger;
    } cases[] = {
        {"trigger 1", setupWindow(0, 0, 13, 1), PARKING_TRIGGER_PM},
        {"trigger 2", setupWindow(0, 0, 13, 2), PARKING_TRIGGER_PE},
        {"trigger 3", setupWindow(0, 0, 13, 3), PARKING_TRIGGER_UNKNOWN},
        {"length 20", setupWindow(100, 20, 133, 2), PARKING_TRIGGER_PE},
        {"no block", QByteArray(512, '\1'), PARKING_TRIGGER_UNKNOWN},
        {"trigger on the last byte", setupWindow(400, 98, 511, 1), PARKING_TRIGGER_PM},
        {"trigger past the window", setupWindow(400, 99, -1, 1), PARKING_TRIGGER_UNKNOWN},
        // T + 13 + L wraps in 32 bits (unsigned: to T + 12; signed: L reads as -256); the byte it
        // wraps to must not be taken.
        {"huge length", setupWindow(0, 0xFFFFFFFFu, 12, 1), PARKING_TRIGGER_UNKNOWN},
        {"negative length", setupWindow(300, 0xFFFFFF00u, 300 + 13 - 256, 1), PARKING_TRIGGER_UNKNOWN},
        {"length field past the window", setupWindow(505, 0, -1, 1), PARKING_TRIGGER_UNKNOWN},
        {"tag on the last offset", setupWindow(507, 0, -1, 1), PARKING_TRIGGER_UNKNOWN},
        // Only the first tag counts, even when a later one would decode.
        {"first tag decides", firstOfTwoTags(), PARKING_TRIGGER_UNKNOWN},
        // Short file: read whole, the rest of the window zero.
        {"short file", setupWindow(0, 0, 13, 1, 20), PARKING_TRIGGER_PM},
        {"short file, trigger past its end", setupWindow(0, 40, -1, 1, 20), PARKING_TRIGGER_UNKNOWN},
        {"empty file", QByteArray(), PARKING_TRIGGER_UNKNOWN},
        // Only the last 512 bytes are looked at.
        {"block in the tail", noise + setupWindow(10, 0, 23, 1), PARKING_TRIGGER_PM},
        {"block before the tail", setupWindow(0, 0, 13, 1) + noise, PARKING_TRIGGER_UNKNOWN},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const QString path = dir.write("pmr0_20150101_120000.avi", c.bytes);
        for (int model : {301, 304, 0})
            EXPECT_EQ(GetParkingTrigger(path, REC_EXT_AVI, model), c.trigger) << c.what << " model " << model;
    }
}

TEST(ParkingTrigger, MarkerAtTheEndOfModel302Recordings)
{
    const struct {
        QByteArray tail;
        ParkingTrigger trigger;
    } cases[] = {
        {QByteArray::fromHex("02005e00"), PARKING_TRIGGER_PM},
        {QByteArray::fromHex("0001005e"), PARKING_TRIGGER_PE},
        {QByteArray::fromHex("00000000"), PARKING_TRIGGER_UNKNOWN},
        {QByteArray::fromHex("01005e00"), PARKING_TRIGGER_PE},
        {QByteArray::fromHex("00015e00"), PARKING_TRIGGER_PV},
        {QByteArray::fromHex("02025e00"), PARKING_TRIGGER_PV2},
        {QByteArray::fromHex("0002025e"), PARKING_TRIGGER_PV2},
        {QByteArray::fromHex("0003005e"), PARKING_TRIGGER_UNKNOWN},
        // A marker in the third byte wins over one in the fourth.
        {QByteArray::fromHex("02005e5e"), PARKING_TRIGGER_PM},
        {QByteArray::fromHex("5e000000"), PARKING_TRIGGER_UNKNOWN},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const QString path = dir.write("pmr_20150101_120000.avi", QByteArray(700, 'v') + c.tail);
        EXPECT_EQ(GetParkingTrigger(path, REC_EXT_AVI, 302), c.trigger) << c.tail.toHex().constData();
    }
    TempDir dir;
    EXPECT_EQ(GetParkingTrigger(dir.write("short.avi", QByteArray::fromHex("025e00")), REC_EXT_AVI, 302),
              PARKING_TRIGGER_UNKNOWN);
    // The setup block means nothing on this model.
    EXPECT_EQ(GetParkingTrigger(dir.write("p.avi", setupWindow(0, 0, 13, 1)), REC_EXT_AVI, 302),
              PARKING_TRIGGER_UNKNOWN);
}

TEST(ParkingTrigger, CompanionDatFileOfHdModels)
{
    TempDir dir;
    const QString avi = dir.write("pmr_20150101_120000.avi", setupWindow(0, 0, 13, 2));
    dir.write("pmr_20150101_120000.dat", setupWindow(0, 0, 13, 1));
    const QString mp4 = dir.write("pmr_20150102_120000.mp4", "");
    dir.write("PMR_20150102_120000.DAT", setupWindow(0, 0, 13, 2));
    const QString lonely = dir.write("pmr_20150103_120000.avi", setupWindow(0, 0, 13, 1));
    const QString upper = dir.write("pmr_20150104_120000.AVI", setupWindow(0, 0, 13, 2));

    for (int model = 201; model <= 207; ++model) {
        EXPECT_EQ(GetParkingTrigger(avi, REC_EXT_AVI, model), PARKING_TRIGGER_PM) << model;
        EXPECT_EQ(GetParkingTrigger(mp4, REC_EXT_MP4, model), PARKING_TRIGGER_PE) << model;
        EXPECT_EQ(GetParkingTrigger(lonely, REC_EXT_AVI, model), PARKING_TRIGGER_UNKNOWN) << model;
        EXPECT_EQ(GetParkingTrigger(avi, REC_EXT_KSV, model), PARKING_TRIGGER_UNKNOWN) << model;
    }
    // ".AVI" is not replaced (the replacement is case-sensitive), so the recording itself is read.
    EXPECT_EQ(GetParkingTrigger(upper, REC_EXT_AVI, 203), PARKING_TRIGGER_PE);
    // Other models read the recording, not its companion.
    EXPECT_EQ(GetParkingTrigger(avi, REC_EXT_AVI, 301), PARKING_TRIGGER_PE);
}

TEST(ParkingTrigger, ModelsWithoutTriggerAndMissingFiles)
{
    TempDir dir;
    const QString path = dir.write("pmr_20150101_120000.avi", setupWindow(0, 0, 13, 1));
    for (int model : {101, 102, 303, 305, 306})
        EXPECT_EQ(GetParkingTrigger(path, REC_EXT_AVI, model), PARKING_TRIGGER_UNKNOWN) << model;
    EXPECT_EQ(GetParkingTrigger(dir.file("missing.avi"), REC_EXT_AVI, 301), PARKING_TRIGGER_UNKNOWN);
    EXPECT_EQ(GetParkingTrigger(dir.file("missing.avi"), REC_EXT_AVI, 302), PARKING_TRIGGER_UNKNOWN);
    EXPECT_EQ(GetParkingTrigger(dir.file("missing.avi"), REC_EXT_AVI, 201), PARKING_TRIGGER_UNKNOWN);
    // A folder in place of the file reads nothing.
    ASSERT_TRUE(QDir().mkpath(dir.file("folder.avi")));
    EXPECT_EQ(GetParkingTrigger(dir.file("folder.avi"), REC_EXT_AVI, 301), PARKING_TRIGGER_UNKNOWN);
}

}  // namespace
