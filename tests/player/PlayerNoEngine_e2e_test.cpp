// The built player on a machine whose media engine cannot be used, as the loader finds it first on
// LD_LIBRARY_PATH: a file that is no library, or the engine's libraries without their plugins. The
// program says why once, naming what is missing and the packages that bring it; the recording it
// cannot play shows no play state, and Space and Capture give the same reason.

#include "PlayerProgram.h"
#include "player/engine/VlcLibrary.h"
#include "support/QStringPrinter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>

namespace {

using kcvtest::TempDir;

TEST(PlayerNoEngineE2e, SaysWhatIsMissingOnceAndShowsNothingPlaying)
{
    // The engine's libraries where the system keeps them.
    const VlcLibrary& system = VlcLibrary::shared();
    ASSERT_TRUE(system.isLoaded()) << system.error().constData();
    const QDir libraries(QFileInfo(system.pluginFolder() + "/../..").absoluteFilePath());

    TempDir cards;
    const QString card = cards.file("card");
    QProcess cardgen;
    cardgen.start(KCV_CARDGEN, {"card", "KCV-510HD", card});
    ASSERT_TRUE(cardgen.waitForFinished(120000) && cardgen.exitCode() == 0) << cardgen.readAll().constData();

    const struct {
        const char* name;
        bool engineCopies;  // the real libraries without plugins, else a file that is no library
        QString says;
        QString packages;
    } cases[] = {
        {"no plugins", true, "The media engine cannot start: its plugins are missing from %1/vlc/plugins",
         "sudo apt install vlc-plugin-base vlc-plugin-video-output libvlc-bin"},
        {"no library", false,
         "The media engine cannot be loaded: its library libvlc.so.5 is missing or damaged",
         "sudo apt install libvlc5 vlc-plugin-base vlc-plugin-video-output libvlc-bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir stand;
        if (c.engineCopies) {
            for (const char* name : {"libvlc.so.5", "libvlccore.so.9"})
                ASSERT_TRUE(QFile::copy(libraries.filePath(name), stand.file(name))) << name;
        } else {
            stand.write("libvlc.so.5", "not a library\n");
        }
        TempDir home;
        kcvtest::PlayerProgramRun how;
        how.extraEnv.insert("LD_LIBRARY_PATH", stand.path());
        const QString log = home.file("driver.log");
        const kcvtest::PlayerProgramEnd end = kcvtest::runPlayerProgram(
            home, {"open " + card, "wait 1500", "space", "capture", "wait 500", "close"}, log, how);
        ASSERT_TRUE(end.ended) << end.output.toStdString();
        const QStringList lines = QString::fromUtf8(kcvtest::readAll(log)).split('\n', Qt::SkipEmptyParts);
        SCOPED_TRACE(lines.join('\n').toStdString());

        // One box when the engine failed, one for Space, one for Capture: the same text, which names the
        // missing part and the packages.
        const QStringList messages = lines.filter(QRegularExpression("^message .*media engine"));
        ASSERT_EQ(messages.size(), 3);
        EXPECT_EQ(messages.count(messages[0]), 3);
        EXPECT_TRUE(messages[0].contains(QString(c.says).arg(stand.path())));
        EXPECT_TRUE(messages[0].endsWith("\\n" + c.packages));
        // The recording is chosen, and nothing plays at any step.
        EXPECT_TRUE(lines.filter(QRegularExpression("^state model 301 rows 2 playing")).size() > 0);
        EXPECT_TRUE(lines.filter(QRegularExpression("^state .* playing [0-9]")).isEmpty());
        for (const QString pane : {"192", "193"}) {
            const QStringList shown = lines.filter(QRegularExpression("^shows " + pane + " "));
            EXPECT_NE(shown.value(shown.size() - 1), "shows " + pane + " video");
        }
        // The reason also goes to the program's log output.
        EXPECT_TRUE(end.output.contains("sudo apt install")) << end.output.toStdString();
    }
}

}  // namespace
