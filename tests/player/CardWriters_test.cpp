// Every writer of the card's files and of the copies the player makes, with a symbolic link in the
// file's place: a folder opened from another system (a copied card, a backup) may hold links to
// anywhere. Whatever the link names, outside the card, on it, or nothing, stays as it was; the new
// file takes the link's place. A "Setup" folder that is a link leading away is not written at all.

#include "common/DeviceIdentification.h"
#include "common/FileFunctions.h"
#include "common/ProgramState.h"
#include "content/DisplayPicture.h"
#include "content/LedGlyphSet.h"
#include "content/LedMessageTable.h"
#include "content/UserImageFile.h"
#include "settings/SetupFile.h"
#include "settings/StructSetup.h"
#include "support/QStringPrinter.h"
#include "support/TempDir.h"
#include "support/TreeSnapshot.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>

#include <functional>

namespace {

TEST(CardWriters, ALinkInTheFilesPlaceIsReplacedAndWhatItNamesStays)
{
    const struct {
        const char* what;
        const char* file;  // below the card
        std::function<bool(const QString& card, const QString& path)> write;
    } writers[] = {
        {"settings save", "Setup/setup.bin",
         [](const QString&, const QString& path) {
             CStructSetup store;
             return SaveSetupRecord(store, 201, path).ok;
         }},
        {"motion area save", "Setup/setup.bin",
         [](const QString&, const QString& path) {
             SetupRecord302 record{};
             return WriteSetupFile(path, 304, recordBytes(record), true).ok;
         }},
        {"LED messages", "Setup/led.ksv",
         [](const QString&, const QString& path) {
             LedMessageTable table;
             return table.SaveMessageFile(path, FALSE, LedGlyphSet(), nullptr) == 1;
         }},
        {"display picture", "Setup/picture.bmp",
         [](const QString&, const QString& path) {
             QImage picture(DisplayPictureWidth, DisplayPictureHeight, QImage::Format_RGB32);
             picture.fill(Qt::green);
             return WritePictureBmp(path, picture) != FALSE;
         }},
        {"user images", "Setup/kcv_userimage.bin",
         [](const QString&, const QString& path) {
             UserImageSlots images;
             images[0].name = "a";
             return WriteUserImages(images, 1, path) != FALSE;
         }},
        {"user image flags", "Setup/kcv_imageflag.bin",
         [](const QString& card, const QString&) {
             UserImageSlots images;
             images[0].name = "a";
             return WriteUserImages(images, 1, card + "Setup/kcv_userimage.bin") != FALSE;
         }},
        {"copy of a recording", "copy/rec.avi",
         [](const QString& card, const QString& path) {
             return CopyFileMakeFolder(card + "rec.avi", path) != FALSE;
         }},
    };
    for (const auto& w : writers) {
        for (const char* kind : {"outside", "inside", "dangling"}) {
            SCOPED_TRACE(testing::Message() << w.what << ", link " << kind);
            kcvtest::TempDir outside, cardDir;
            const QString card = cardDir.path() + "/";
            g_CardRoot = card;
            outside.write("key", "the user's key");
            cardDir.write("rec.avi", "recording");
            const QString other = cardDir.write("Setup/other.bin", "the card's other file");
            QDir().mkpath(card + QFileInfo(w.file).path());
            const QString path = card + w.file;
            const QString pointed = QByteArray(kind) == "outside"  ? outside.file("key")
                                    : QByteArray(kind) == "inside" ? other
                                                                   : card + "Setup/gone";
            ASSERT_TRUE(QFile::link(pointed, path));
            const kcvtest::TreeSnapshot before = kcvtest::snapshotTree(outside.path());

            EXPECT_TRUE(w.write(card, path));
            EXPECT_EQ(kcvtest::treeDifferences(before, kcvtest::snapshotTree(outside.path())), QString());
            EXPECT_EQ(kcvtest::readAll(other), "the card's other file");
            EXPECT_FALSE(QFileInfo::exists(card + "Setup/gone"));
            EXPECT_FALSE(QFileInfo(path).isSymLink());
            EXPECT_TRUE(QFileInfo(path).isFile());
        }
        // The card's "Setup" folder itself a link leading away: the device's files are not written
        // there.
        if (!QByteArray(w.file).startsWith("Setup/"))
            continue;
        SCOPED_TRACE(testing::Message() << w.what << ", Setup folder a link outside");
        kcvtest::TempDir outside, cardDir;
        const QString card = cardDir.path() + "/";
        g_CardRoot = card;
        outside.write("Setup/" + QFileInfo(w.file).fileName(), "the user's file");
        ASSERT_TRUE(QFile::link(outside.file("Setup"), card + "Setup"));
        const kcvtest::TreeSnapshot before = kcvtest::snapshotTree(outside.path());
        EXPECT_FALSE(w.write(card, card + w.file));
        EXPECT_EQ(kcvtest::treeDifferences(before, kcvtest::snapshotTree(outside.path())), QString());
    }
}

}  // namespace
