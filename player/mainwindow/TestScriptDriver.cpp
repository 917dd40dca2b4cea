/*
 * Runs a script of commands on the main window for unattended tests and appends what it does and
 * sees to a log. The constructor reads the script, watches the window's events, takes over the box
 * and chooser prompts and schedules start(). start() retries until the window is set up, painted
 * and idle, then watches the video panes and calls step(). step() runs one command at a time and
 * schedules the next by timer, so the window serves what a command posted before the next one
 * runs. The waiting commands poll on their own timers and call step() when they are done. answer()
 * replies to prompts, using the folder that an open command left for the chooser.
 */
#include "player/mainwindow/TestScriptDriver.h"

#include "common/ProgramState.h"
#include "common/TwoChannelSource.h"
#include "platform/ui/WinMessage.h"
#include "platform/ui/WindowBase.h"
#include "player/engine/MediaEngine.h"
#include "player/mainwindow/KestrovaCarvaultPCPlayerDlg.h"
#include "player/mainwindow/PlayTime.h"
#include "player/mainwindow/PlayWindowEmpty.h"
#include "recordings/BusyGuard.h"
#include "skin/DlgMessage.h"
#include "skin/SkinCodes.h"
#include "skin/SkinListCtrl.h"
#include "telemetry/ui/DataParser.h"

#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>

#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <typeinfo>

#include <cstdlib>

namespace {

// The system's steady clock (CLOCK_MONOTONIC), in milliseconds: another process reads the same.
qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The tool row's buttons that open an editor or a dialog: adjust, display picture, settings, LED,
// rotate, user image.
constexpr int kToolButtons[] = {132, 137, 171, 164, 177, 1188};

// The video panes and their placeholders.
constexpr int kPaneIds[] = {192, 193, 194, 197};

// __cxa_demangle returns a malloc'd buffer and status 0 on success; otherwise the mangled name is
// kept, and free(nullptr) does nothing.
QString demangled(const char* name)
{
    int status = 0;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    const QString text = QString::fromLatin1(status == 0 && readable ? readable : name);
    std::free(readable);
    return text;
}

// Takes list 196 for a two-camera source and 195 otherwise. The callers use the result directly,
// so the window is expected to have a list control under that id.
CSkinListCtrl* shownList(CKestrovaCarvaultPCPlayerDlg& dlg)
{
    return dynamic_cast<CSkinListCtrl*>(
        dlg.GetDlgItem(IsTwoChannelSource(g_ModelCode, g_ChannelCode) ? 196 : 195));
}

}  // namespace

// The clock starts first, so the "ready" time counts from here. When the script can't be opened
// m_lines stays empty and step() logs only "end". The old log is removed because log() only
// appends. The zero-delay timer fires once the event loop runs.
TestScriptDriver::TestScriptDriver(CKestrovaCarvaultPCPlayerDlg& dlg, const QString& scriptPath,
                                   const QString& logPath)
    : m_dlg(dlg), m_strLogPath(logPath)
{
    m_clock.start();
    m_dlg.installEventFilter(this);
    QFile script(scriptPath);
    if (script.open(QIODevice::ReadOnly | QIODevice::Text))
        m_lines = QString::fromUtf8(script.readAll()).split(QLatin1Char('\n'));
    QFile::remove(m_strLogPath);
    log(QStringLiteral("driver ") + scriptPath);
    setUiHookHandler(this);
    QTimer::singleShot(0, this, [this] { start(); });
}

// Both the constructor's timer and the window's first Paint schedule start(), and the 10 ms
// retries can overlap with them. m_started lets only the first call that finds the window ready go
// on.
void TestScriptDriver::start()
{
    if (m_started)
        return;
    // The start-up may serve events while it looks for a card: the script waits for the window to be
    // set up, painted and idle.
    if (!m_dlg.IsControlsReady() || !m_dlg.isVisible() || !m_painted || BusyGuard::IsBusy()) {
        QTimer::singleShot(10, this, [this] { start(); });
        return;
    }
    m_started = true;
    // Each pane's present state is logged once: a visible video pane logs "video", while a
    // placeholder ignores Show and is logged at its first paint.
    for (int id : kPaneIds) {
        if (QWidget* pane = m_dlg.GetDlgItem(id)) {
            pane->installEventFilter(this);
            logShown(pane, pane->isVisible() ? QEvent::Show : QEvent::Hide);
        }
    }
    log(QStringLiteral("ready %1").arg(m_clock.elapsed()));
    logState();
    step();
}

// Only the window's first Paint sets m_painted. Paint, Show and Hide of the watched panes go to
// logShown. The event is always passed on, never consumed.
bool TestScriptDriver::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_dlg && event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        // Looked at as soon as the first picture is out, before what the window queues after it.
        QTimer::singleShot(0, this, [this] { start(); });
    }
    if (watched != &m_dlg &&
        (event->type() == QEvent::Paint || event->type() == QEvent::Show || event->type() == QEvent::Hide))
        logShown(watched, event->type());
    return QObject::eventFilter(watched, event);
}

// Any object that isn't a CWnd is ignored. Hide logs "hidden" for every kind of pane. A
// placeholder is logged only when it paints, as its state's text or "black" when that text is
// empty. A video pane is logged only on Show, and its paints are ignored.
void TestScriptDriver::logShown(QObject* watched, QEvent::Type type)
{
    auto* pane = dynamic_cast<CWnd*>(watched);
    if (!pane)
        return;
    const int id = pane->GetDlgCtrlID();
    QString what;
    if (type == QEvent::Hide) {
        what = QStringLiteral("hidden");
    } else if (auto* placeholder = dynamic_cast<CPlayWindowEmpty*>(pane)) {
        // A placeholder says what it paints.
        if (type != QEvent::Paint)
            return;
        const QString text = PlaceholderText(placeholder->m_nState);
        what = text.isEmpty() ? QStringLiteral("black") : QStringLiteral("text ") + text;
    } else if (type == QEvent::Show) {
        what = QStringLiteral("video");
    } else {
        return;
    }
    // Repeated paints of the same state log nothing; only a change of what the id shows is
    // written.
    if (m_shown.value(id) == what)
        return;
    m_shown.insert(id, what);
    // Line breaks are escaped so that each entry stays on one log line.
    log(QStringLiteral("shows %1 %2")
            .arg(id)
            .arg(QString(what).replace(QLatin1Char('\n'), QLatin1String("\\n"))));
}

// The hook is cleared only when it is still this driver, so a handler installed later stays in
// place.
TestScriptDriver::~TestScriptDriver()
{
    if (uiHookHandler() == this)
        setUiHookHandler(nullptr);
}

UiAnswer TestScriptDriver::answer(const UiPrompt& prompt)
{
    UiAnswer reply;
    if (prompt.kind == UiPromptKind::MessageBox) {
        log(QStringLiteral("message ") +
            QString(prompt.text).replace(QLatin1Char('\n'), QLatin1String("\\n")));
        // MBT_YESNO and MBT_OKCANCEL boxes get IDYES; every other box type gets IDOK.
        reply.result = prompt.type == MBT_YESNO || prompt.type == MBT_OKCANCEL ? IDYES : IDOK;
        if (m_boxShownMs > 0) {
            // The box itself, modal over the window as a user meets it, closed after a while.
            CDlgMessage box(&m_dlg);
            box.SetMessage(prompt.type, prompt.text);
            // The timer is a child of the box and captures box and reply by reference. Both stay
            // valid because DoModal blocks in this frame until EndDialog closes the box.
            QTimer::singleShot(m_boxShownMs, &box, [&box, &reply] { box.EndDialog(reply.result); });
            box.DoModal();
        }
        return reply;
    }
    // A pending folder is used once and then cleared, so a later chooser gets the default reply
    // with an empty path, which is logged as a cancel.
    if (prompt.kind == UiPromptKind::Folder && !m_strFolderAnswer.isEmpty()) {
        reply.result = IDOK;
        reply.path = m_strFolderAnswer;
        m_strFolderAnswer.clear();
    }
    log(QStringLiteral("chooser ") + reply.path);
    return reply;
}

// Only blank and comment lines loop here; each command returns after it has scheduled what comes
// next. For example "wait 500  # settle" becomes "wait 500" with args ["500"], and step() runs
// again after 500 ms once the state is logged.
void TestScriptDriver::step()
{
    while (m_nNext < m_lines.size()) {
        const QString line = m_lines[m_nNext++].section(QLatin1Char('#'), 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        QStringList args = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString command = args.takeFirst();
        if (command == QLatin1String("open")) {
            // The rest of the line is one path, blanks and all.
            args = QStringList{line.section(QLatin1Char(' '), 1).trimmed()};
        }
        log(QStringLiteral("run ") + line);
        if (command == QLatin1String("wait")) {
            QTimer::singleShot(args.value(0).toInt(), this, [this] {
                logState();
                step();
            });
            return;
        }
        if (command == QLatin1String("playing")) {
            waitForPlaying(line, args.value(0).toLongLong());
            return;
        }
        if (command == QLatin1String("until")) {
            waitForFile(line, args.value(0), args.value(1).toLongLong());
            return;
        }
        if (command == QLatin1String("watch")) {
            watch(m_clock.elapsed() + args.value(0).toLongLong());
            return;
        }
        // Only the commands that run at once are timed; the waiting commands above log no "took"
        // line.
        const qint64 began = m_clock.elapsed();
        runCommand(command, args);
        log(QStringLiteral("took %1").arg(m_clock.elapsed() - began));
        logState();
        // After close no further step is scheduled, so no "end" line is logged.
        if (command == QLatin1String("close"))
            return;
        // The next command once the window has served what this one posted.
        QTimer::singleShot(50, this, [this] { step(); });
        return;
    }
    log(QStringLiteral("end"));
}

void TestScriptDriver::runCommand(const QString& command, const QStringList& args)
{
    if (command == QLatin1String("open")) {
        m_strFolderAnswer = args.value(0);
        m_dlg.OnSelectFolder();
    } else if (command == QLatin1String("select")) {
        // First every item is deselected, so that only the listed rows end up selected.
        CSkinListCtrl* list = shownList(m_dlg);
        for (int item = 0; item < list->GetItemCount(); ++item)
            list->SetItemState(item, 0, LVIS_SELECTED);
        for (const QString& row : args)
            list->SetItemState(row.toInt(), LVIS_SELECTED, LVIS_SELECTED);
    } else if (command == QLatin1String("next")) {
        m_dlg.OnPlayNext();
    } else if (command == QLatin1String("capture")) {
        m_dlg.OnCapture();
    } else if (command == QLatin1String("copy")) {
        m_dlg.OnCopy();
    } else if (command == QLatin1String("gps")) {
        m_dlg.OnGetGps();
    } else if (command == QLatin1String("map")) {
        m_dlg.OnMapViewer();
    } else if (command == QLatin1String("panes")) {
        // Only the video panes 192 and 193 are logged, and only while they are visible, in screen
        // coordinates.
        for (int id : {192, 193}) {
            const QWidget* pane = m_dlg.GetDlgItem(id);
            if (!pane || !pane->isVisible())
                continue;
            const QPoint origin = pane->mapToGlobal(QPoint(0, 0));
            log(QStringLiteral("pane %1 %2 %3 %4 %5")
                    .arg(id)
                    .arg(origin.x())
                    .arg(origin.y())
                    .arg(pane->width())
                    .arg(pane->height()));
        }
    } else if (command == QLatin1String("buttons")) {
        for (int id : kToolButtons) {
            if (const QWidget* button = m_dlg.GetDlgItem(id); button && button->isVisible())
                log(QStringLiteral("button %1").arg(id));
        }
    } else if (command == QLatin1String("press")) {
        const QWidget* button = m_dlg.GetDlgItem(args.value(0).toInt());
        if (!button || !button->isVisible()) {
            log(QStringLiteral("hidden ") + args.value(0));
            return;
        }
        // The dialog runs its own loop inside the command: a timer of the driver finds and closes it.
        QTimer closer;
        // The closer repeats at its interval for as long as OnSkinButton's modal loop runs, and
        // each visible dialog it finds is logged and rejected. It stops when it goes out of scope
        // after the command returns. For example "press 171" gives 200 ms and "press 171 1000"
        // gives 1000 ms.
        QObject::connect(&closer, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            log(QStringLiteral("dialog ") + demangled(typeid(*dialog).name()));
            dialog->reject();
        });
        closer.start(std::max(args.value(1).toInt(), 200));
        m_dlg.OnSkinButton(args.value(0).toUInt());
    } else if (command == QLatin1String("adjust")) {
        // The Brightness button; in its dialog a click on the brightness slider's step, then OK.
        const int step = args.value(0).toInt();
        // With a slider 120 px wide, step 3 clicks at x 60, and step 6 gives 120, which is capped
        // at 118 so the click stays inside the slider.
        clickInDialog(132, 129, [step](QWidget* slider) {
            // The slider's six steps lie a sixth of its width apart, the last at its right end.
            return QPointF(std::min(slider->width() * step / 6.0, slider->width() - 2.0),
                           slider->height() / 2.0);
        });
    } else if (command == QLatin1String("rotate")) {
        // The Rotate button; in its dialog a click on the radio, then OK.
        clickInDialog(177, args.value(0).toInt(),
                      [](QWidget* radio) { return QPointF(radio->width() / 2.0, radio->height() / 2.0); });
    } else if (command == QLatin1String("boxes")) {
        m_boxShownMs = args.value(0).toInt();
    } else if (command == QLatin1String("space")) {
        m_dlg.OnKeyDown(VK_SPACE);
    } else if (command == QLatin1String("speed")) {
        // As the speed popup's row of that rate hands it over.
        DropMenuResult chosen;
        chosen.index = 1;
        chosen.id = 105;
        chosen.value = args.value(0).toFloat();
        m_dlg.OnDropListSelect(&chosen);
    } else if (command == QLatin1String("seek")) {
        // A negative value counts back from the end when the length is known: with length 60000,
        // seek -5000 gives 55000. When the length is unknown, or the result is still below zero,
        // the seek goes to 0.
        qint64 ms = args.value(0).toLongLong();
        qint64 length = 0;
        if (ms < 0 && m_dlg.Engine().GetLength(length))
            ms += length;
        m_dlg.SeekTo(std::max<qint64>(ms, 0));
    } else if (command == QLatin1String("graph")) {
        // A click of the left button on the graph, at this many thousandths of its width.
        QWidget* graph = m_dlg.GetDlgItem(187);
        if (!graph || !graph->isVisible()) {
            log(QStringLiteral("hidden 187"));
            return;
        }
        // With a graph 800 px wide, "graph 250" clicks at x 200, halfway down.
        clickAt(graph, QPointF(graph->width() * args.value(0).toDouble() / 1000.0, graph->height() / 2.0));
    } else if (command == QLatin1String("repaint")) {
        for (QWidget* widget : m_dlg.findChildren<QWidget*>())
            widget->update();
        m_dlg.update();
    } else if (command == QLatin1String("close")) {
        // The message is only posted, so the window closes after this command has returned and its
        // state has been logged.
        PostMessage(&m_dlg, WM_CLOSE, 0, 0);
    } else if (command == QLatin1String("exit")) {
        log(QStringLiteral("end"));
        // _Exit skips destructors and exit handlers, so nothing is saved. The log is already
        // complete because log() closes the file after each line.
        std::_Exit(0);
    } else {
        log(QStringLiteral("unknown ") + command);
    }
}

void TestScriptDriver::clickInDialog(UINT button, int control, const std::function<QPointF(QWidget*)>& where)
{
    // The dialog runs its own loop inside the button's command: a timer of the driver finds it.
    QTimer clicker;
    // The timer checks every 200 ms and stops at the first visible modal dialog, so only that
    // dialog is handled. The captured where and clicker are safe to use by reference because the
    // dialog's loop runs inside OnSkinButton in this frame.
    QObject::connect(&clicker, &QTimer::timeout, this, [this, control, &where, &clicker] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        clicker.stop();
        log(QStringLiteral("dialog ") + demangled(typeid(*dialog).name()));
        // Controls are found by their id property, not by object name; the first match wins.
        const auto find = [dialog](int id) {
            for (QWidget* w : dialog->findChildren<QWidget*>())
                if (w->property(kControlIdProperty).toInt() == id)
                    return w;
            return static_cast<QWidget*>(nullptr);
        };
        QWidget* target = find(control);
        QWidget* ok = find(170);
        // When the control or OK is missing, the dialog is cancelled so the command can return.
        if (!target || !ok) {
            dialog->reject();
            return;
        }
        clickAt(target, where(target));
        clickAt(ok, QPointF(ok->width() / 2.0, ok->height() / 2.0));
    });
    clicker.start(200);
    m_dlg.OnSkinButton(button);
}

void TestScriptDriver::clickAt(QWidget* widget, const QPointF& at)
{
    const QPointF global = widget->mapToGlobal(at);
    // A press and then a release, both delivered at once with sendEvent. The release has no button
    // held.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, at, global, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &click);
    }
}

void TestScriptDriver::waitForPlaying(const QString& command, qint64 deadlineMs)
{
    qint64 ms = 0;
    // Counts as playing only when the flag is set, the engine is open and reports a time of at
    // least 1000 ms.
    const bool playing = g_IsPlaying && m_dlg.Engine().IsOpen() && m_dlg.Engine().GetTime(ms) && ms >= 1000;
    if (playing || deadlineMs <= 0) {
        if (!playing)
            log(QStringLiteral("timeout ") + command);
        logState();
        QTimer::singleShot(0, this, [this] { step(); });
        return;
    }
    // Each poll takes 100 ms off the budget. "playing 3000" checks about 30 more times before it
    // logs a timeout; the budget shrinks by the poll interval, not by measured time.
    QTimer::singleShot(100, this, [this, command, deadlineMs] { waitForPlaying(command, deadlineMs - 100); });
}

void TestScriptDriver::waitForFile(const QString& command, const QString& path, qint64 deadlineMs)
{
    // A missing path argument checks an empty path, which never exists, so the command waits out
    // its budget.
    const bool there = QFile::exists(path);
    if (there || deadlineMs <= 0) {
        if (!there)
            log(QStringLiteral("timeout ") + command);
        logState();
        QTimer::singleShot(0, this, [this] { step(); });
        return;
    }
    // Polls every 50 ms, taking 50 off the budget each time.
    QTimer::singleShot(50, this,
                       [this, command, path, deadlineMs] { waitForFile(command, path, deadlineMs - 50); });
}

void TestScriptDriver::watch(qint64 untilMs)
{
    // The engine's time is -1 while it is closed or gives no time.
    qint64 ms = -1;
    if (!m_dlg.Engine().IsOpen() || !m_dlg.Engine().GetTime(ms))
        ms = -1;
    const CDataParser* graph = m_dlg.Graph();
    // One sample is logged before the end is checked, so even "watch 0" logs a line.
    log(QStringLiteral("cursor %1 %2 %3").arg(steadyMs()).arg(graph ? graph->m_positionMs : -1).arg(ms));
    if (m_clock.elapsed() >= untilMs) {
        logState();
        QTimer::singleShot(0, this, [this] { step(); });
        return;
    }
    // A precise timer keeps the samples close to 40 ms apart.
    QTimer::singleShot(40, Qt::PreciseTimer, this, [this, untilMs] { watch(untilMs); });
}

void TestScriptDriver::logState()
{
    qint64 ms = -1;
    if (!m_dlg.Engine().IsOpen() || !m_dlg.Engine().GetTime(ms))
        ms = -1;
    const CDataParser* graph = m_dlg.Graph();
    const bool loaded = graph && graph->m_loaded;
    // Item 191 is read as the time label; when it isn't a CPlayTime, the label field is logged
    // empty.
    const auto* label = dynamic_cast<const CPlayTime*>(m_dlg.GetDlgItem(191));
    // The row is logged only while playing, otherwise -1. The sample and GPS counts are logged
    // only once the graph has loaded its data, otherwise 0.
    log(QStringLiteral(
            "state model %1 rows %2 playing %3 time %4 graph %5 samples %6 gps %7 cursor %8 label %9")
            .arg(g_ModelCode)
            .arg(shownList(m_dlg)->GetItemCount())
            .arg(g_IsPlaying ? m_dlg.CurrentRow() : -1)
            .arg(ms)
            .arg(loaded ? 1 : 0)
            .arg(loaded ? g_SensorSampleCount : 0)
            .arg(loaded ? graph->m_gpsCount : 0)
            .arg(graph ? graph->m_positionMs : -1)
            .arg(label ? label->m_strTime : QString()));
}

void TestScriptDriver::log(const QString& line)
{
    QFile file(m_strLogPath);
    // The file is opened for each line and closed when log() returns, so every line is written out
    // before the next one. When the file can't be opened, the line is dropped without notice.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line.toUtf8() + '\n');
}
