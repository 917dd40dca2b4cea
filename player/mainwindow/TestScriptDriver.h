#pragma once
// Unattended runs of the player for the end-to-end tests: when the variable named here holds the
// path of a script, the program runs the script's commands on its main window, answers every box
// and chooser itself and logs what it did and saw. Without the variable nothing of this is made and
// the program behaves as it always does.
//
// Script, one command a line ('#' starts a comment):
//   open <folder>        the Folder command, with <folder> chosen in its folder chooser
//   select <row>...      selects these items of the shown list (0 first) and nothing else
//   next | capture | copy | gps | map    the buttons' commands: next recording, Capture, Copy, Get GPS,
//                        the map viewer
//   panes                logs where the shown video panes are on the screen
//   buttons              logs the ids of the shown buttons of the window's tool row
//   press <id> [<ms>]    the window's button <id> as a click gives it (when it is shown); every
//                        dialog that opens meanwhile is logged and, after <ms> (at least 200),
//                        closed as its Cancel would
//   adjust <step>        the Brightness button; in its dialog a click on the brightness slider at
//                        <step> (0-6), then on OK
//   rotate <radio>       the Rotate button; in its dialog a click on the radio <radio> (266 HFLIP,
//                        268 VFLIP, 260 180 degrees, 264 none), then on OK
//   space                the Space key (play or pause)
//   speed <rate>         the play speed chosen in its popup (0.5, 1, 2, 4 ...)
//   seek <ms>            moves the recording to <ms>, counted back from its end when negative
//   graph <n>            a left click on the graph at <n> thousandths of its width
//   repaint              draws the whole window again
//   boxes <ms>           from now on every box shows over the window for <ms> before it is answered,
//                        as a user reads it (0, the default: answered without showing)
//   wait <ms>            lets the window run for a while
//   playing <ms>         waits up to <ms> for a recording to play a second or more
//   watch <ms>           for <ms>, every 40 ms, logs the graph's cursor and the engine's time with
//                        the moment of the steady clock (bench/picture_lag)
//   until <file> <ms>    waits up to <ms> for <file> to exist: the test has looked at the screen
//   close                closes the window as its caption's close button does
//   exit                 ends the process at once, closing and saving nothing (the start's timing:
//                        bench/run start)
// Log (the script's path + ".log" unless KCV_PLAYER_TEST_LOG names one), one line each:
//   driver <script>      the driver is active
//   ready <ms>           the window is set up, painted and idle, <ms> after the driver was made (just
//                        before the main window's start)
//   run <command>        a command starts
//   took <ms>            the command just run held the window this long (not for wait and playing)
//   message <text>       a box was answered (its line breaks written as "\n")
//   chooser <path>       a chooser was answered (empty: cancelled)
//   pane <id> <x> <y> <width> <height>    a shown video pane, in screen pixels
//   button <id>          a shown button of the tool row
//   dialog <class>       a dialog opened (and was closed)
//   hidden <id>          a button to press is not shown
//   state model <code> rows <n> playing <row> time <ms> graph <0|1> samples <n> gps <n> cursor <ms>
//                        label <text>    after each command: the graph's telemetry, its sensor samples
//                        and GPS records, the moment of its cursor and the time label's text
//   shows <id> <what>    what a video pane (192, 193) or its placeholder (194, 197) shows from now on:
//                        "video" or "hidden" for a pane, "black" or "text <text>" for a placeholder
//                        as it is painted, "hidden" once it is hidden
//   cursor <clock> <cursor> <time>    a sample of watch: the system's steady clock
//                        (CLOCK_MONOTONIC, ms), the graph's cursor and the engine's time (ms)
//   timeout <command>    a wait ran out
//   end                  the script is done

#include "platform/ui/UiHooks.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class CKestrovaCarvaultPCPlayerDlg;
class QWidget;

inline constexpr const char* kTestScriptVariable = "KCV_PLAYER_TEST_SCRIPT";
inline constexpr const char* kTestLogVariable = "KCV_PLAYER_TEST_LOG";

class TestScriptDriver : public QObject, public UiHookHandler {
public:
    // Reads the script and installs itself as the box and chooser handler; starts once the window's
    // event loop runs.
    TestScriptDriver(CKestrovaCarvaultPCPlayerDlg& dlg, const QString& scriptPath, const QString& logPath);
    ~TestScriptDriver() override;

    UiAnswer answer(const UiPrompt& prompt) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start();
    void step();
    void runCommand(const QString& command, const QStringList& args);
    // A click of the left button at a point of a widget, as the mouse gives it.
    static void clickAt(QWidget* widget, const QPointF& at);
    // The window's button; in the dialog it opens, a click on the control at the point where() gives
    // for it, then on OK (170).
    void clickInDialog(UINT button, int control, const std::function<QPointF(QWidget*)>& where);
    void waitForPlaying(const QString& command, qint64 deadlineMs);
    void waitForFile(const QString& command, const QString& path, qint64 deadlineMs);
    void watch(qint64 untilMs);
    void logState();
    void logShown(QObject* watched, QEvent::Type type);
    void log(const QString& line);

    CKestrovaCarvaultPCPlayerDlg& m_dlg;
    QString m_strLogPath;
    QStringList m_lines;
    int m_nNext = 0;
    QString m_strFolderAnswer;
    int m_boxShownMs = 0;
    QElapsedTimer m_clock;
    bool m_painted = false;
    bool m_started = false;
    // What each pane and placeholder was last logged to show.
    QHash<int, QString> m_shown;
};
