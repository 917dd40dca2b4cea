// Creating a settings file for a model button.

#include "ExpectedBytes.h"
#include "support/FileSizeLimit.h"

#include "common/ProgramState.h"
#include "platform/Registry.h"
#include "settings/CreateSetup.h"
#include "settings/StructSetup.h"
#include "support/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace {

// Reads the Type string under the player registry key; the preset "(none)" is what comes back if
// the read leaves the variable alone, and it equals no expected model type here.
QString registryType()
{
    QString type = "(none)";
    RegGetString(QString::fromLatin1(kPlayerRegistryKey), "Type", type);
    return type;
}

// Each button id is run against a fresh program state and an empty temporary card, then every
// visible result is checked: path and size, the file's bytes against CreateSetupBytes on one
// shared store, the lone file in Setup, the registry type and the model globals. Several ids share
// one model code, e.g. 158, 160, 161 and 162 all give 101, so the table also checks that different
// buttons land on the same model.
TEST(CreateSetup, EveryModelButton)
{
    struct Case {
        UINT id;
        int code;
        const char* file;
        int bytes;
        const char* type;
    } const cases[] = {
        {158, 101, "DVR_setup.bin", 48, "VGA"},  {160, 101, "DVR_setup.bin", 48, "VGA"},
        {161, 101, "DVR_setup.bin", 48, "VGA"},  {162, 101, "DVR_setup.bin", 48, "VGA"},
        {163, 102, "DVR_setup.bin", 48, "18G"},  {150, 201, "setup.bin", 30, "110HD"},
        {151, 202, "setup.bin", 37, "110SP"},    {152, 203, "setup.bin", 155, "110SPW"},
        {154, 204, "setup.bin", 38, "210HD"},    {155, 205, "setup.bin", 40, "210L"},
        {156, 206, "setup.bin", 146, "260HD"},   {149, 207, "setup.bin", 42, "1300HD"},
        {159, 301, "setup.bin", 44, "510HD"},    {1000, 301, "setup.bin", 44, "510HD"},
        {153, 302, "setup.bin", 129, "2300HD"},  {157, 303, "setup.bin", 48, "3300HD"},
        {1021, 304, "setup.bin", 89, "7100FHD"}, {1191, 305, "setup.bin", 88, "5100FHD"},
        {1190, 306, "setup.bin", 88, "6100FHD"}, {1187, 306, "setup.bin", 88, "6100FHD"},
        {1188, 305, "setup.bin", 88, "5100FHD"},
    };
    const CStructSetup store;
    for (const Case& c : cases) {
        // Resetting before each id keeps globals set by the previous button, such as the QHD flag
        // after 1187, out of the next row's expectations.
        ResetProgramState();
        kcvtest::TempDir card;
        // The folder is passed with a trailing slash, and the result must still equal the path
        // card.file builds, so no doubled separator may appear.
        const SetupFileResult r = CreateSetupFile(card.path() + "/", c.id);
        ASSERT_TRUE(r.ok) << c.id << " " << r.errorText.toStdString();
        const QString file = card.file(QString("Setup/") + c.file);
        EXPECT_EQ(r.path, file);
        EXPECT_EQ(r.bytes, c.bytes) << c.id;
        EXPECT_EQ(kcvtest::readAll(file), CreateSetupBytes(store, c.id)) << c.id;
        EXPECT_EQ(kcvtest::readAll(file).size(), c.bytes) << c.id;
        // Exactly one file: DVR buttons write only DVR_setup.bin and the others only setup.bin.
        EXPECT_EQ(QDir(card.file("Setup")).entryList(QDir::Files), QStringList{c.file}) << c.id;
        EXPECT_EQ(registryType(), c.type) << c.id;
        EXPECT_EQ(g_ModelCode, c.code) << c.id;
        // 1190 and 1187 share code 306 and the same 88-byte file, yet only 1187 raises the QHD
        // flag.
        EXPECT_EQ(g_IsQhdModel, c.id == 1187 ? TRUE : FALSE) << c.id;
        EXPECT_EQ(g_SetupPath, card.file("Setup/setup.bin"));
        EXPECT_EQ(g_DvrSetupPath, card.file("Setup/DVR_setup.bin"));
    }
}

// CreateSetupBytes must return the raw default record of the button's own variant: the four 101
// buttons take m_Default101[0] to [3] in id order, and 159 and 1000, both model 301, take
// different records.
TEST(CreateSetup, ButtonsWriteTheirOwnDefaults)
{
    const CStructSetup s;
    const auto raw = [](const auto& record, int size) { return rawBytes(&record, size); };
    EXPECT_EQ(CreateSetupBytes(s, 158), raw(s.m_Default101[0], 48));
    EXPECT_EQ(CreateSetupBytes(s, 160), raw(s.m_Default101[1], 48));
    EXPECT_EQ(CreateSetupBytes(s, 161), raw(s.m_Default101[2], 48));
    EXPECT_EQ(CreateSetupBytes(s, 162), raw(s.m_Default101[3], 48));
    EXPECT_EQ(CreateSetupBytes(s, 159), raw(s.m_Default301, 44));
    EXPECT_EQ(CreateSetupBytes(s, 1000), raw(s.m_Default301B, 44));
    EXPECT_EQ(CreateSetupBytes(s, 1190), raw(s.m_Default306, 88));
    EXPECT_EQ(CreateSetupBytes(s, 1188), CreateSetupBytes(s, 1191));
    // The 18G button writes the country-82 default whatever the country.
    g_CountryCode = 1;
    CStructSetup intl;
    // Both 102 records start out byte for byte equal, so altering one field of m_Default102 is
    // what lets the comparison show which record button 163 serialised.
    intl.m_Default102.audioOn = 7;
    EXPECT_EQ(CreateSetupBytes(intl, 163), raw(intl.m_Default102, 48));
    EXPECT_TRUE(CreateSetupBytes(s, 170).isEmpty());
}

// An existing upper-case SETUP folder holding a 500-byte SETUP.BIN is written into as found: no
// second folder or file appears, and the size dropping from 500 to button 150's 30 bytes shows
// nothing of the old content remains past the new end.
TEST(CreateSetup, ExistingFolderAndFileAreReusedInAnyCase)
{
    kcvtest::TempDir card;
    card.write("SETUP/SETUP.BIN", QByteArray(500, 'x'));
    const SetupFileResult r = CreateSetupFile(card.path(), 150);
    ASSERT_TRUE(r.ok) << r.errorText.toStdString();
    EXPECT_EQ(QDir(card.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"SETUP"});
    EXPECT_EQ(QDir(card.file("SETUP")).entryList(QDir::Files), QStringList{"SETUP.BIN"});
    EXPECT_EQ(kcvtest::readAll(card.file("SETUP/SETUP.BIN")).size(), 30);
    EXPECT_EQ(g_SetupPath, card.file("SETUP/SETUP.BIN"));
    // The DVR path keeps the existing folder's spelling but the standard file name, since no DVR
    // file was there to reuse.
    EXPECT_EQ(g_DvrSetupPath, card.file("SETUP/DVR_setup.bin"));
}

// Registry and globals are seeded with known values first, so a change made by either failing call
// would show in the checks at the end.
TEST(CreateSetup, FailuresChangeNothing)
{
    const QString key = QString::fromLatin1(kPlayerRegistryKey);
    ASSERT_TRUE(RegSetString(key, "Type", "before"));
    g_ModelCode = 201;
    g_SetupPath = "old";
    g_DvrSetupPath = "old dvr";

    kcvtest::TempDir plainFile;
    plainFile.write("Setup", "not a folder");
    SetupFileResult r = CreateSetupFile(plainFile.path(), 1187);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.errorText.isEmpty());
    EXPECT_EQ(kcvtest::readAll(plainFile.file("Setup")), "not a folder");

    kcvtest::TempDir card;
    // The old file has 155 bytes, the same size button 152 writes, so only the content comparison
    // can tell that nothing was overwritten.
    const QByteArray old(155, 'o');
    card.write("Setup/setup.bin", old);
    {
        // A limit of 20 bytes is below the 155 that button 152 writes, and the braces end the
        // limit before the file is read back.
        FileSizeLimit limit(20);
        r = CreateSetupFile(card.path(), 152);
    }
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.errorText.isEmpty());
    EXPECT_EQ(kcvtest::readAll(card.file("Setup/setup.bin")), old);
    EXPECT_EQ(QDir(card.file("Setup")).entryList(QDir::Files), QStringList{"setup.bin"});

    EXPECT_EQ(registryType(), "before");
    EXPECT_EQ(g_ModelCode, 201);
    EXPECT_EQ(g_IsQhdModel, FALSE);
    EXPECT_EQ(g_SetupPath, "old");
    EXPECT_EQ(g_DvrSetupPath, "old dvr");

    // OK and unknown ids are no model buttons: nothing is written.
    for (UINT id : {170u, 1u, 0u}) {
        // Ids that are no model button fail with an empty error text, which sets them apart from
        // the failures above, whose text must not be empty.
        r = CreateSetupFile(card.path(), id);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.errorText.isEmpty());
    }
    EXPECT_EQ(kcvtest::readAll(card.file("Setup/setup.bin")), old);
}

}  // namespace
