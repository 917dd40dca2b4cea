/*
 * Tests how the program tells a dashcam model from its card: decoding the 32-byte `setup.bin` or
 * DVR header, reading it from disk, and probing a root for which kind of source it holds. It also
 * covers settings paths that keep the card's on-disk case, auto-finding a card among fake
 * removable volumes, and reading the activation text. `FindSource` picks `g_SourceRoot` and a
 * `SourceKind`, and `IdentifySource` reads the header through the replaceable setup-file opener
 * and sets `g_ModelCode`, `g_IsQhdModel` and `g_ChannelCode`. `ReadDeviceVersionInfo` runs the
 * same search for the update texts. The tests set these globals before each call because they
 * persist between tests.
 */
#include "common/DeviceIdentification.h"
#include "common/ProgramState.h"
#include "platform/ProgramVersion.h"
#include "platform/RemovableVolumes.h"
#include "platform/StringTable.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>

namespace {

using kcvtest::TempDir;

// Bytes 0, 1, 30 and 31 are fixed at 1, 2, 3, 4 so that only bytes 18 and 19 vary the model. The
// expected firmware number 123 fits bytes 0, 1 and 30 read as digits, and a zero byte 30 gives
// 120.
std::array<BYTE, 32> header(int b18, int b19)
{
    std::array<BYTE, 32> h{};
    h[0] = 1;
    h[1] = 2;
    h[18] = BYTE(b18);
    h[19] = BYTE(b19);
    h[30] = 3;
    h[31] = 4;
    return h;
}

// Copies the 32 header bytes, then pads with zeros or truncates to `size`. A size of 30 drops
// bytes 30 and 31, as on a short model-201 file.
QByteArray bytesOf(const std::array<BYTE, 32>& h, int size = 32)
{
    QByteArray b(reinterpret_cast<const char*>(h.data()), 32);
    b.resize(size, '\0');
    return b;
}

// A known byte 18 picks among 201–207. An unknown byte 18, such as 99, leaves byte 19 to decide,
// and neither known falls back to 201. Model 305 has a shown name that differs from its server
// name, and byte 19 = 81 is the QHD flavour of 306.
TEST(IdentifySetupHeader, ModelTable)
{
    const struct {
        int b18, b19;
        int model;
        BOOL qhd;
        const char* shown;
        const char* server;
        int recordSize;
        const char* firmware;
    } cases[] = {
        {0, 0, 201, FALSE, "KCV-110HD", "KCV-110HD", 30, "1.2"},
        {99, 99, 201, FALSE, "KCV-110HD", "KCV-110HD", 30, "1.2"},
        {10, 0, 202, FALSE, "KCV-110SP", "KCV-110SP", 37, "1.2"},
        {12, 0, 203, FALSE, "KCV-110SPW", "KCV-110SPW", 155, "1.2"},
        {20, 0, 204, FALSE, "KCV-210HD", "KCV-210HD", 38, "1.2"},
        {21, 0, 205, FALSE, "KCV-210L", "KCV-210L", 40, "1.2"},
        {25, 0, 206, FALSE, "KCV-260HD", "KCV-260HD", 146, "1.2"},
        {11, 0, 207, FALSE, "KCV-1300HD", "KCV-1300HD", 42, "1.2"},
        {0, 50, 301, FALSE, "KCV-510HD", "KCV-510HD", 44, "1.2"},
        {0, 200, 302, FALSE, "KCV-2300HD", "KCV-2300HD", 129, "1.2.3"},
        {0, 210, 303, FALSE, "KCV-3300HD", "KCV-3300HD", 48, "1.2.4"},
        {0, 77, 304, FALSE, "KCV-7100FHD", "KCV-7100FHD", 89, "1.2.3"},
        {0, 55, 305, FALSE, "KCV-5100FHD", "KCV-5300HD", 88, "1.2.3"},
        {0, 51, 306, FALSE, "KCV-6100FHD(X1)", "KCV-6100FHD(X1)", 88, "1.2.3"},
        {0, 81, 306, TRUE, "KCV-8100QHD", "KCV-8100QHD", 88, "1.2.3"},
        // Byte 18 wins over byte 19.
        {25, 77, 206, FALSE, "KCV-260HD", "KCV-260HD", 146, "1.2"},
        {99, 51, 306, FALSE, "KCV-6100FHD(X1)", "KCV-6100FHD(X1)", 88, "1.2.3"},
    };
    for (const auto& c : cases) {
        const DeviceIdentity id = IdentifySetupHeader(header(c.b18, c.b19));
        SCOPED_TRACE(testing::Message() << "bytes 18/19 = " << c.b18 << "/" << c.b19);
        EXPECT_EQ(id.modelCode, c.model);
        EXPECT_EQ(id.isQhd, c.qhd);
        EXPECT_EQ(id.shownName, c.shown);
        EXPECT_EQ(id.serverName, c.server);
        EXPECT_EQ(id.recordSize, c.recordSize);
        EXPECT_EQ(id.firmwareText, c.firmware);
        // Byte 30 counts for every model, 303 included.
        EXPECT_EQ(id.firmwareNumber, 123);
    }
}

TEST(IdentifyDvrSetupHeader, RearChannelAndVersionBytes)
{
    // Bytes 10 and 11 give the firmware text: 12 and 3 read as "2.3", and 9 and 3 as "9.3". The
    // boolean alone switches 101 to 102.
    std::array<BYTE, 32> h{};
    h[10] = 12;
    h[11] = 3;
    DeviceIdentity id = IdentifyDvrSetupHeader(h, false);
    EXPECT_EQ(id.modelCode, 101);
    EXPECT_EQ(id.shownName, "KCV-VGA");
    EXPECT_EQ(id.serverName, "");
    EXPECT_EQ(id.recordSize, 48);
    EXPECT_EQ(id.firmwareText, "2.3");
    h[10] = 9;
    id = IdentifyDvrSetupHeader(h, true);
    EXPECT_EQ(id.modelCode, 102);
    EXPECT_EQ(id.firmwareText, "9.3");
}

TEST(ReadSetupHeader, ShortEmptyAndMissingFiles)
{
    TempDir dir;
    // `fileSize` reports the real length of 129 while `bytes` holds only the first 32.
    const QByteArray full = bytesOf(header(0, 200), 129);
    SetupHeader h = ReadSetupHeader(dir.write("full.bin", full));
    EXPECT_TRUE(h.opened);
    EXPECT_EQ(h.fileSize, 129);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(h.bytes.data()), 32), full.left(32));

    // A 30-byte model-201 file: bytes 30 and 31 read as 0.
    h = ReadSetupHeader(dir.write("short.bin", bytesOf(header(0, 0), 30)));
    EXPECT_TRUE(h.opened);
    EXPECT_EQ(h.fileSize, 30);
    EXPECT_EQ(h.bytes[30], 0);
    EXPECT_EQ(h.bytes[31], 0);
    EXPECT_EQ(IdentifySetupHeader(h.bytes).firmwareNumber, 120);

    // An empty file still counts as opened, with all bytes zero, and identifies as the fallback
    // model 201.
    h = ReadSetupHeader(dir.write("empty.bin", ""));
    EXPECT_TRUE(h.opened);
    EXPECT_EQ(h.fileSize, 0);
    EXPECT_EQ(h.bytes, (std::array<BYTE, 32>{}));
    EXPECT_EQ(IdentifySetupHeader(h.bytes).modelCode, 201);

    EXPECT_FALSE(ReadSetupHeader(dir.file("missing.bin")).opened);
}

// `DVR_setup.bin` beats `setup.bin`, which beats a `VIDEO` folder, and folder and file names match
// in any case. Only the video case writes a model, 304.
TEST(ProbeSourceKind, OrderAndCaseOnTheCard)
{
    const struct {
        QStringList files;
        QStringList folders;
        SourceKind kind;
    } cases[] = {
        {{"Setup/DVR_setup.bin", "Setup/setup.bin"}, {"VIDEO"}, SOURCE_DVR_SETUP},
        {{"Setup/setup.bin"}, {"VIDEO"}, SOURCE_SETUP},
        {{}, {"VIDEO"}, SOURCE_VIDEO_FOLDER},
        {{}, {}, SOURCE_NONE},
        {{"Setup/other.bin"}, {"Drive"}, SOURCE_NONE},
        {{"SETUP/SETUP.BIN"}, {}, SOURCE_SETUP},
        {{"setup/dvr_SETUP.BIN"}, {}, SOURCE_DVR_SETUP},
        {{}, {"video"}, SOURCE_VIDEO_FOLDER},
    };
    for (const auto& c : cases) {
        TempDir card;
        for (const QString& f : c.files)
            card.write(f, bytesOf(header(0, 55)));
        for (const QString& f : c.folders)
            ASSERT_TRUE(QDir().mkpath(card.file(f)));
        SCOPED_TRACE(qPrintable(c.files.join(',') + " / " + c.folders.join(',')));
        // Cleared each round because the probe writes `g_ModelCode` only for a `VIDEO` folder.
        g_ModelCode = 0;
        EXPECT_EQ(ProbeSourceKind(card.path() + "/"), c.kind);
        EXPECT_EQ(g_ModelCode, c.kind == SOURCE_VIDEO_FOLDER ? 304 : 0);
    }
}

TEST(ProbeVideoFolder, LeavesKindAloneWithoutVideo)
{
    TempDir card;
    SourceKind kind = SOURCE_SETUP;
    EXPECT_FALSE(ProbeVideoFolder(kind, card.path()));
    EXPECT_EQ(kind, SOURCE_SETUP);
    EXPECT_EQ(g_ModelCode, 0);
    ASSERT_TRUE(QDir().mkpath(card.file("VIDEO")));
    EXPECT_TRUE(ProbeVideoFolder(kind, card.path()));
    EXPECT_EQ(kind, SOURCE_VIDEO_FOLDER);
    EXPECT_EQ(g_ModelCode, 304);
}

// A missing separator is added. When a case-different settings folder exists, the DVR path reuses
// that folder but keeps its own file name.
TEST(SettingsPaths, SeparatorInsertedAndCardCaseKept)
{
    TempDir card;
    SetSettingsPaths(card.path());
    EXPECT_EQ(g_SetupPath, card.path() + "/Setup/setup.bin");
    EXPECT_EQ(g_DvrSetupPath, card.path() + "/Setup/DVR_setup.bin");
    SetSettingsPaths(card.path() + "/");
    EXPECT_EQ(g_SetupPath, card.path() + "/Setup/setup.bin");

    // A copied card whose names differ in case: the settings file is named as it is on disk, so
    // that a later save replaces it instead of creating a second file.
    card.write("SETUP/SETUP.BIN", "x");
    SetSettingsPaths(card.path() + "/");
    EXPECT_EQ(g_SetupPath, card.path() + "/SETUP/SETUP.BIN");
    EXPECT_EQ(g_DvrSetupPath, card.path() + "/SETUP/DVR_setup.bin");
}

TEST(SettingsFilePath, SeparatorEmptyRootAndCardCase)
{
    TempDir card;
    EXPECT_EQ(SettingsFilePath(card.path(), "setup.bin"), card.path() + "/Setup/setup.bin");
    // An empty root gives a path relative to the working directory.
    EXPECT_EQ(SettingsFilePath(QString(), "setup.bin"), "Setup/setup.bin");
    card.write("SETUP/SETUP.BIN", "x");
    EXPECT_EQ(SettingsFilePath(card.path() + "/", "setup.bin"), card.path() + "/SETUP/SETUP.BIN");
    EXPECT_EQ(SettingsFilePath(card.path(), "DVR_setup.bin"), card.path() + "/SETUP/DVR_setup.bin");
}

// Opens like QFile, but refuses any write access, as a locked card mounted read-only would.
bool readOnlyMedium(QFile& file, QIODevice::OpenMode mode)
{
    if (mode & QIODevice::WriteOnly)
        return false;
    return file.open(mode);
}

// Stands in for a file that cannot be opened at all, while the file still exists on disk.
bool refuseAll(QFile&, QIODevice::OpenMode)
{
    return false;
}

// `FindSource(FALSE)` probes only the root set here, unlike the `TRUE` form used by the auto-find
// tests. `rows` and `rear` go straight to `IdentifySource`.
class OpenedSource : public testing::Test {
protected:
    // Opens a chosen folder as the main window does around its recording scan.
    DeviceIdentity open(const QString& root, int rows = 1, bool rear = false)
    {
        g_SourceRoot = root;
        const SourceKind kind = FindSource(FALSE);
        return IdentifySource(kind, rows, rear);
    }
    TempDir card;
};

TEST_F(OpenedSource, SetupFileGivesModelSizesAndVersion)
{
    setSetupFileOpener(readOnlyMedium);
    card.write("Setup/setup.bin", bytesOf(header(0, 55), 88));
    const DeviceIdentity id = open(card.path() + "/");
    // Byte 19 = 55 gives 305 shown as "KCV-5100FHD". The sizes come from the 88-byte file, and the
    // channel stays −1 when a settings file identifies the card.
    EXPECT_EQ(g_ModelCode, 305);
    EXPECT_TRUE(id.fileRead);
    EXPECT_EQ(id.setupFileSize, 88);
    EXPECT_EQ(id.recordSize, 88);
    EXPECT_EQ(id.shownName, "KCV-5100FHD");
    EXPECT_EQ(id.firmwareText, "1.2.3");
    EXPECT_EQ(g_ChannelCode, -1);
}

TEST_F(OpenedSource, UnreadableSetupFileLeavesNoModel)
{
    card.write("Setup/setup.bin", bytesOf(header(0, 55), 88));
    // The file is present, but a refused open leaves model 0 and both sizes 0.
    setSetupFileOpener(refuseAll);
    const DeviceIdentity id = open(card.path() + "/");
    EXPECT_EQ(g_ModelCode, 0);
    EXPECT_FALSE(id.fileRead);
    EXPECT_EQ(id.setupFileSize, 0);
    EXPECT_EQ(id.recordSize, 0);
}

// `g_IsQhdModel` is recomputed on every open, so switching cards clears or sets it even though
// both cards are model 306.
TEST_F(OpenedSource, QhdFollowsTheCardNowOpen)
{
    TempDir other;
    card.write("Setup/setup.bin", bytesOf(header(0, 81), 88));
    other.write("Setup/setup.bin", bytesOf(header(0, 51), 88));
    EXPECT_EQ(open(card.path()).shownName, "KCV-8100QHD");
    EXPECT_EQ(g_ModelCode, 306);
    EXPECT_TRUE(g_IsQhdModel);
    EXPECT_EQ(open(other.path()).shownName, "KCV-6100FHD(X1)");
    EXPECT_EQ(g_ModelCode, 306);
    EXPECT_FALSE(g_IsQhdModel);
    open(card.path());
    EXPECT_TRUE(g_IsQhdModel);
    // A source that is not even a card clears it too.
    TempDir plain;
    open(plain.path(), 0);
    EXPECT_FALSE(g_IsQhdModel);
    EXPECT_EQ(g_ModelCode, 0);
}

// The DVR header wins even beside `setup.bin`. With 0 rows the rear flag is ignored and the model
// stays 101, while 3 rows with rear give 102.
TEST_F(OpenedSource, DvrSetupWinsAndRowsDecideTheChannels)
{
    std::array<BYTE, 32> dvr{};
    dvr[10] = 12;
    dvr[11] = 3;
    card.write("Setup/DVR_setup.bin", bytesOf(dvr, 48));
    card.write("Setup/setup.bin", bytesOf(header(0, 55), 88));
    const struct {
        int rows;
        bool rear;
        int model;
    } cases[] = {{0, false, 101}, {0, true, 101}, {3, false, 101}, {3, true, 102}};
    for (const auto& c : cases) {
        const DeviceIdentity id = open(card.path(), c.rows, c.rear);
        EXPECT_EQ(g_ModelCode, c.model) << c.rows << c.rear;
        EXPECT_TRUE(id.fileRead);
        EXPECT_EQ(id.setupFileSize, 48);
        EXPECT_EQ(id.recordSize, 48);
        EXPECT_EQ(id.firmwareText, "2.3");
    }
    // With the file refused, the model still follows rows and rear, but nothing is read and the
    // record size stays 0.
    setSetupFileOpener(refuseAll);
    const DeviceIdentity id = open(card.path(), 3, true);
    EXPECT_EQ(g_ModelCode, 102);
    EXPECT_FALSE(id.fileRead);
    EXPECT_EQ(id.recordSize, 0);
}

// A `VIDEO` folder gives 304 without reading any file. A folder of copied recordings has no model,
// and only rows > 0 set a channel: 201 front-only, 301 with rear.
TEST_F(OpenedSource, VideoFolderOrRecordingsOnly)
{
    ASSERT_TRUE(QDir().mkpath(card.file("VIDEO")));
    DeviceIdentity id = open(card.path(), 0);
    EXPECT_EQ(g_ModelCode, 304);
    EXPECT_FALSE(id.fileRead);
    EXPECT_EQ(id.setupFileSize, 0);

    TempDir copy;
    const struct {
        int rows;
        bool rear;
        int channel;
    } cases[] = {{0, false, -1}, {0, true, -1}, {2, false, 201}, {2, true, 301}};
    for (const auto& c : cases) {
        open(copy.path(), c.rows, c.rear);
        EXPECT_EQ(g_ModelCode, 0);
        EXPECT_EQ(g_ChannelCode, c.channel) << c.rows << c.rear;
    }
}

// Stale seeds prove every field is rewritten. A settings file gives the server name, so 305 shows
// as "KCV-5300HD", yet `g_ModelCode` ends at 0. A DVR header gives empty texts and −1, and only
// the `VIDEO` probe leaves a model.
TEST(ReadDeviceVersionInfo, UpdateTextsOfTheChosenSource)
{
    setSetupFileOpener(readOnlyMedium);
    const struct {
        QByteArray setup;
        QByteArray dvr;
        bool video;
        int model;
        const char* name;
        const char* version;
        int number;
    } cases[] = {
        {bytesOf(header(0, 55), 88), {}, false, 0, "KCV-5300HD", "1.2.3", 123},
        {bytesOf(header(0, 210), 48), {}, false, 0, "KCV-3300HD", "1.2.4", 123},
        {bytesOf(header(20, 0), 38), {}, false, 0, "KCV-210HD", "1.2", 123},
        {bytesOf(header(0, 0), 30), {}, false, 0, "KCV-110HD", "1.2", 120},
        {bytesOf(header(0, 55), 88), QByteArray(48, '\0'), false, 0, "", "", -1},
        // The VIDEO probe sets 304 and the update check leaves it.
        {{}, {}, true, 304, "", "", -1},
        {{}, {}, false, 0, "", "", -1},
    };
    for (const auto& c : cases) {
        TempDir card;
        if (!c.setup.isEmpty())
            card.write("Setup/setup.bin", c.setup);
        if (!c.dvr.isEmpty())
            card.write("Setup/DVR_setup.bin", c.dvr);
        if (c.video) {
            ASSERT_TRUE(QDir().mkpath(card.file("VIDEO")));
        }
        g_SourceRoot = card.path() + "/";
        g_ModelCode = 999;
        g_InfoFolderFound = TRUE;
        g_FirmwareVersion = "stale";
        g_DeviceModelName = "stale";
        ReadDeviceVersionInfo();
        SCOPED_TRACE(c.name);
        EXPECT_EQ(g_SourceRoot, card.path() + "/");
        EXPECT_EQ(g_ModelCode, c.model);
        EXPECT_EQ(g_DeviceModelName, c.name);
        EXPECT_EQ(g_FirmwareVersion, c.version);
        EXPECT_EQ(g_FirmwareNumber, c.number);
        EXPECT_FALSE(g_InfoFolderFound);
        EXPECT_EQ(g_ViewerItemName, "Viewer");
        EXPECT_EQ(g_UpdaterItemName, "Updater");
        EXPECT_EQ(g_ViewerVersion, programVersion());
        EXPECT_EQ(g_UpdaterVersion, programVersion());
    }
}

// Describes a machine whose removable volumes are mounted at the given folders (SD card readers,
// which count as removable by their device name), and puts the real machine back afterwards.
class FakeVolumes {
public:
    // Writes one mountinfo line per root, with mount ID 40+n, device 179:n+1, a vfat filesystem
    // and an `mmcblk` source. `saved_` is taken before `setVolumeRoots` and put back by the
    // destructor.
    explicit FakeVolumes(const QStringList& mountRoots) : saved_(volumeRoots())
    {
        QByteArray mountInfo;
        int n = 0;
        for (const QString& root : mountRoots) {
            mountInfo += QByteArray::number(40 + n) + " 1 179:" + QByteArray::number(n + 1) + " / " +
                         root.toUtf8() + " rw - vfat /dev/mmcblk" + QByteArray::number(n) + "p1 rw\n";
            ++n;
        }
        VolumeRoots roots;
        roots.mountInfo = sys_.write("mountinfo", mountInfo);
        roots.sysClassBlock = sys_.file("block");
        roots.byLabel = sys_.file("by-label");
        setVolumeRoots(roots);
    }
    ~FakeVolumes() { setVolumeRoots(saved_); }

private:
    TempDir sys_;
    VolumeRoots saved_;
};

class AutoFind : public testing::Test {
protected:
    // Cards a, b, c, ... below one folder, so that their mount roots sort in that order.
    QString cardRoot(int i) const { return machine.path() + "/" + QChar('a' + i) + "/"; }
    // Creates the mount folders, which the fake mountinfo only names.
    void makeCards(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(QDir().mkpath(cardRoot(i)));
    }
    QStringList roots(int count) const
    {
        QStringList list;
        for (int i = 0; i < count; ++i)
            list << cardRoot(i);
        return list;
    }
    TempDir machine;
};

// Volumes are tried in mount order. The first one with a settings file (in any case) or a video
// folder wins, and its path keeps the on-disk "SETUP". Adding "Video" to volume a then makes the
// earlier volume win.
TEST_F(AutoFind, FirstVolumeWithSettingsFileOrVideo)
{
    makeCards(3);
    FakeVolumes volumes(roots(3));
    machine.write("b/SETUP/setup.bin", bytesOf(header(0, 77), 89));
    machine.write("c/Setup/DVR_setup.bin", QByteArray(48, '\0'));
    EXPECT_EQ(FindSource(TRUE), SOURCE_SETUP);
    EXPECT_EQ(g_SourceRoot, cardRoot(1));
    EXPECT_EQ(g_SetupPath, cardRoot(1) + "SETUP/setup.bin");
    EXPECT_EQ(IdentifySource(SOURCE_SETUP, 0, false).modelCode, 304);

    ASSERT_TRUE(QDir().mkpath(cardRoot(0) + "Video"));
    EXPECT_EQ(FindSource(TRUE), SOURCE_VIDEO_FOLDER);
    EXPECT_EQ(g_SourceRoot, cardRoot(0));

    // The update check finds the card by itself too.
    g_SourceRoot.clear();
    ReadDeviceVersionInfo();
    EXPECT_EQ(g_SourceRoot, cardRoot(0));
    EXPECT_EQ(g_ModelCode, 304);
    EXPECT_EQ(g_FirmwareNumber, -1);
}

// With nothing found, the root is emptied even though it held "stale", while the settings paths
// still point at the last volume probed.
TEST_F(AutoFind, NoCardLeavesTheRootEmpty)
{
    makeCards(2);
    FakeVolumes volumes(roots(2));
    g_SourceRoot = "stale";
    EXPECT_EQ(AutoFindSource(), SOURCE_NONE);
    EXPECT_EQ(g_SourceRoot, "");
    // The paths keep the last volume's.
    EXPECT_EQ(g_SetupPath, cardRoot(1) + "Setup/setup.bin");

    g_SourceRoot.clear();
    ReadDeviceVersionInfo();
    EXPECT_EQ(g_SourceRoot, "");
    EXPECT_EQ(g_ModelCode, 0);
    EXPECT_EQ(g_DeviceModelName, "");

    FakeVolumes none({});
    EXPECT_EQ(AutoFindSource(), SOURCE_NONE);
    EXPECT_EQ(g_SourceRoot, "");
}

// Without settings or video anywhere, the callback is asked per volume and the search stops at the
// first one returning a nonzero count, so volume c is never asked and the kind stays
// `SOURCE_NONE`. Any settings file wins before the callback runs.
TEST_F(AutoFind, FallsBackToTheFirstVolumeWithRecordings)
{
    makeCards(3);
    FakeVolumes volumes(roots(3));
    QStringList asked;
    const auto rows = [&](const QString& root) {
        asked << root;
        return root == cardRoot(1) || root == cardRoot(2) ? 4 : 0;
    };
    EXPECT_EQ(FindSource(TRUE, rows), SOURCE_NONE);
    EXPECT_EQ(g_SourceRoot, cardRoot(1));
    EXPECT_EQ(asked, (QStringList{cardRoot(0), cardRoot(1)}));

    // A settings file anywhere wins without asking.
    machine.write("c/Setup/setup.bin", bytesOf(header(0, 0), 30));
    asked.clear();
    EXPECT_EQ(FindSource(TRUE, rows), SOURCE_SETUP);
    EXPECT_EQ(g_SourceRoot, cardRoot(2));
    EXPECT_TRUE(asked.isEmpty());
}

// Country 82 selects the code page for decoding. CRLF becomes LF and a final newline is added. The
// file name matches in any case, an empty file gives an empty string, and a missing file gives no
// value.
TEST(ActTimeText, LinesWithoutCarriageReturnsInTheDeviceCodePage)
{
    g_CountryCode = 82;
    TempDir card;
    // "활성" in CP949, then a line without its final line break.
    card.write("ACT_TIME.TXT", QByteArray("Activated\r\n\xc8\xb0\xbc\xba\r\n\r\n2015-01-01 12:00"));
    const std::optional<QString> text = ReadActTimeText(card.path() + "/");
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, QString::fromUtf8("Activated\n활성\n\n2015-01-01 12:00\n"));

    TempDir lf;
    lf.write("act_time.txt", "one\ntwo\n");
    EXPECT_EQ(ReadActTimeText(lf.path()).value_or("missing"), "one\ntwo\n");
    lf.write("act_time.txt", "");
    EXPECT_EQ(ReadActTimeText(lf.path()).value_or("missing"), "");

    TempDir empty;
    EXPECT_FALSE(ReadActTimeText(empty.path() + "/").has_value());
}

}  // namespace
