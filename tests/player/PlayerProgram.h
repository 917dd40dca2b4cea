#pragma once
// The built player run as a new user would, by its test driver: a private home and configuration below
// a temporary folder, the update server the test names, a script and the driver's log. The program's
// end-to-end tests share it.

#include "support/TempDir.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QSettings>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

namespace kcvtest {

inline const QString kPlayerProgram = QStringLiteral(KCV_BIN_DIR "/Kestrova Carvault PC Player");

struct PlayerProgramRun {
    // The update server of the run; a closed local port unless a test names its own.
    QString updateServer = QStringLiteral("sz:http://127.0.0.1:9/");
    // Variables set on top of the new user's environment.
    QProcessEnvironment extraEnv;
    // Sees the driver's log every 200 ms while the program runs.
    std::function<void(const QString& log)> poll;
    // Only a hung program reaches it.
    qint64 boundMs = 150000;
};

struct PlayerProgramEnd {
    bool ended = false;  // false: it was killed at the bound
    int code = -1;       // the exit code; -1 after a crash
    QString output;      // standard output and error
};

// Runs the player on script in a new user's home below home, logging to logPath.
inline PlayerProgramEnd runPlayerProgram(const TempDir& home, const QStringList& script,
                                         const QString& logPath, const PlayerProgramRun& how = {})
{
    QDir().mkpath(home.file("home"));
    {
        QSettings registry(home.file("config/Kestrova Carvault/registry.ini"), QSettings::IniFormat);
        registry.setValue("Software/Kestrova Carvault PC Player/UpdateServer", how.updateServer);
    }
    const QString scriptPath = home.write("script.txt", script.join('\n').toUtf8() + "\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.file("home"));
    env.insert("XDG_CONFIG_HOME", home.file("config"));
    env.insert("XDG_DATA_HOME", home.file("data"));
    env.insert("LANG", "en_US.UTF-8");
    env.remove("LC_ALL");
    env.remove("LC_MESSAGES");
    env.remove("LANGUAGE");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    env.insert("KCV_PLAYER_TEST_SCRIPT", scriptPath);
    env.insert("KCV_PLAYER_TEST_LOG", logPath);
    for (const QString& name : how.extraEnv.keys())
        env.insert(name, how.extraEnv.value(name));

    QProcess player;
    player.setProcessEnvironment(env);
    player.setProcessChannelMode(QProcess::MergedChannels);
    player.start(kPlayerProgram, {});
    if (!player.waitForStarted(10000))
        return {};
    QElapsedTimer bound;
    bound.start();
    while (!player.waitForFinished(200)) {
        if (how.poll)
            how.poll(QString::fromUtf8(readAll(logPath)));
        if (bound.elapsed() > how.boundMs) {
            player.kill();
            player.waitForFinished(5000);
            return {false, -1, QString::fromUtf8(player.readAll())};
        }
    }
    return {true, player.exitStatus() == QProcess::NormalExit ? player.exitCode() : -1,
            QString::fromUtf8(player.readAll())};
}

// Keeps a grab of the screen for people under name in KCV_GRAB_DIR, once, when the log first holds
// mark; does nothing when no grab folder is set.
class ScreenGrabAt {
public:
    ScreenGrabAt(QString mark, QString name) : m_mark(std::move(mark)), m_name(std::move(name)) {}
    void operator()(const QString& log)
    {
        const QByteArray dir = qgetenv("KCV_GRAB_DIR");
        if (m_done || dir.isEmpty() || !log.contains(m_mark))
            return;
        QProcess::execute("import", {"-window", "root", QString::fromLocal8Bit(dir) + "/" + m_name});
        m_done = true;
    }

private:
    QString m_mark;
    QString m_name;
    bool m_done = false;
};

}  // namespace kcvtest
