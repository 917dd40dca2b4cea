// How far the picture of each pane trails the moment the graph's cursor and the time label show, as a
// user sees it on a busy machine. A two-camera card whose frames carry their own number (a bar code of
// twelve bits and its complement across the top of the picture, 1280x720 H.264 in AVI at 30 frames a
// second) plays in the built player, driven by its test driver; every 40 ms the panes are read from
// the screen and set against the cursor the driver logged at that moment of the steady clock. Busy
// loops run on the processors the player runs on. Each player named runs once per round and rate, in
// an order turned from round to round, so that two builds are compared in one run.
//
// Usage: bench_picture_lag [--busy N] [--cpus LIST] [--rates "1 2"] [--rounds N] [--seconds S]
//                          [--work DIR] [--keep DIR] [LABEL=]PLAYER...
//   --busy     busy loops (endless shell loops) beside every run, on the player's processors (2)
//   --cpus     the processors the player and the loops run on (taskset's list, "0,1")
//   --rates    the play speeds measured ("1 2")
//   --rounds   runs of each player at each rate (1)
//   --seconds  the recordings' length (60); the watch covers all of it but the first and last seconds
//   --work     where the recordings, the card and the players' homes go (bench-picture-lag below the
//              system's temporary folder)
//   --keep     keeps a grab of the panes every ten seconds of each run there (PNG)
// Needs DISPLAY (an X server: the players draw into it and the panes are read from it), ffmpeg with
// libx264 and taskset.
//
// Prints one row per player and rate: the samples read, the median of cursor time minus picture time
// (front, rear; positive: the picture is behind), the share of samples more than 0.5 s behind, the
// largest lag, and the share of samples where front and rear stand within 0.5 s of each other.

#include "settings/CreateSetup.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kFramesPerSecond = 30;
constexpr int kBits = 12;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// The bar code's place in the picture: twelve cells of 96 x 80 from (64, 40), the bits with the lowest
// on the left, and below them the same cells with every bit inverted.
constexpr int kCodeLeft = 64;
constexpr int kCodeTop = 40;
constexpr int kCellWidth = 96;
constexpr int kCellHeight = 80;
constexpr int kSampleMs = 40;
const char kStamp[] = "20240302_140501";
// The KCV-510HD button of the create-settings command: a two-camera model with AVI recordings.
constexpr UINT kTwoCameraModelButton = 159;

struct Options {
    int busy = 2;
    QString cpus = QStringLiteral("0,1");
    std::vector<double> rates{1.0, 2.0};
    int rounds = 1;
    int seconds = 60;
    QString work;
    QString keep;
    std::vector<std::pair<QString, QString>> players;  // label, program
};

bool runTool(const QString& program, const QStringList& args, int timeoutMs = 600000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAll().constData());
        return false;
    }
    return true;
}

// One camera's recording: ffmpeg's moving test picture (passed through baseFilter) with a grey border,
// so that the picture's place in a pane can be found, and the frame's number in the bar code; sound as
// a dashcam records it.
bool makeRecording(const QString& path, const QString& baseFilter, int seconds)
{
    if (QFileInfo(path).size() > 0)
        return true;
    const QString d = QString::number(seconds);
    const QString code = QStringLiteral(
                             "[1:v]format=gray,geq=lum='16+219*abs(Y-bitand(floor(N/pow(2,X)),1))',"
                             "scale=%1:%2:flags=neighbor,format=yuv420p[code];"
                             "[0:v]%5[base];[base][code]overlay=%3:%4,"
                             "drawbox=x=0:y=0:w=iw:h=ih:color=gray:t=16[v]")
                             .arg(kBits * kCellWidth)
                             .arg(2 * kCellHeight)
                             .arg(kCodeLeft)
                             .arg(kCodeTop)
                             .arg(baseFilter);
    const QString partial = path + ".part.avi";
    const bool made =
        runTool("ffmpeg",
                {"-v",
                 "error",
                 "-y",
                 "-f",
                 "lavfi",
                 "-i",
                 QString("testsrc2=s=%1x%2:r=%3:d=%4").arg(kWidth).arg(kHeight).arg(kFramesPerSecond).arg(d),
                 "-f",
                 "lavfi",
                 "-i",
                 QString("color=c=black:s=%1x2:r=%2:d=%3").arg(kBits).arg(kFramesPerSecond).arg(d),
                 "-f",
                 "lavfi",
                 "-i",
                 "sine=f=440:sample_rate=16000:d=" + d,
                 "-filter_complex",
                 code,
                 "-map",
                 "[v]",
                 "-map",
                 "2:a",
                 "-c:v",
                 "libx264",
                 "-preset",
                 "veryfast",
                 "-profile:v",
                 "main",
                 "-bf",
                 "0",
                 "-g",
                 QString::number(kFramesPerSecond),
                 "-b:v",
                 "8M",
                 "-pix_fmt",
                 "yuv420p",
                 "-c:a",
                 "pcm_s16le",
                 "-ac",
                 "1",
                 partial});
    return made && QFile::rename(partial, path);
}

// The card: the model's settings file and the front and rear recording of one moment.
bool makeCard(const Options& o, QString& card)
{
    const QString front = o.work + QString("/front-%1s.avi").arg(o.seconds);
    const QString rear = o.work + QString("/rear-%1s.avi").arg(o.seconds);
    // The rear camera's picture is the front's mirrored, with as many bits a second to decode.
    if (!makeRecording(front, "null", o.seconds) || !makeRecording(rear, "hflip", o.seconds))
        return false;
    card = o.work + QString("/card-%1s").arg(o.seconds);
    QDir(card).removeRecursively();
    QDir().mkpath(card);
    const SetupFileResult setup = CreateSetupFile(card + "/", kTwoCameraModelButton);
    if (!setup.ok) {
        std::fprintf(stderr, "the settings file could not be made: %s\n", qPrintable(setup.errorText));
        return false;
    }
    return QFile::copy(front, card + QString("/rec0_%1.avi").arg(kStamp)) &&
           QFile::copy(rear, card + QString("/rec1_%1.avi").arg(kStamp));
}

// The number a pane shows, read from a grab of it; -1 when no whole bar code is seen (no picture, a
// picture torn between two frames).
int frameNumber(const QImage& pane)
{
    if (pane.isNull())
        return -1;
    // The picture's place in the pane: the border is the first and last light pixels of the middle row
    // and column.
    const auto light = [&](int x, int y) { return qGray(pane.pixel(x, y)) > 60; };
    int left = -1, right = -1, top = -1, bottom = -1;
    const int midY = pane.height() / 2, midX = pane.width() / 2;
    for (int x = 0; x < pane.width(); ++x)
        if (light(x, midY)) {
            left = left < 0 ? x : left;
            right = x;
        }
    for (int y = 0; y < pane.height(); ++y)
        if (light(midX, y)) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    if (left < 0 || top < 0 || right - left < 64 || bottom - top < 36)
        return -1;
    const double sx = double(right - left + 1) / kWidth;
    const double sy = double(bottom - top + 1) / kHeight;
    const auto luma = [&](double px, double py) {
        const int cx = left + int(px * sx), cy = top + int(py * sy);
        int sum = 0, n = 0;
        for (int y = cy - 1; y <= cy + 1; ++y)
            for (int x = cx - 1; x <= cx + 1; ++x)
                if (x >= 0 && y >= 0 && x < pane.width() && y < pane.height()) {
                    sum += qGray(pane.pixel(x, y));
                    ++n;
                }
        return n ? sum / n : 0;
    };
    int number = 0;
    for (int bit = 0; bit < kBits; ++bit) {
        const double x = kCodeLeft + (bit + 0.5) * kCellWidth;
        const int upper = luma(x, kCodeTop + kCellHeight / 2.0);
        const int lower = luma(x, kCodeTop + kCellHeight * 1.5);
        if (std::abs(upper - lower) < 80)
            return -1;
        if (upper > lower)
            number |= 1 << bit;
    }
    return number;
}

// The system's steady clock (CLOCK_MONOTONIC), in milliseconds, as the player's test driver reads it.
qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Sample {
    qint64 clock = 0;  // CLOCK_MONOTONIC, ms
    int front = -1;
    int rear = -1;
};

struct CursorSample {
    qint64 clock = 0;
    qint64 cursor = 0;
};

struct Figures {
    int samples = 0;
    int read[2] = {0, 0};
    double median[2] = {0, 0};
    double behind[2] = {0, 0};  // % more than 0.5 s behind
    double peak[2] = {0, 0};
    double together = 0;  // % of samples with both read: front and rear within 0.5 s
};

double medianOf(std::vector<double> v)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

Figures figuresOf(const std::vector<Sample>& samples, const std::vector<CursorSample>& cursor)
{
    Figures f;
    std::vector<double> lags[2];
    int both = 0, close = 0;
    for (const Sample& s : samples) {
        // The cursor as the screen showed it then: the driver's last sample before the grab.
        auto it = std::upper_bound(cursor.begin(), cursor.end(), s.clock,
                                   [](qint64 t, const CursorSample& c) { return t < c.clock; });
        if (it == cursor.begin())
            continue;
        const double cursorSeconds = double(std::prev(it)->cursor) / 1000.0;
        ++f.samples;
        const int frames[2] = {s.front, s.rear};
        for (int k = 0; k < 2; ++k)
            if (frames[k] >= 0)
                lags[k].push_back(cursorSeconds - double(frames[k]) / kFramesPerSecond);
        if (s.front >= 0 && s.rear >= 0) {
            ++both;
            close += std::abs(s.front - s.rear) <= kFramesPerSecond / 2;
        }
    }
    for (int k = 0; k < 2; ++k) {
        f.read[k] = int(lags[k].size());
        f.median[k] = medianOf(lags[k]);
        const auto behind = std::count_if(lags[k].begin(), lags[k].end(), [](double l) { return l > 0.5; });
        f.behind[k] = lags[k].empty() ? NAN : 100.0 * double(behind) / double(lags[k].size());
        f.peak[k] = lags[k].empty() ? NAN : *std::max_element(lags[k].begin(), lags[k].end());
    }
    f.together = both ? 100.0 * close / both : NAN;
    return f;
}

QStringList logLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

QRect paneRect(const QStringList& log, int id)
{
    for (const QString& line : log) {
        const QStringList f = line.split(' ');
        if (f.size() == 6 && f[0] == "pane" && f[1].toInt() == id)
            return QRect(f[2].toInt(), f[3].toInt(), f[4].toInt(), f[5].toInt());
    }
    return {};
}

class BusyLoops {
public:
    BusyLoops(int n, const QString& cpus)
    {
        for (int i = 0; i < n; ++i) {
            auto p = std::make_unique<QProcess>();
            p->start("taskset", {"-c", cpus, "sh", "-c", "while :; do :; done"});
            p->waitForStarted();
            m_loops.push_back(std::move(p));
        }
    }
    ~BusyLoops()
    {
        for (auto& p : m_loops) {
            p->kill();
            p->waitForFinished();
        }
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_loops;
};

double loadAverage()
{
    QFile f("/proc/loadavg");
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : NAN;
}

struct RunResult {
    bool ok = false;
    Figures figures;
    double loadBefore = NAN;
    double loadAfter = NAN;
};

// One run: the player opens the card, plays at rate, and the panes are read while its driver watches.
RunResult runPlayer(const Options& o, const QString& label, const QString& program, const QString& card,
                    double rate, int run)
{
    RunResult result;
    const QString home = o.work + QString("/home-%1").arg(run);
    QDir(home).removeRecursively();
    QDir().mkpath(home + "/home");
    {
        QSettings registry(home + "/config/Kestrova Carvault/registry.ini", QSettings::IniFormat);
        registry.setValue("Software/Kestrova Carvault PC Player/UpdateServer", "sz:http://127.0.0.1:9/");
    }
    // The watch covers the recording but its first and last seconds, at the rate played.
    const int watchMs = int((o.seconds - 3) * 1000 / rate);
    const QString script = home + "/script.txt";
    {
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly))
            return result;
        f.write(QString("open %1\nplaying 30000\nspeed %2\npanes\nwait 500\nwatch %3\nexit\n")
                    .arg(card)
                    .arg(rate)
                    .arg(watchMs)
                    .toUtf8());
    }
    const QString logPath = home + "/driver.log";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home + "/home");
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("LANG", "en_US.UTF-8");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QT_ACCESSIBILITY", "0");
    env.insert("KCV_PLAYER_TEST_SCRIPT", script);
    env.insert("KCV_PLAYER_TEST_LOG", logPath);

    BusyLoops busy(o.busy, o.cpus);
    result.loadBefore = loadAverage();
    QProcess player;
    player.setProcessEnvironment(env);
    player.setProcessChannelMode(QProcess::MergedChannels);
    player.setStandardOutputFile(home + "/output.txt");
    player.start("taskset", {"-c", o.cpus, program});
    if (!player.waitForStarted(10000)) {
        std::fprintf(stderr, "%s did not start\n", qPrintable(program));
        return result;
    }
    std::vector<Sample> samples;
    QRect panes[2];
    QElapsedTimer bound;
    bound.start();
    qint64 nextKeep = 0;
    QElapsedTimer watching;
    // Until the watch starts the driver's log is read; then only the screen, in one grab of both panes.
    QRect both;
    while (player.state() != QProcess::NotRunning && bound.elapsed() < 60000 + 2 * watchMs) {
        if (both.isEmpty()) {
            const QStringList log = logLines(logPath);
            if (log.contains(QString("run watch %1").arg(watchMs))) {
                panes[0] = paneRect(log, 192);
                panes[1] = paneRect(log, 193);
                both = panes[0].united(panes[1]);
            }
            player.waitForFinished(20);
            continue;
        }
        if (!watching.isValid())
            watching.start();
        const qint64 began = steadyMs();
        const QImage grab = QGuiApplication::primaryScreen()
                                ->grabWindow(0, both.x(), both.y(), both.width(), both.height())
                                .toImage();
        const qint64 ended = steadyMs();
        const QImage front = grab.copy(panes[0].translated(-both.topLeft()));
        const QImage rear = grab.copy(panes[1].translated(-both.topLeft()));
        samples.push_back({(began + ended) / 2, frameNumber(front), frameNumber(rear)});
        if (!o.keep.isEmpty() && watching.elapsed() >= nextKeep) {
            const QString name =
                QString("%1/lag-%2-%3x-run%4-%5s").arg(o.keep, label).arg(rate).arg(run).arg(nextKeep / 1000);
            front.save(name + "-front.png");
            rear.save(name + "-rear.png");
            nextKeep += 10000;
        }
        const qint64 spent = steadyMs() - began;
        player.waitForFinished(int(std::max<qint64>(1, kSampleMs - spent)));
    }
    if (player.state() != QProcess::NotRunning) {
        player.kill();
        player.waitForFinished();
    }
    result.loadAfter = loadAverage();
    std::vector<CursorSample> cursor;
    for (const QString& line : logLines(logPath)) {
        const QStringList f = line.split(' ');
        if (f.size() == 4 && f[0] == "cursor")
            cursor.push_back({f[1].toLongLong(), f[2].toLongLong()});
    }
    // The samples before the first sample of the cursor fall out; so do those after the last one.
    if (!cursor.empty())
        samples.erase(
            std::remove_if(samples.begin(), samples.end(),
                           [&](const Sample& s) { return s.clock > cursor.back().clock + kSampleMs; }),
            samples.end());
    result.figures = figuresOf(samples, cursor);
    result.ok = !cursor.empty() && result.figures.samples > 0;
    if (!result.ok)
        std::fprintf(stderr, "%s at %gx: no samples (log %s)\n", qPrintable(label), rate,
                     qPrintable(logPath));
    return result;
}

bool parse(int argc, char** argv, Options& o)
{
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const auto value = [&]() { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == "--busy") {
            o.busy = value().toInt();
        } else if (a == "--cpus") {
            o.cpus = value();
        } else if (a == "--rates") {
            o.rates.clear();
            for (const QString& r : value().split(' ', Qt::SkipEmptyParts))
                o.rates.push_back(r.toDouble());
        } else if (a == "--rounds") {
            o.rounds = std::max(1, value().toInt());
        } else if (a == "--seconds") {
            o.seconds = std::max(10, value().toInt());
        } else if (a == "--work") {
            o.work = value();
        } else if (a == "--keep") {
            o.keep = value();
        } else if (a.startsWith("--")) {
            return false;
        } else {
            const qsizetype eq = a.indexOf('=');
            const QString program = eq > 0 ? a.mid(eq + 1) : a;
            const QString label = eq > 0 ? a.left(eq) : QString("player%1").arg(o.players.size() + 1);
            o.players.emplace_back(label, QFileInfo(program).absoluteFilePath());
        }
    }
    (void)argc;
    (void)argv;
    return !o.players.empty() && !o.rates.empty();
}

QString figure(double v, const char* format)
{
    return std::isnan(v) ? QStringLiteral("-") : QString::asprintf(format, v);
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: bench_picture_lag [--busy N] [--cpus LIST] [--rates \"1 2\"] [--rounds N] "
                     "[--seconds S] [--work DIR] [--keep DIR] [LABEL=]PLAYER...\n");
        return 2;
    }
    if (o.work.isEmpty())
        o.work = QDir::tempPath() + "/bench-picture-lag";
    QDir().mkpath(o.work);
    if (!o.keep.isEmpty())
        QDir().mkpath(o.keep);
    QString card;
    if (!makeCard(o, card))
        return 1;

    struct Row {
        QString label;
        double rate;
        RunResult result;
    };
    std::vector<Row> rows;
    int run = 0;
    for (int round = 0; round < o.rounds; ++round)
        for (double rate : o.rates)
            for (size_t k = 0; k < o.players.size(); ++k) {
                // The order turns by one player each round.
                const auto& [label, program] = o.players[(k + round) % o.players.size()];
                RunResult r = runPlayer(o, label, program, card, rate, ++run);
                std::printf("round %d, %s at %gx: %d samples, load %.1f-%.1f\n", round + 1, qPrintable(label),
                            rate, r.figures.samples, r.loadBefore, r.loadAfter);
                std::fflush(stdout);
                rows.push_back({label, rate, r});
            }

    std::printf(
        "\nbusy loops: %d on processors %s (the player's); %d s recordings, 1280x720 H.264 AVI, "
        "30 frames/s, two cameras; a sample every %d ms\n",
        o.busy, qPrintable(o.cpus), o.seconds, kSampleMs);
    std::printf(
        "| player | rate | round | samples (front/rear read) | median cursor - picture, front / rear "
        "| > 0.5 s behind, front / rear | peak, front / rear | front and rear within 0.5 s | load |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    std::map<QString, int> rounds;
    for (const Row& row : rows) {
        const Figures& f = row.result.figures;
        const int round = ++rounds[row.label + QString::number(row.rate)];
        std::printf(
            "| %s | %gx | %d | %d (%d/%d) | %s / %s s | %s / %s %% | %s / %s s | %s %% | %.1f-%.1f |\n",
            qPrintable(row.label), row.rate, round, f.samples, f.read[0], f.read[1],
            qPrintable(figure(f.median[0], "%.2f")), qPrintable(figure(f.median[1], "%.2f")),
            qPrintable(figure(f.behind[0], "%.1f")), qPrintable(figure(f.behind[1], "%.1f")),
            qPrintable(figure(f.peak[0], "%.2f")), qPrintable(figure(f.peak[1], "%.2f")),
            qPrintable(figure(f.together, "%.1f")), row.result.loadBefore, row.result.loadAfter);
    }
    return std::all_of(rows.begin(), rows.end(), [](const Row& r) { return r.result.ok; }) ? 0 : 1;
}
