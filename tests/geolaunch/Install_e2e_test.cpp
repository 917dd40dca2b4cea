// The installed layout, as a user gets it from `cmake --install`: the player's link on PATH, the
// programs and what ships beside them in one folder of their own, and the map command finding the
// installed launcher in the default viewer folder once the user has put the outside viewer there.

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>

namespace {

const QString kPlayer = QStringLiteral("Kestrova Carvault PC Player");

QString run(const QString& program, const QStringList& args, const QProcessEnvironment& env, int* exitCode)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    EXPECT_TRUE(process.waitForStarted(10000)) << program.toStdString();
    // Generous: only a hung program ends here.
    if (!process.waitForFinished(180000))
        process.kill();
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromLocal8Bit(process.readAll());
}

}  // namespace

TEST(Install, TheMapCommandFindsTheInstalledLauncher)
{
    kcvtest::TempDir prefix;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    int code = -1;
    const QString installLog =
        run("cmake", {"--install", QStringLiteral(KCV_BUILD_DIR), "--prefix", prefix.path()}, env, &code);
    ASSERT_EQ(code, 0) << installLog.toStdString();

    const QString programs = prefix.file("lib/kestrova-carvault");
    const QFileInfo link(prefix.file("bin/" + kPlayer));
    ASSERT_TRUE(link.isSymLink());
    EXPECT_EQ(link.canonicalFilePath(), QFileInfo(programs + "/" + kPlayer).canonicalFilePath());
    for (const QString& name :
         {kPlayer, QStringLiteral("KCV Updater"), QStringLiteral("KSV_MapViewer/Geolaunch")})
        EXPECT_TRUE(QFileInfo(programs + "/" + name).isExecutable()) << name.toStdString();
    const auto entries = [](const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    };
    EXPECT_FALSE(entries(programs + "/plugins/led").isEmpty());
    EXPECT_EQ(entries(programs + "/plugins/led"), entries(QStringLiteral(KCV_BUILD_DIR "/bin/plugins/led")));
    EXPECT_TRUE(QFileInfo::exists(prefix.file("share/applications/com.kestrova.CarvaultPCPlayer.desktop")));

    // The user's part: the outside viewer goes beside the launcher.
    const QString viewerFolder = programs + "/KSV_MapViewer";
    ASSERT_TRUE(QFile::copy(QStringLiteral(KCV_MAPVIEWER_STANDIN), viewerFolder + "/KSV_MapViewer"));

    // The player started through its link, with nothing set: the map command runs the launcher from
    // the default folder, the viewer's window answers, and closing the player closes the viewer.
    const QString script = prefix.write("map.script", "map\nwait 300\nclose\n");
    env.insert("KCV_PLAYER_TEST_SCRIPT", script);
    const QString output = run(link.filePath(), {}, env, &code);
    EXPECT_EQ(code, 0) << output.toStdString();
    const QString driverLog = QString::fromUtf8(kcvtest::readAll(script + ".log"));
    EXPECT_TRUE(driverLog.contains("run map")) << driverLog.toStdString();
    EXPECT_FALSE(driverLog.contains("Map Viewer")) << driverLog.toStdString();
    const QByteArray viewerLog = kcvtest::readAll(viewerFolder + "/KSV_MapViewer.log");
    EXPECT_TRUE(viewerLog.contains("listening")) << viewerLog.constData();
    EXPECT_TRUE(viewerLog.endsWith("0x9998 0 \n")) << viewerLog.constData();
}
