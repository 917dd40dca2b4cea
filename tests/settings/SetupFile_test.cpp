// Reading and writing the card's settings file through the store.

#include "ExpectedBytes.h"
#include "support/FileSizeLimit.h"

#include "common/DeviceIdentification.h"
#include "common/ProgramState.h"
#include "platform/AtomicFile.h"
#include "settings/SetupFile.h"
#include "settings/StructSetup.h"
#include "support/TempDir.h"
#include "support/TreeSnapshot.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <set>
#include <thread>

namespace {

// Drives ReadSetupRecord and SaveSetupRecord, which move a model's record between a file in a
// temporary card folder and the store's current record. ReadSetupFile and WriteSetupFile do the
// same for a raw buffer and can write in place over a longer file. Saved files are read back and
// compared byte for byte with pattern() data, default records or hand-set offsets. FileSizeLimit
// scopes and AtomicFileFaults inject failures, and tree snapshots show a failed save leaves the
// card unchanged. The globals g_LocalSetupPath, g_TimeLapseMode, g_CountryCode and g_IsQhdModel
// are shared with the code under test, and some tests leave them set.
const int kAllCodes[] = {101, 102, 201, 202, 203, 204, 205, 206, 207, 301, 302, 303, 304, 305, 306};

// Byte i is (7i + 3) mod 256, so neighbouring bytes always differ, and no byte below index 219 is
// zero, which covers every record size. Byte 39 is 20, the value the 304 cases rely on.
QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + 3);
    return bytes;
}

// 101 and 102 share the 48-byte DVR_setup.bin, and the other codes use setup.bin with their own
// sizes. Codes outside the table, such as 0 and 208, give size 0.
TEST(SetupFile, SizesNamesAndPaths)
{
    struct Case {
        int code;
        int size;
        const char* name;
    } const cases[] = {{101, 48, "DVR_setup.bin"}, {102, 48, "DVR_setup.bin"}, {201, 30, "setup.bin"},
                       {202, 37, "setup.bin"},     {203, 155, "setup.bin"},    {204, 38, "setup.bin"},
                       {205, 40, "setup.bin"},     {206, 146, "setup.bin"},    {207, 42, "setup.bin"},
                       {301, 44, "setup.bin"},     {302, 129, "setup.bin"},    {303, 48, "setup.bin"},
                       {304, 89, "setup.bin"},     {305, 88, "setup.bin"},     {306, 88, "setup.bin"}};
    for (const Case& c : cases) {
        EXPECT_EQ(SetupFileSize(c.code), c.size) << c.code;
        EXPECT_EQ(SetupFileName(c.code), c.name) << c.code;
    }
    EXPECT_EQ(SetupFileSize(0), 0);
    EXPECT_EQ(SetupFileSize(208), 0);
}

// The size identification expects of a card's settings file is the size the settings file of the
// identified model is read and written with, for every model the header can name.
TEST(SetupFile, SizeAgreesWithIdentification)
{
    struct Case {
        int code;
        int byte18;
        int byte19;
        bool qhdOrRear;  // the QHD variant; for the VGA family a recording with a rear channel
    } const cases[] = {{101, 0, 0, false},  {102, 0, 0, true},   {201, 0, 0, false},   {202, 10, 0, false},
                       {203, 12, 0, false}, {204, 20, 0, false}, {205, 21, 0, false},  {206, 25, 0, false},
                       {207, 11, 0, false}, {301, 0, 50, false}, {302, 0, 200, false}, {303, 0, 210, false},
                       {304, 0, 77, false}, {305, 0, 55, false}, {306, 0, 51, false},  {306, 0, 81, true}};
    std::set<int> codes;
    for (const Case& c : cases) {
        std::array<BYTE, 32> header{};
        header[18] = BYTE(c.byte18);
        header[19] = BYTE(c.byte19);
        // 101 and 102 have all-zero headers and differ only in the flag given to
        // IdentifyDvrSetupHeader. The others are told apart by byte 18 or 19, and 306 is QHD only
        // with byte 19 at 81.
        const DeviceIdentity id = c.code == 101 || c.code == 102 ? IdentifyDvrSetupHeader(header, c.qhdOrRear)
                                                                 : IdentifySetupHeader(header);
        EXPECT_EQ(id.modelCode, c.code);
        EXPECT_EQ(id.isQhd != FALSE, c.code == 306 && c.qhdOrRear) << c.code;
        EXPECT_GT(id.recordSize, 0) << c.code;
        EXPECT_EQ(id.recordSize, SetupFileSize(c.code)) << c.code;
        codes.insert(c.code);
    }
    // Every model the program knows is in the table above.
    for (const ModelRow& row : kModels)
        EXPECT_TRUE(codes.count(row.code)) << row.code;
}

// A file whose every byte is set, read into the store and saved again, comes back unchanged except
// for what the save itself stamps and the lossy protected-files code of 304.
TEST(SetupFile, ReadModifyWriteKeepsEveryUntouchedByte)
{
    // Every byte of the pattern goes through read and save, so any byte the store drops or moves
    // would show. Only 303's four stamped bytes at 40 and 304's protected-files byte differ.
    for (int code : kAllCodes) {
        kcvtest::TempDir card;
        const QByteArray original = pattern(SetupFileSize(code));
        const QString path = card.write("Setup/" + SetupFileName(code), original);
        CStructSetup store;
        const SetupFileResult read = ReadSetupRecord(store, code, path);
        ASSERT_TRUE(read.ok) << code << read.errorText.toStdString();
        EXPECT_EQ(read.bytes, original.size());
        const SetupFileResult saved = SaveSetupRecord(store, code, path);
        ASSERT_TRUE(saved.ok) << code << saved.errorText.toStdString();
        EXPECT_EQ(saved.bytes, original.size());

        QByteArray expected = original;
        // Each 303 save writes its four-byte tag at 40, as the last test shows.
        if (code == 303)
            expected.replace(40, 4, "Q7PC");
        if (code == 304)
            expected[39] = 1;  // file byte 39 held 20: no code of its own, read as 10, written as 1
        EXPECT_TRUE(sameBytes(kcvtest::readAll(path), expected)) << code;
    }
}

TEST(SetupFile, EditedFieldsReachTheFileAndReservedBytesStay)
{
    kcvtest::TempDir card;
    const CStructSetup defaults;
    // Starts from the default 201 bytes with the reserved byte 10 set to 99, to see that a byte no
    // field edit touches survives read and save.
    QByteArray original = rawBytes(&defaults.m_Default201, 30);
    original[10] = char(99);
    const QString path = card.write("Setup/setup.bin", original);
    CStructSetup store;
    ASSERT_TRUE(ReadSetupRecord(store, 201, path).ok);
    EXPECT_EQ(store.m_Current201.reserved10, 99);
    store.m_Current201.parkingMode = 0;
    // parkingMode is file byte 6, and motionMask is the eight little-endian bytes from 22, so
    // 0x3FF is stored as ff 03 followed by six zeros.
    store.m_Current201.motionMask = 0x3FF;
    ASSERT_TRUE(SaveSetupRecord(store, 201, path).ok);
    const QByteArray saved = kcvtest::readAll(path);
    EXPECT_EQ(saved[10], char(99));
    EXPECT_EQ(saved[6], char(0));
    EXPECT_EQ(saved.mid(22, 8), QByteArray::fromHex("ff03000000000000"));
}

// 205 keeps its storage fields at 13-15, its year little-endian at 20-21 (0xDF, 0x07 is 0x07DF =
// 2015) and its front LED at 28.
TEST(SetupFile, Record205HasItsOwnOffsets)
{
    kcvtest::TempDir card;
    QByteArray bytes(40, '\0');
    bytes[13] = 50;
    bytes[14] = 30;
    bytes[15] = 20;
    bytes[20] = char(0xDF);
    bytes[21] = 0x07;
    bytes[28] = 2;
    const QString path = card.write("Setup/setup.bin", bytes);
    CStructSetup store;
    ASSERT_TRUE(ReadSetupRecord(store, 205, path).ok);
    EXPECT_EQ(store.m_Current205.storageNormal, 50);
    EXPECT_EQ(store.m_Current205.storageEvent, 30);
    EXPECT_EQ(store.m_Current205.storageParking, 20);
    EXPECT_EQ(int(store.m_Current205.year), 2015);
    EXPECT_EQ(int(store.m_Current205.frontLed), 2);
}

TEST(SetupFile, TextFieldsAreBoundedAndZeroFilled)
{
    SetupRecord203 r{};
    std::memset(r.hotspotSsid, 'x', sizeof r.hotspotSsid);
    // WriteSetupText keeps at most 16 characters and zero-fills the rest of the 17-byte field, so
    // "ABC" is followed by 14 NULs and 20 characters are cut to 16.
    WriteSetupText(r.hotspotSsid, "ABC");
    EXPECT_EQ(rawBytes(r.hotspotSsid, 17), QByteArray("ABC").leftJustified(17, '\0'));
    WriteSetupText(r.hotspotSsid, "0123456789ABCDEFGHIJ");
    EXPECT_EQ(rawBytes(r.hotspotSsid, 17), QByteArray("0123456789ABCDEF").leftJustified(17, '\0'));

    // A field from the card without NUL reads as its 17 bytes and not into the next field.
    std::memset(r.hotspotSsid, 'S', sizeof r.hotspotSsid);
    std::memset(r.hotspotPassword, 'P', sizeof r.hotspotPassword);
    // The field holds no NUL, so ReadSetupText stops at the field's 17 bytes rather than running
    // into the P bytes after it.
    EXPECT_EQ(ReadSetupText(r.hotspotSsid), QByteArray(17, 'S'));
    // reservedText50 was never written in the zero-filled record, so it reads empty.
    EXPECT_EQ(ReadSetupText(r.reservedText50), QByteArray());
}

TEST(SetupFile, ShortFileKeepsPreviousValuesAndLongFileReadsTheRecordOnly)
{
    kcvtest::TempDir card;
    CStructSetup store;
    const QString shortPath = card.write("a/setup.bin", QByteArray(10, char(1)));
    // A 10-byte file fills only bytes 0-9 of 202's 37-byte record, and the result reports 10
    // bytes. reserved10, storageNormal and modelId keep the values the store held before, 0, 30
    // and 10.
    SetupFileResult r = ReadSetupRecord(store, 202, shortPath);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.bytes, 10);
    EXPECT_EQ(store.m_Current202.reserved10, 0);
    EXPECT_EQ(store.m_Current202.storageNormal, 30);
    EXPECT_EQ(store.m_Current202.modelId, 10);

    const QString longPath = card.write("b/setup.bin", QByteArray(60, char(2)));
    // A 60-byte file yields only the record's bytes, all 2 here, so each motion-mask byte is 0x02.
    ASSERT_TRUE(ReadSetupRecord(store, 202, longPath).ok);
    EXPECT_EQ(std::uint64_t(store.m_Current202.motionMask), 0x0202020202020202ull);
}

TEST(SetupFile, ReadNeedsAnExistingFileAndCreatesNothing)
{
    kcvtest::TempDir card;
    CStructSetup store;
    const QString path = card.file("Setup/setup.bin");
    // A missing file fails with a message and is not created; code 0 fails as well.
    const SetupFileResult r = ReadSetupRecord(store, 201, path);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.errorText.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(ReadSetupRecord(store, 0, path).ok);
}

TEST(SetupFile, CardNamesMatchInAnyCase)
{
    kcvtest::TempDir card;
    const QString onCard = card.write("SETUP/SETUP.BIN", pattern(30));
    CStructSetup store;
    // The card holds SETUP/SETUP.BIN while the path asks for Setup/setup.bin. Read and save both
    // resolve to the on-card name and report it in path, and no second folder or file appears.
    const SetupFileResult read = ReadSetupRecord(store, 201, card.file("Setup/setup.bin"));
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.path, onCard);
    store.m_Current201.parkingMode = 1;
    const SetupFileResult saved = SaveSetupRecord(store, 201, card.file("Setup/setup.bin"));
    ASSERT_TRUE(saved.ok);
    EXPECT_EQ(saved.path, onCard);
    EXPECT_EQ(QDir(card.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"SETUP"});
    EXPECT_EQ(QDir(card.file("SETUP")).entryList(QDir::Files), QStringList{"SETUP.BIN"});
    // Byte 6 is parkingMode, saved as 1.
    EXPECT_EQ(kcvtest::readAll(onCard)[6], char(1));
}

TEST(SetupFile, InPlaceWriteKeepsBytesBeyondTheRecord)
{
    kcvtest::TempDir card;
    const QByteArray original = pattern(100);
    const QString path = card.write("Setup/setup.bin", original);
    SetupRecord302 buffer{};
    // A 100-byte file is read in the 89-byte form of 304. The in-place write changes byte 69
    // (motionRectFrontX0) and byte 39, whose 20 returns as code 1, and keeps bytes 89-99.
    ASSERT_TRUE(ReadSetupFile(path, 304, recordBytes(buffer), nullptr).ok);
    buffer.motionRectFrontX0 = 3;
    ASSERT_TRUE(WriteSetupFile(path, 304, recordBytes(buffer), true).ok);
    QByteArray expected = original;
    expected[39] = 1;
    expected[69] = 3;
    EXPECT_TRUE(sameBytes(kcvtest::readAll(path), expected));

    // Written whole, the file is cut to the 89 record bytes.
    ASSERT_TRUE(WriteSetupFile(path, 304, recordBytes(buffer), false).ok);
    EXPECT_EQ(kcvtest::readAll(path), expected.left(89));

    // In-place writing needs an existing file and creates none.
    EXPECT_FALSE(WriteSetupFile(card.file("Setup/none.bin"), 304, recordBytes(buffer), true).ok);
    EXPECT_FALSE(QFile::exists(card.file("Setup/none.bin")));
}

// A settings file far longer than its record (here 1 GiB, sparse): the in-place save reads and writes
// the record's bytes only, the rest stays as it was (and unread); a write that fails puts the record's
// old bytes back.
TEST(SetupFile, InPlaceWriteOfAnOversizedFileTouchesOnlyTheRecord)
{
    kcvtest::TempDir card;
    const QString path = card.write("Setup/setup.bin", pattern(89));
    constexpr qint64 kSize = qint64(1) << 30;
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // resize leaves the gigabyte sparse; only the four "tail" bytes at its end are written.
        ASSERT_TRUE(file.resize(kSize));
        ASSERT_TRUE(file.seek(kSize - 4));
        ASSERT_EQ(file.write("tail"), 4);
    }
    SetupRecord302 buffer{};
    ASSERT_TRUE(ReadSetupFile(path, 304, recordBytes(buffer), nullptr).ok);
    buffer.motionRectFrontX0 = 3;
    {
        // With this limit in scope the in-place write is expected to fail; the limit ends with the
        // block.
        FileSizeLimit limit(16);
        EXPECT_FALSE(WriteSetupFile(path, 304, recordBytes(buffer), true).ok);
    }
    // Reads only the first n bytes, so the checks never load the gigabyte.
    const auto head = [&](int n) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.read(n) : QByteArray();
    };
    EXPECT_EQ(head(89), pattern(89));
    ASSERT_TRUE(WriteSetupFile(path, 304, recordBytes(buffer), true).ok);
    QByteArray expected = pattern(89);
    expected[39] = 1;
    expected[69] = 3;
    EXPECT_TRUE(sameBytes(head(89), expected));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.size(), kSize);
    ASSERT_TRUE(file.seek(kSize - 4));
    EXPECT_EQ(file.read(4), "tail");
    // Still sparse: nothing behind the record was written.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // st_blocks counts 512-byte units, so under 1 MiB allocated shows that the space behind the
    // record was never filled in.
    EXPECT_LT(qint64(st.st_blocks) * 512, qint64(1) << 20);
    // Hidden files are listed too, so a temporary file left beside setup.bin would show.
    EXPECT_EQ(QDir(card.file("Setup")).entryList(QDir::Files | QDir::Hidden), QStringList{"setup.bin"});
}

TEST(SetupFile, FailedWriteLeavesTheOldFileAndSaysWhy)
{
    kcvtest::TempDir card;
    const QByteArray original = pattern(155);
    const QString path = card.write("Setup/setup.bin", original);
    CStructSetup store;
    ASSERT_TRUE(ReadSetupRecord(store, 203, path).ok);
    store.m_Current203.wifiMode = 0;
    // Set so the 304 save below can show whether a local copy appeared.
    g_LocalSetupPath = card.file("local/setup.bin");
    SetupFileResult r;
    {
        FileSizeLimit limit(16);
        r = SaveSetupRecord(store, 203, path);
    }
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.errorText.isEmpty());
    // The old bytes remain and no temporary file is left in Setup.
    EXPECT_EQ(kcvtest::readAll(path), original);
    EXPECT_EQ(QDir(card.file("Setup")).entryList(QDir::Files), QStringList{"setup.bin"});

    // 304 goes through the serialisation; a failure there makes no local copy either.
    const QString path304 = card.write("Card304/Setup/setup.bin", pattern(89));
    ASSERT_TRUE(ReadSetupRecord(store, 304, path304).ok);
    {
        FileSizeLimit limit(16);
        r = SaveSetupRecord(store, 304, path304);
    }
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(kcvtest::readAll(path304), pattern(89));
    // A failed 304 save must not create the local copy that a successful one makes, as the
    // time-lapse test shows.
    EXPECT_FALSE(QFile::exists(g_LocalSetupPath));
}

// The settings save and the motion area's in-place save fail at each step in turn: an error, and the
// card's files byte-identical with nothing left beside them.
TEST(SetupFile, EveryFailedStepLeavesTheCardAsItWas)
{
    using Step = AtomicFileFaults::Step;
    // Each atomic-file step fails once with ENOSPC, both for the whole 203 save and for the
    // in-place 304 write. Each time, the whole card tree, including where the local copy would go,
    // must match its snapshot.
    for (const Step step : {Step::Create, Step::Write, Step::Flush, Step::Rename}) {
        for (const bool inPlace : {false, true}) {
            SCOPED_TRACE(testing::Message() << "step " << int(step) << (inPlace ? " in place" : " whole"));
            kcvtest::TempDir card;
            // In place, a file of the record's size is replaced whole (a longer one is written over).
            const QString path = card.write("Setup/setup.bin", pattern(inPlace ? 89 : 155));
            CStructSetup store;
            SetupRecord302 motion{};
            if (inPlace) {
                ASSERT_TRUE(ReadSetupFile(path, 304, recordBytes(motion), nullptr).ok);
                motion.motionRectFrontX0 = 3;
            } else {
                ASSERT_TRUE(ReadSetupRecord(store, 203, path).ok);
                store.m_Current203.wifiMode = 0;
            }
            g_LocalSetupPath = card.file("local/setup.bin");
            const kcvtest::TreeSnapshot before = kcvtest::snapshotTree(card.path());
            // Faults are cleared before and after the save, so none carries into the next
            // iteration or test.
            AtomicFileFaults::clear();
            AtomicFileFaults::failAt(step, 1, ENOSPC);
            const SetupFileResult r = inPlace ? WriteSetupFile(path, 304, recordBytes(motion), true)
                                              : SaveSetupRecord(store, 203, path);
            AtomicFileFaults::clear();
            EXPECT_FALSE(r.ok);
            EXPECT_FALSE(r.errorText.isEmpty());
            // An empty difference text means the tree is unchanged.
            EXPECT_EQ(kcvtest::treeDifferences(before, kcvtest::snapshotTree(card.path())), QString());
        }
    }
}

// While the saves run, the card's "Setup" folder is swapped again and again with a link to a folder off
// the card that holds a settings file of its own. Each save writes the card's file or is refused; the
// folder off the card is never written.
TEST(SetupFile, ASetupFolderSwappedForALinkNeverRedirectsASave)
{
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place" : "whole");
        kcvtest::TempDir card, outside;
        const QString path = card.write("Setup/setup.bin", pattern(100));
        outside.write("setup.bin", pattern(100));
        // swap is a symbolic link to the outside folder. Exchanging it with Setup makes the card
        // path lead off the card at unpredictable moments.
        ASSERT_TRUE(QFile::link(outside.path(), card.file("swap")));
        const kcvtest::TreeSnapshot before = kcvtest::snapshotTree(outside.path());
        SetupRecord302 motion{};
        ASSERT_TRUE(ReadSetupFile(path, 304, recordBytes(motion), nullptr).ok);
        motion.motionRectFrontX0 = 3;

        std::atomic<bool> stop{false};
        std::atomic<int> swaps{0};
        const QByteArray cardPath = QFile::encodeName(card.path());
        std::thread swapper([&] {
            // One descriptor for the card folder lets the Linux call renameat2 with
            // RENAME_EXCHANGE swap both names atomically, so Setup is always either the real
            // folder or the link.
            const int fd = ::open(cardPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            while (!stop) {
                if (::renameat2(fd, "Setup", fd, "swap", RENAME_EXCHANGE) == 0)
                    ++swaps;
            }
            ::close(fd);
        });
        int saved = 0;
        for (int i = 0; i < 300; ++i)
            saved += WriteSetupFile(path, 304, recordBytes(motion), inPlace).ok ? 1 : 0;
        stop = true;
        swapper.join();

        EXPECT_EQ(kcvtest::treeDifferences(before, kcvtest::snapshotTree(outside.path())), QString());
        EXPECT_GT(swaps.load(), 0);
        EXPECT_GT(saved, 0);
        // The card's own folder, under whichever name it ended, holds the saved record.
        const QString real =
            QFileInfo(card.file("Setup")).isSymLink() ? card.file("swap") : card.file("Setup");
        // The real folder, under whichever name it ended, must hold the edited record with
        // motionRectFrontX0 at 3.
        SetupRecord302 read{};
        ASSERT_TRUE(ReadSetupFile(real + "/setup.bin", 304, recordBytes(read), nullptr).ok);
        EXPECT_EQ(read.motionRectFrontX0, 3);
    }
}

TEST(SetupFile, Saved304IsCopiedLocallyUnlessTimeLapse)
{
    kcvtest::TempDir card;
    CStructSetup store;
    const QString path = card.write("Setup/setup.bin", pattern(89));
    g_LocalSetupPath = card.file("app/setup.bin");
    ASSERT_TRUE(ReadSetupRecord(store, 304, path).ok);
    // A successful 304 save copies the card's file byte for byte to g_LocalSetupPath.
    ASSERT_TRUE(SaveSetupRecord(store, 304, path).ok);
    EXPECT_EQ(kcvtest::readAll(g_LocalSetupPath), kcvtest::readAll(path));

    // The copy is removed first, so its absence proves the time-lapse save made none.
    QFile::remove(g_LocalSetupPath);
    g_TimeLapseMode = TRUE;
    ASSERT_TRUE(SaveSetupRecord(store, 304, path).ok);
    EXPECT_FALSE(QFile::exists(g_LocalSetupPath));

    // Reset so time-lapse mode cannot account for the 302 save making no copy; 302 makes none
    // anyway.
    g_TimeLapseMode = FALSE;
    const QString path302 = card.write("c302/Setup/setup.bin", pattern(129));
    ASSERT_TRUE(ReadSetupRecord(store, 302, path302).ok);
    ASSERT_TRUE(SaveSetupRecord(store, 302, path302).ok);
    EXPECT_FALSE(QFile::exists(g_LocalSetupPath));
}

TEST(SetupFile, Code102UsesTheSlotOfTheCountry)
{
    kcvtest::TempDir card;
    const QString path = card.write("Setup/DVR_setup.bin", pattern(48));
    // 102 keeps two current records. g_CountryCode 82 reads into m_Current102 and code 1 into
    // m_Current102Intl, while the other slot keeps m_Default102; CurrentRecordOf and the save use
    // the slot of the current country.
    for (int country : {82, 1}) {
        g_CountryCode = country;
        CStructSetup store;
        ASSERT_TRUE(ReadSetupRecord(store, 102, path).ok);
        const SetupRecord101& read = country == 82 ? store.m_Current102 : store.m_Current102Intl;
        const SetupRecord101& other = country == 82 ? store.m_Current102Intl : store.m_Current102;
        EXPECT_EQ(rawBytes(&read, 48), pattern(48)) << country;
        EXPECT_EQ(rawBytes(&other, 48), rawBytes(&store.m_Default102, 48)) << country;
        EXPECT_EQ(CurrentRecordOf(store, 102), recordBytes(read));

        SetupRecord101& edited = country == 82 ? store.m_Current102 : store.m_Current102Intl;
        // audioOn is the last byte, 47, so the country code shows there in the saved file.
        edited.audioOn = BYTE(country);
        ASSERT_TRUE(SaveSetupRecord(store, 102, path).ok);
        EXPECT_EQ(kcvtest::readAll(path)[47], char(country)) << country;
        // The file is restored so the next country starts from the pattern again.
        card.write("Setup/DVR_setup.bin", pattern(48));
    }
}

TEST(SetupFile, InitCopiesTheRightDefault)
{
    CStructSetup store;
    // ApplyInitDefaults copies a model's default into its current record and returns false for
    // 101, 102 and 0.
    for (int code : {101, 102, 0})
        EXPECT_FALSE(ApplyInitDefaults(store, code)) << code;

    struct Case301 {
        int byte0;
        const SetupRecord301* expected;
    } const cases301[] = {{2, &store.m_Default301B}, {1, &store.m_Default301}, {3, &store.m_Default301}};
    for (const Case301& c : cases301) {
        // 0x55 fills the record so a partial copy would show. The value in fwMajor picks the
        // default: 2 gives m_Default301B, while 1 and 3 give m_Default301.
        std::memset(recordBytes(store.m_Current301), 0x55, 44);
        store.m_Current301.fwMajor = BYTE(c.byte0);
        ASSERT_TRUE(ApplyInitDefaults(store, 301));
        EXPECT_EQ(rawBytes(&store.m_Current301, 44), rawBytes(c.expected, 44)) << c.byte0;
    }

    // 304 and 302 share m_Current302 but copy different defaults, and the 9 in lcdEventLive shows
    // the 304 copy overwrote the record.
    store.m_Current302.lcdEventLive = 9;
    ASSERT_TRUE(ApplyInitDefaults(store, 304));
    EXPECT_EQ(rawBytes(&store.m_Current302, 179), rawBytes(&store.m_Default304, 179));
    ASSERT_TRUE(ApplyInitDefaults(store, 302));
    EXPECT_EQ(rawBytes(&store.m_Current302, 179), rawBytes(&store.m_Default302, 179));

    WriteSetupText(store.m_Current203.clientPassword, "1111111111");
    // After init, 203's client password holds its default text again and both changed flags are 1.
    // 206 sets the flags on its current record while its default keeps 0.
    ASSERT_TRUE(ApplyInitDefaults(store, 203));
    EXPECT_EQ(ReadSetupText(store.m_Current203.clientPassword), "7391048265");
    EXPECT_EQ(store.m_Current203.clientChanged, 1);
    EXPECT_EQ(store.m_Current203.hotspotChanged, 1);
    ASSERT_TRUE(ApplyInitDefaults(store, 206));
    EXPECT_EQ(store.m_Current206.clientChanged, 1);
    EXPECT_EQ(store.m_Current206.hotspotChanged, 1);
    EXPECT_EQ(store.m_Default206.clientChanged, 0);

    ASSERT_TRUE(ApplyInitDefaults(store, 306));
    EXPECT_EQ(store.m_Current306.modelId, 51);
    // With g_IsQhdModel TRUE, 306's init sets modelId to 81 instead of 51 and leaves the default
    // at 51; the flag stays TRUE after this test.
    g_IsQhdModel = TRUE;
    ASSERT_TRUE(ApplyInitDefaults(store, 306));
    EXPECT_EQ(store.m_Current306.modelId, 81);
    EXPECT_EQ(store.m_Default306.modelId, 51);
}

TEST(SetupFile, Every303SaveCarriesTheSaveTag)
{
    kcvtest::TempDir card;
    CStructSetup store;
    // The default 303 record carries one four-byte tag at 40. Every save, including one after
    // init, writes the other tag there, while the default record keeps its own.
    const QString path = card.write("Setup/setup.bin", rawBytes(&store.m_Default303, 48));
    ASSERT_TRUE(ReadSetupRecord(store, 303, path).ok);
    EXPECT_EQ(QByteArray(store.m_Current303.writerTag, 4), "Q7BB");
    ASSERT_TRUE(SaveSetupRecord(store, 303, path).ok);
    EXPECT_EQ(kcvtest::readAll(path).mid(40, 4), "Q7PC");

    ASSERT_TRUE(ApplyInitDefaults(store, 303));
    ASSERT_TRUE(SaveSetupRecord(store, 303, path).ok);
    EXPECT_EQ(kcvtest::readAll(path).mid(40, 4), "Q7PC");
    EXPECT_EQ(QByteArray(store.m_Default303.writerTag, 4), "Q7BB");
}

}  // namespace
