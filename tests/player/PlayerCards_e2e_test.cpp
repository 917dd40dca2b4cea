// The built player run as a user would, on generated cards of several models: its test driver opens
// the card by the Folder command, plays, captures, copies, exports the GPS track, plays the next
// recording and closes. The checks read the driver's log and the files the program wrote, and the
// video panes in grabs of the screen before and after a capture.

#include "PlayerProgram.h"
#include "support/QStringPrinter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QThread>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

using kcvtest::TempDir;

struct Output {
    int code = -1;
    QString text;
};

Output run(const QString& program, const QStringList& args, int timeoutMs = 60000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

// Files below folder (relative paths) whose names match the pattern.
QStringList filesBelow(const QString& folder, const QString& pattern = QStringLiteral("*"))
{
    QStringList found;
    QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

// A new user's home, the update server pointed at a closed local port, and the program's log.
struct ProgramRun {
    TempDir home;
    QString log() const { return home.file("driver.log"); }
    QString desktop() const { return home.file("home/Desktop"); }

    // Runs the player on script; false when it did not end within the bound. grab names the screen
    // grab kept at the script's first capture.
    bool start(const QStringList& script, const QString& grab, Output& out)
    {
        kcvtest::PlayerProgramRun how;
        how.poll = kcvtest::ScreenGrabAt("\nrun capture", grab);
        const kcvtest::PlayerProgramEnd end = kcvtest::runPlayerProgram(home, script, log(), how);
        out = {end.code, end.output};
        return end.ended;
    }
    QStringList logLines() const
    {
        return QString::fromUtf8(kcvtest::readAll(log())).split('\n', Qt::SkipEmptyParts);
    }
};

QString makeCard(const TempDir& dir, const QString& model)
{
    const QString card = dir.file("card-" + model);
    const Output made = run(KCV_CARDGEN, {"card", model, card}, 120000);
    return made.code == 0 ? card : (ADD_FAILURE() << made.text.toStdString(), QString());
}

// What the driver saw at each "playing" mark: "model <code> rows <n> playing <row>".
QStringList playingStates(const QStringList& log)
{
    QStringList out;
    static const QRegularExpression state(QStringLiteral("^state (model \\d+ rows \\d+ playing -?\\d+)"));
    for (qsizetype k = 0; k + 1 < log.size(); ++k)
        if (log[k].startsWith("run playing"))
            out << state.match(log[k + 1]).captured(1);
    return out;
}

// The texts the placeholders painted (the driver's "shows" lines) from the first line starting with
// from up to the first line starting with to (the end when none).
QStringList paintedTexts(const QStringList& log, const QString& from, const QString& to = QString())
{
    QStringList texts;
    bool in = false;
    for (const QString& line : log) {
        if (!in && line.startsWith(from)) {
            in = true;
            continue;
        }
        if (in && !to.isEmpty() && line.startsWith(to))
            break;
        if (in && line.contains(QRegularExpression("^shows 19[47] text ")))
            texts << line;
    }
    return texts;
}

struct CardCase {
    const char* model;
    int code;
    int cameras;
    QSize video;
    QString saveFolder;  // below the desktop
};

void PrintTo(const CardCase& c, std::ostream* os)
{
    *os << c.model;
}

class PlayerCardsE2e : public ::testing::TestWithParam<CardCase> {};

TEST_P(PlayerCardsE2e, OpenPlayCaptureCopyExportNextClose)
{
    const CardCase& c = GetParam();
    TempDir cards;
    const QString card = makeCard(cards, c.model);
    ASSERT_FALSE(card.isEmpty());

    ProgramRun program;
    Output out;
    ASSERT_TRUE(program.start({"open " + card, "playing 20000", "wait 2000", "capture", "select 0 1", "copy",
                               "gps", "next", "playing 20000", "close"},
                              QString("player-card-%1.png").arg(c.model), out))
        << out.text.toStdString() << kcvtest::readAll(program.log()).toStdString();
    EXPECT_EQ(out.code, 0) << out.text.toStdString();

    const QStringList log = program.logLines();
    SCOPED_TRACE(log.join('\n').toStdString());
    EXPECT_FALSE(log.filter(QRegularExpression("^timeout")).size());
    const QString model = QString("model %1 rows 2 ").arg(c.code);
    EXPECT_EQ(playingStates(log), (QStringList{model + "playing 0", model + "playing 1"}));
    EXPECT_EQ(log.filter("message Saved the GPS data").size(), 1);
    EXPECT_TRUE(log.filter("not copied").isEmpty());
    EXPECT_TRUE(log.filter("could not").isEmpty());

    // The engine's pictures: one per camera, of the video's size, not of one colour.
    const QString save = program.desktop() + "/" + c.saveFolder;
    const QStringList pictures = filesBelow(save + "Capture", "*.png");
    EXPECT_EQ(pictures.size(), c.cameras) << pictures.join(' ').toStdString();
    for (const QString& name : pictures) {
        const QImage picture(save + "Capture/" + name);
        EXPECT_EQ(picture.size(), c.video) << name.toStdString();
        QSet<QRgb> colours;
        for (int x = 0; x < picture.width(); x += 8)
            colours.insert(picture.pixel(x, picture.height() / 2) & 0xF0F0F0);
        EXPECT_GT(colours.size(), 1) << name.toStdString();
    }

    // The track: well-formed, and gpsbabel finds its points.
    const QStringList tracks = filesBelow(program.desktop(), "*.kml");
    ASSERT_EQ(tracks.size(), 1);
    const QString kml = program.desktop() + "/" + tracks[0];
    const Output lint = run("xmllint", {"--noout", kml});
    EXPECT_EQ(lint.code, 0) << lint.text.toStdString();
    const Output gpx = run("gpsbabel", {"-i", "kml", "-f", kml, "-o", "gpx", "-F", "-"});
    EXPECT_EQ(gpx.code, 0) << gpx.text.toStdString();
    EXPECT_GT(gpx.text.count("<trkpt"), 1) << gpx.text.toStdString();

    // The copies: every recording and companion of the card, byte for byte, in one dated folder.
    QStringList recordings = filesBelow(card);
    recordings.removeIf([](const QString& f) { return f.startsWith("Setup/"); });
    QStringList copies = filesBelow(save, "rec*");
    copies.removeIf([](const QString& f) { return f.startsWith("Capture/"); });
    ASSERT_EQ(copies.size(), recordings.size()) << copies.join(' ').toStdString();
    for (const QString& copy : copies) {
        const QString name = QFileInfo(copy).fileName();
        const auto source = std::find_if(recordings.begin(), recordings.end(),
                                         [&](const QString& r) { return QFileInfo(r).fileName() == name; });
        ASSERT_NE(source, recordings.end()) << name.toStdString();
        EXPECT_EQ(run("cmp", {card + "/" + *source, save + copy}).code, 0) << name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Models, PlayerCardsE2e,
                         ::testing::Values(CardCase{"avi1", 201, 1, {160, 120}, "VU-VOVEREVO/"},
                                           CardCase{"avi2", 301, 2, {160, 120}, "VU-VOVEREVO/"},
                                           CardCase{"303", 303, 2, {320, 240}, "VU-VOVEREVO/"},
                                           CardCase{"304", 304, 2, {320, 240}, "VU-VOVEREVO/"},
                                           CardCase{"102", 102, 2, {320, 240}, "DU DOZ/"}),
                         [](const ::testing::TestParamInfo<CardCase>& info) {
                             return std::string("m") + info.param.model;
                         });

// One program run opens a card, then another of another model: the second one's model and list
// replace the first's and its first recording plays.
TEST(PlayerCardSwitchE2e, SecondCardReplacesTheFirst)
{
    TempDir cards;
    const QString first = makeCard(cards, "avi2");
    const QString second = makeCard(cards, "303");
    ASSERT_FALSE(first.isEmpty() || second.isEmpty());
    ProgramRun program;
    Output out;
    ASSERT_TRUE(program.start({"open " + first, "playing 20000", "open " + second, "playing 20000", "close"},
                              "player-card-switch.png", out))
        << out.text.toStdString();
    EXPECT_EQ(out.code, 0);
    const QStringList log = program.logLines();
    EXPECT_EQ(playingStates(log), (QStringList{"model 301 rows 2 playing 0", "model 303 rows 2 playing 0"}))
        << log.join('\n').toStdString();
    EXPECT_TRUE(log.filter(QRegularExpression("^timeout")).isEmpty());
}

// While a card opens and its first recording is read, the panes show black or the engine's picture,
// never a placeholder's text: the files are there and nothing has ended. The same when the card is
// opened again after the list played to its end, whose placeholder says so until then.
TEST(PlayerOpenE2e, PanesSayNothingFalseWhileARecordingOpens)
{
    TempDir cards;
    for (const char* model : {"KCV-110HD", "KCV-510HD"}) {
        SCOPED_TRACE(model);
        const QString card = makeCard(cards, model);
        ASSERT_FALSE(card.isEmpty());
        ProgramRun program;
        Output out;
        ASSERT_TRUE(program.start({"open " + card, "playing 20000", "next", "next", "wait 500",
                                   "open " + card, "playing 20000", "close"},
                                  QString("player-open-%1.png").arg(model), out))
            << out.text.toStdString();
        const QStringList log = program.logLines();
        SCOPED_TRACE(log.join('\n').toStdString());
        EXPECT_TRUE(log.filter(QRegularExpression("^timeout")).isEmpty());
        EXPECT_EQ(paintedTexts(log, "run open", "run next"), QStringList());
        // Past the list's end the placeholder says the playback is complete: it is.
        const QStringList atTheEnd = paintedTexts(log, "run next", "run open");
        EXPECT_FALSE(atTheEnd.isEmpty());
        EXPECT_TRUE(atTheEnd.filter("does not exist").isEmpty());
        const qsizetype again = log.lastIndexOf(QRegularExpression("run open .*"));
        EXPECT_EQ(paintedTexts(log.mid(again), "run open"), QStringList());
        EXPECT_FALSE(log.mid(again).filter(QRegularExpression("^shows 192 video")).isEmpty());
    }
}

// The pixels of a pane (a "pane" line of the driver's log) that differ between two screen grabs by more
// than coding noise.
int changedPixels(const QImage& first, const QImage& second, const QString& paneLine)
{
    const QStringList f = paneLine.split(' ');
    const QRect pane(f[2].toInt(), f[3].toInt(), f[4].toInt(), f[5].toInt());
    int changed = 0;
    for (int y = pane.top(); y <= pane.bottom(); ++y)
        for (int x = pane.left(); x <= pane.right(); ++x) {
            const QColor a = first.pixelColor(x, y);
            const QColor b = second.pixelColor(x, y);
            changed += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                           std::abs(a.blue() - b.blue()) >
                       96;
        }
    return changed;
}

int paneArea(const QString& paneLine)
{
    const QStringList f = paneLine.split(' ');
    return f[4].toInt() * f[5].toInt();
}

// Capture while playing leaves the video panes as they were: nothing of the engine's own (a thumbnail
// of the picture, the path it was written to) is drawn over the video. The card's video is one still
// picture, so the panes before and after differ only by what was drawn over them. The second grab
// waits a second after the capture: the engine draws over the next frames, for a few seconds.
TEST(PlayerCaptureE2e, CaptureLeavesThePanesAsTheyWere)
{
    TempDir cards;
    const QString card = makeCard(cards, "304");
    ASSERT_FALSE(card.isEmpty());
    TempDir grabs;
    const QString before = grabs.file("before.png");
    const QString after = grabs.file("after.png");
    kcvtest::PlayerProgramRun how;
    how.poll = [&](const QString& log) {
        const QString& grab = log.contains("\nrun wait 3000") ? after : before;
        if (log.contains("\nrun wait 1500") && !QFile::exists(grab))
            QProcess::execute("import", {"-window", "root", grab});
    };
    ProgramRun program;
    const kcvtest::PlayerProgramEnd end = kcvtest::runPlayerProgram(
        program.home,
        {"open " + card, "playing 20000", "panes", "wait 1500", "capture", "wait 1000", "wait 3000", "close"},
        program.log(), how);
    ASSERT_TRUE(end.ended) << end.output.toStdString();
    const QStringList log = program.logLines();
    SCOPED_TRACE(log.join('\n').toStdString());
    ASSERT_EQ(filesBelow(program.desktop(), "*.png").size(), 2);

    const QImage first(before);
    const QImage second(after);
    ASSERT_FALSE(first.isNull() || second.isNull());
    const QByteArray keep = qgetenv("KCV_GRAB_DIR");
    if (!keep.isEmpty()) {
        first.save(QString::fromLocal8Bit(keep) + "/player-capture-before.png");
        second.save(QString::fromLocal8Bit(keep) + "/player-capture-after.png");
    }
    const QStringList panes = log.filter(QRegularExpression("^pane "));
    ASSERT_EQ(panes.size(), 2);
    for (const QString& line : panes) {
        // Coding noise at the colours' edge may move a few pixels; a drawn text or picture moves
        // thousands.
        EXPECT_LT(changedPixels(first, second, line), paneArea(line) / 200) << line.toStdString();
    }
}

// A copy near the end of a recording: its question, its progress dialog and its result cover the paused
// panes. Once they have closed, the panes show what a full repaint of the window and the engine's
// picture shows, nothing left of the boxes, and no placeholder says anything at any step; Space then
// plays on. Played on a card copying while playing, and on a one-camera card with two files of one
// moment (two rows) copied twice while paused at its last second.
TEST(PlayerCopyE2e, PanesAfterACopyAtTheEndShowTheirPicturesAndSpacePlaysOn)
{
    const struct {
        const char* model;
        bool twoFilesOfOneMoment;
        QStringList steps;  // from the first recording playing to the copies' end
    } cases[] = {
        // The card's recordings last 8 seconds; the copy starts about 7 seconds in.
        {"KCV-7100FHD", false, {"wait 5800", "select 0 1", "copy"}},
        {"KCV-110HD", true, {"seek -1000", "wait 300", "space", "select 1", "copy", "wait 500", "copy"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        TempDir cards;
        const QString card = makeCard(cards, c.model);
        ASSERT_FALSE(card.isEmpty());
        if (c.twoFilesOfOneMoment) {
            const QString first = QDir(card).entryList({"rec_*.avi"}, QDir::Files, QDir::Name).value(0);
            ASSERT_FALSE(first.isEmpty());
            ASSERT_TRUE(
                QFile::copy(card + "/" + first, card + "/" + QString(first).replace("rec_", "rec0_")));
        }
        TempDir grabs;
        const QString afterCopy = grabs.file("after-copy.png");
        const QString repainted = grabs.file("repainted.png");
        kcvtest::PlayerProgramRun how;
        how.poll = [&](const QString& log) {
            for (const auto& [mark, grab] : {std::pair{QString("\nrun wait 1002"), afterCopy},
                                             std::pair{QString("\nrun wait 1003"), repainted}})
                if (log.contains(mark) && !QFile::exists(grab))
                    QProcess::execute("import", {"-window", "root", grab});
        };
        ProgramRun program;
        const QStringList script = QStringList{"open " + card, "playing 20000", "panes"} + c.steps +
                                   QStringList{"wait 1000", "wait 1002", "repaint",   "wait 1000",
                                               "wait 1003", "space",     "wait 1500", "close"};
        const kcvtest::PlayerProgramEnd end =
            kcvtest::runPlayerProgram(program.home, script, program.log(), how);
        ASSERT_TRUE(end.ended) << end.output.toStdString();
        const QStringList log = program.logLines();
        SCOPED_TRACE(log.join('\n').toStdString());
        EXPECT_EQ(log.filter("message Do you want to copy").size(), c.steps.count("copy"));
        EXPECT_EQ(paintedTexts(log, "run open"), QStringList());
        const QImage first(afterCopy);
        const QImage second(repainted);
        ASSERT_FALSE(first.isNull() || second.isNull());
        if (const QByteArray keep = qgetenv("KCV_GRAB_DIR"); !keep.isEmpty()) {
            first.save(QString::fromLocal8Bit(keep) + QString("/player-after-copy-%1.png").arg(c.model));
            second.save(QString::fromLocal8Bit(keep) +
                        QString("/player-after-copy-repainted-%1.png").arg(c.model));
        }
        const QStringList panes = log.filter(QRegularExpression("^pane "));
        ASSERT_FALSE(panes.isEmpty());
        for (const QString& line : panes)
            EXPECT_LT(changedPixels(first, second, line), paneArea(line) / 200) << line.toStdString();

        // Paused by the copy, played on by Space: the moment after Space plays, and a second later the
        // engine's time has moved on (or the next recording plays).
        static const QRegularExpression state(
            QStringLiteral("^state model \\d+ rows \\d+ playing (-?\\d+) time (-?\\d+)"));
        const auto stateAfter = [&](const QString& command) {
            const qsizetype k = log.lastIndexOf("run " + command);
            const qsizetype at = k >= 0 ? log.indexOf(QRegularExpression("^state .*"), k) : -1;
            return at > k ? state.match(log[at]) : QRegularExpressionMatch();
        };
        const QRegularExpressionMatch paused = stateAfter("repaint");
        const QRegularExpressionMatch resumed = stateAfter("space");
        const QRegularExpressionMatch later = stateAfter("wait 1500");
        ASSERT_TRUE(paused.hasMatch() && resumed.hasMatch() && later.hasMatch());
        EXPECT_EQ(paused.captured(1), "-1");
        EXPECT_NE(resumed.captured(1), "-1");
        EXPECT_NE(later.captured(1), "-1");
        EXPECT_TRUE(later.captured(1) != resumed.captured(1) || later.captured(2) != resumed.captured(2));
    }
}

// A picture that tells its moment: a red bar 20 video pixels wide moving 17 pixels a second across
// blue, 8 seconds of 160x120 at 25 frames a second, with sound, in place of every recording of a card.
constexpr double kBarPixelsPerSecond = 17;

// Makes a recording with ffmpeg's arguments (the output path last) and puts it in place of every
// recording of a card.
bool replaceRecordings(const QString& card, QStringList args)
{
    const QString made = QDir(card).filePath("made.avi");
    const Output out = run("ffmpeg", args << made);
    EXPECT_EQ(out.code, 0) << out.text.toStdString();
    const QStringList recordings = filesBelow(card, "rec*.avi");
    bool replaced = out.code == 0 && !recordings.isEmpty();
    for (const QString& name : recordings)
        replaced = replaced && QFile::remove(card + "/" + name) && QFile::copy(made, card + "/" + name);
    return QFile::remove(made) && replaced;
}

bool replaceWithMovingPictures(const QString& card)
{
    // The bar's place is worked out for each frame from its time, t.
    return replaceRecordings(card,
                             QString("-v error -y -f lavfi -i color=c=blue:s=160x120:d=8:r=25[b];"
                                     "color=c=red:s=20x120:d=8:r=25[r];[b][r]overlay=x=t*17:y=0 -f lavfi "
                                     "-i sine=f=440:d=8 -c:v mjpeg -q:v 3 -c:a pcm_s16le -ar 44100 -ac 1")
                                 .split(' '));
}

// What a pane (a "pane" line of the driver's log) shows in a screen grab, read along its middle row:
// whether a picture of the moving recording fills a good part of it, and the moment its bar stands
// at (negative when no bar shows).
struct PaneMoment {
    bool picture = false;
    double seconds = -1;
};

struct MomentReading {
    bool mirrored = false;    // the picture flipped left to right: the bar moves from the right
    bool brightened = false;  // the bar's red and the ground's blue washed towards white
};

PaneMoment momentOf(const QImage& grab, const QString& paneLine, MomentReading how = {})
{
    const QStringList f = paneLine.split(' ');
    const QRect pane(f[2].toInt(), f[3].toInt(), f[4].toInt(), f[5].toInt());
    const int y = pane.center().y();
    int left = -1, right = -1, barStart = -1, barEnd = -1, coloured = 0;
    for (int x = pane.left(); x <= pane.right(); ++x) {
        const QColor c = grab.pixelColor(x, y);
        const bool red = how.brightened ? c.red() > c.blue() + 60 && c.red() > c.green() + 60
                                        : c.red() > 160 && c.green() < 90 && c.blue() < 90;
        const bool blue = how.brightened ? c.blue() > c.red() + 60 && c.blue() > c.green() + 60
                                         : c.blue() > 160 && c.red() < 90 && c.green() < 90;
        if (!red && !blue)
            continue;
        ++coloured;
        left = left < 0 ? x : left;
        right = x;
        barStart = barStart < 0 && red ? x : barStart;
        barEnd = red ? x : barEnd;
    }
    PaneMoment moment;
    moment.picture = coloured > pane.width() / 2;
    if (moment.picture && barStart >= 0)
        moment.seconds = (how.mirrored ? right - barEnd : barStart - left) * 160.0 / (right - left + 1) /
                         kBarPixelsPerSecond;
    return moment;
}

// The script's "until" steps, served from the test's side: at each, the screen is grabbed until what
// the panes show passes its check, or for a generous while; the last grab is kept, and the file the
// driver waits for is written.
struct ScreenCheck {
    QString file;
    std::function<bool(const QImage& grab, const QStringList& panes)> holds;
    QImage grab;
    QElapsedTimer since;
    bool done = false;
};

void serveScreenChecks(std::vector<ScreenCheck>& checks, const QString& log, const QString& grabPath)
{
    for (ScreenCheck& check : checks) {
        if (check.done)
            continue;
        if (!log.contains("\nrun until " + check.file))
            return;
        if (!check.since.isValid())
            check.since.start();
        QFile::remove(grabPath);
        QProcess::execute("import", {"-window", "root", grabPath});
        check.grab = QImage(grabPath);
        QStringList panes;
        for (const QString& line : log.split('\n'))
            if (line.startsWith("pane "))
                panes << line;
        if ((!check.grab.isNull() && check.holds(check.grab, panes)) || check.since.elapsed() > 30000) {
            check.done = true;
            kcvtest::writeAll(check.file, "seen");
        }
        return;
    }
}

// Runs the player on a script whose "until" steps the screen checks serve. The log's lines; a failure
// when the program did not end, a wait ran out or a check has no grab.
QStringList runWithScreenChecks(const QStringList& script, std::vector<ScreenCheck>& checks,
                                const TempDir& seen, const ProgramRun& program = ProgramRun())
{
    kcvtest::PlayerProgramRun how;
    how.poll = [&](const QString& log) { serveScreenChecks(checks, log, seen.file("grab.png")); };
    const kcvtest::PlayerProgramEnd end = kcvtest::runPlayerProgram(program.home, script, program.log(), how);
    const QStringList log = program.logLines();
    EXPECT_TRUE(end.ended) << end.output.toStdString();
    EXPECT_TRUE(log.filter(QRegularExpression("^timeout")).isEmpty()) << log.join('\n').toStdString();
    for (const ScreenCheck& check : checks)
        EXPECT_FALSE(check.grab.isNull()) << check.file.toStdString();
    return log;
}

QString untilSeen(const ScreenCheck& check)
{
    return "until " + check.file + " 120000";
}

// A check that every pane shows again what it showed in an earlier check's grab.
std::function<bool(const QImage&, const QStringList&)> showsAgain(const ScreenCheck& earlier)
{
    return [&earlier](const QImage& grab, const QStringList& panes) {
        return !panes.isEmpty() && std::all_of(panes.begin(), panes.end(), [&](const QString& pane) {
            return changedPixels(earlier.grab, grab, pane) < paneArea(pane) / 200;
        });
    };
}

// Boxes over a paused recording: a click on the graph at 99 %, then two copies there, each with its
// question and its progress dialog shown over the panes as a user meets them. Once they have closed,
// every pane shows the picture it showed before them again, nothing of the boxes left, and the
// recording has not moved; then a click on the graph while paused shows the picture of the new moment,
// with the cursor and the time label there, and it stays after one more copy; Space then plays on. On a
// card of two cameras and one of one, whose recordings carry no telemetry: the graph places the clicks
// by the engine's length.
TEST(PlayerBoxesE2e, PausedPanesShowTheirPictureAfterBoxesAndAfterASeek)
{
    for (const char* model : {"KCV-510HD", "KCV-110HD"}) {
        SCOPED_TRACE(model);
        TempDir cards;
        const QString card = makeCard(cards, model);
        ASSERT_FALSE(card.isEmpty());
        ASSERT_TRUE(replaceWithMovingPictures(card));
        TempDir seen;
        const auto showsMoment = [](double seconds) {
            return [seconds](const QImage& grab, const QStringList& panes) {
                return !panes.isEmpty() && std::all_of(panes.begin(), panes.end(), [&](const QString& pane) {
                    const PaneMoment moment = momentOf(grab, pane);
                    return moment.picture && std::abs(moment.seconds - seconds) < 0.5;
                });
            };
        };
        std::vector<ScreenCheck> checks(5);
        // Paused, then moved to 99 % (7.94 s of 8) by a click on the graph: the picture of that moment.
        checks[0].file = seen.file("paused");
        checks[0].holds = showsMoment(7.94);
        // After the boxes: the same picture again.
        checks[1].file = seen.file("boxes");
        checks[1].holds = showsAgain(checks[0]);
        // Moved to 2.08 s (26 %) while paused: the picture of the new moment; after a box there, the
        // same picture, not one of a frame or two later.
        checks[2].file = seen.file("seek");
        checks[2].holds = showsMoment(2.08);
        checks[3].file = seen.file("box");
        checks[3].holds = showsAgain(checks[2]);
        // Space plays on: the picture moves on from the moment it stood at.
        checks[4].file = seen.file("played");
        checks[4].holds = [](const QImage& grab, const QStringList& panes) {
            return !panes.isEmpty() && std::all_of(panes.begin(), panes.end(), [&](const QString& pane) {
                const PaneMoment moment = momentOf(grab, pane);
                return moment.picture && moment.seconds >= 0 && std::abs(moment.seconds - 2.08) > 0.5;
            });
        };
        // Paused, a click at 99 % of the graph, two copies; a click at 26 %, one more copy; Space.
        const QStringList script = {"open " + card, "playing 20000",      "panes",     "space",
                                    "graph 992",    untilSeen(checks[0]), "boxes 400", "select 0",
                                    "copy",         "wait 300",           "copy",      untilSeen(checks[1]),
                                    "graph 260",    untilSeen(checks[2]), "copy",      untilSeen(checks[3]),
                                    "space",        untilSeen(checks[4]), "close"};
        const QStringList log = runWithScreenChecks(script, checks, seen);
        SCOPED_TRACE(log.join('\n').toStdString());
        ASSERT_FALSE(HasFailure());
        EXPECT_EQ(log.filter("message Do you want to copy").size(), 3);
        const QStringList panes = log.filter(QRegularExpression("^pane "));
        ASSERT_EQ(panes.size(), QString(model) == "KCV-510HD" ? 2 : 1);
        if (const QByteArray keep = qgetenv("KCV_GRAB_DIR"); !keep.isEmpty()) {
            const QString dir = QString::fromLocal8Bit(keep);
            checks[0].grab.save(dir + QString("/player-boxes-before-%1.png").arg(model));
            checks[1].grab.save(dir + QString("/player-boxes-after-%1.png").arg(model));
            checks[2].grab.save(dir + QString("/player-paused-seek-%1.png").arg(model));
            checks[3].grab.save(dir + QString("/player-paused-seek-box-%1.png").arg(model));
            checks[4].grab.save(dir + QString("/player-paused-space-%1.png").arg(model));
        }
        for (const QString& pane : panes) {
            SCOPED_TRACE(pane.toStdString());
            const PaneMoment before = momentOf(checks[0].grab, pane);
            EXPECT_TRUE(before.picture);
            EXPECT_NEAR(before.seconds, 7.94, 0.5);
            // Nothing of the boxes is left: no black rectangle, no moved picture.
            EXPECT_LT(changedPixels(checks[0].grab, checks[1].grab, pane), paneArea(pane) / 200);
            const PaneMoment afterSeek = momentOf(checks[2].grab, pane);
            EXPECT_TRUE(afterSeek.picture);
            EXPECT_NEAR(afterSeek.seconds, 2.08, 0.5);
            EXPECT_LT(changedPixels(checks[2].grab, checks[3].grab, pane), paneArea(pane) / 200);
            const PaneMoment played = momentOf(checks[4].grab, pane);
            EXPECT_TRUE(played.picture);
            EXPECT_GT(std::abs(played.seconds - 2.08), 0.5);
        }
        // Still paused, on the moment it paused on; and paused at the moment sought.
        const auto stateAfter = [&](const QString& file) {
            const qsizetype k =
                log.indexOf(QRegularExpression("run until " + QRegularExpression::escape(file) + " .*"));
            const qsizetype at = k >= 0 ? log.indexOf(QRegularExpression("state .*"), k) : -1;
            return at > k ? log[at] : QString();
        };
        // The graph's cursor and the time label stand at the moment clicked, telemetry or not.
        static const QRegularExpression paused(QStringLiteral(
            "^state model \\d+ rows \\d+ playing -1 time (\\d+) graph (\\d) .* cursor (\\d+) label (\\S+)"));
        const QRegularExpressionMatch atPause = paused.match(stateAfter(checks[0].file));
        const QRegularExpressionMatch afterBoxes = paused.match(stateAfter(checks[1].file));
        const QRegularExpressionMatch atSeek = paused.match(stateAfter(checks[2].file));
        const QRegularExpressionMatch afterBox = paused.match(stateAfter(checks[3].file));
        ASSERT_TRUE(atPause.hasMatch() && afterBoxes.hasMatch() && atSeek.hasMatch() && afterBox.hasMatch());
        EXPECT_EQ(atPause.captured(2), "0");
        EXPECT_NEAR(atPause.captured(1).toInt(), 7936, 100);
        EXPECT_NEAR(atPause.captured(3).toInt(), 7936, 100);
        EXPECT_EQ(atPause.captured(4), "00:07/00:08");
        EXPECT_EQ(afterBoxes.captured(1), atPause.captured(1));
        EXPECT_NEAR(atSeek.captured(1).toInt(), 2080, 100);
        EXPECT_NEAR(atSeek.captured(3).toInt(), 2080, 100);
        EXPECT_EQ(atSeek.captured(4), "00:02/00:08");
        EXPECT_EQ(afterBox.captured(1), atSeek.captured(1));
        EXPECT_EQ(afterBox.captured(4), "00:02/00:08");
        // Space played on: Play shows playing.
        static const QRegularExpression playing(
            QStringLiteral("^state model \\d+ rows \\d+ playing (\\d+) "));
        EXPECT_TRUE(playing.match(stateAfter(checks[4].file)).hasMatch())
            << stateAfter(checks[4].file).toStdString();
    }
}

// The end of a recording is its last frame: paused, a click on the graph's last pixel (past the last
// frame's start) shows the last frame in every pane, the time label names its second, and Capture
// saves each camera's picture of that frame whole. A card of two cameras whose H.264 recordings run
// 8 s at 30 frames a second; only the last frame (7.967 s) has a green square in its corner.
TEST(PlayerEndE2e, TheGraphsLastPixelWhilePausedShowsNamesAndCapturesTheLastFrame)
{
    TempDir cards;
    const QString card = makeCard(cards, "KCV-510HD");
    ASSERT_FALSE(card.isEmpty());
    ASSERT_TRUE(replaceRecordings(
        card, QString("-v error -y -f lavfi -i color=c=blue:s=160x120:d=8:r=30[b];"
                      "color=c=red:s=20x120:d=8:r=30[r];[b][r]overlay=x=t*17:y=0,"
                      "drawbox=x=0:y=0:w=20:h=20:color=green:t=fill:enable='eq(n,239)' -f lavfi -i "
                      "sine=f=440:d=8 -c:v libx264 -profile:v baseline -pix_fmt yuv420p -g 30 -c:a pcm_s16le "
                      "-ar 44100 -ac 1")
                  .split(' ')));
    constexpr double kLastFrame = 239 / 30.0;
    TempDir seen;
    std::vector<ScreenCheck> checks(1);
    checks[0].file = seen.file("end");
    checks[0].holds = [](const QImage& grab, const QStringList& panes) {
        return !panes.isEmpty() && std::all_of(panes.begin(), panes.end(), [&](const QString& pane) {
            const PaneMoment moment = momentOf(grab, pane);
            return moment.picture && std::abs(moment.seconds - kLastFrame) < 0.3;
        });
    };
    ProgramRun program;
    const QStringList script = {"open " + card, "playing 20000",      "panes",   "space",
                                "graph 999.9",  untilSeen(checks[0]), "capture", "close"};
    const QStringList log = runWithScreenChecks(script, checks, seen, program);
    SCOPED_TRACE(log.join('\n').toStdString());
    ASSERT_FALSE(HasFailure());
    if (const QByteArray keep = qgetenv("KCV_GRAB_DIR"); !keep.isEmpty())
        checks[0].grab.save(QString::fromLocal8Bit(keep) + "/player-end-paused.png");
    ASSERT_EQ(log.filter(QRegularExpression("^pane ")).size(), 2);

    // Paused at the last frame's start once the click was served, and the label names its second.
    static const QRegularExpression paused(
        QStringLiteral("^state model \\d+ rows \\d+ playing -1 time (\\d+) .* label (\\S+)"));
    const qsizetype served = log.indexOf("run " + untilSeen(checks[0]));
    ASSERT_GE(served, 0);
    const QRegularExpressionMatch atEnd =
        paused.match(log.value(log.indexOf(QRegularExpression("state .*"), served)));
    ASSERT_TRUE(atEnd.hasMatch());
    EXPECT_NEAR(atEnd.captured(1).toInt(), 7966, 40);
    EXPECT_EQ(atEnd.captured(2), "00:07/00:08");

    // Capture saved both cameras' pictures of the last frame, said so, and reported nothing missing.
    EXPECT_EQ(log.filter("message The capture was saved in this folder").size(), 1);
    EXPECT_TRUE(log.filter("could not").isEmpty());
    const QStringList pictures = filesBelow(program.desktop(), "*.png");
    ASSERT_EQ(pictures.size(), 2) << pictures.join(' ').toStdString();
    for (const QString& name : pictures) {
        SCOPED_TRACE(name.toStdString());
        const QImage picture(program.desktop() + "/" + name);
        ASSERT_EQ(picture.size(), QSize(160, 120));
        if (const QByteArray keep = qgetenv("KCV_GRAB_DIR"); !keep.isEmpty())
            picture.save(QString::fromLocal8Bit(keep) + "/player-end-capture-" + QFileInfo(name).fileName());
        const QColor mark = picture.pixelColor(8, 8);
        EXPECT_TRUE(mark.green() > 90 && mark.red() < 60 && mark.blue() < 60) << mark.name().toStdString();
        int bar = -1;
        for (int x = 0; x < picture.width() && bar < 0; ++x)
            if (const QColor c = picture.pixelColor(x, 60); c.red() > 160 && c.blue() < 90)
                bar = x;
        EXPECT_NEAR(bar / kBarPixelsPerSecond, kLastFrame, 0.2);
    }
}

// The mean brightness (0..255) of what a pane (a "pane" line of the driver's log) shows in a grab.
double paneBrightness(const QImage& grab, const QString& paneLine)
{
    const QStringList f = paneLine.split(' ');
    const QRect pane(f[2].toInt(), f[3].toInt(), f[4].toInt(), f[5].toInt());
    double sum = 0;
    int n = 0;
    for (int y = pane.top(); y <= pane.bottom(); y += 2)
        for (int x = pane.left(); x <= pane.right(); x += 2) {
            sum += qGray(grab.pixel(x, y));
            ++n;
        }
    return n ? sum / n : 0;
}

// Brightness at its maximum in the Brightness dialog, OK: the paused picture shows it on both panes
// of a two-camera card, at the moment it was paused on and never black, in each of several fresh
// starts of the program (the engine's outputs come up anew each time); then through the magnifier
// on and off, Night Vision on and off, playing, and in the next recording.
TEST(PlayerBrightnessE2e, BrightnessReachesEveryPaneInEveryStartPausedAndPlaying)
{
    TempDir cards;
    const QString card = makeCard(cards, "KCV-510HD");
    ASSERT_FALSE(card.isEmpty());
    ASSERT_TRUE(replaceWithMovingPictures(card));
    for (int start = 1; start <= 4; ++start) {
        SCOPED_TRACE(start);
        TempDir seen;
        std::vector<ScreenCheck> checks(8);
        // Paused: a picture in every pane, settled: the same for a second and a half, as a paused
        // engine draws its moment again a moment after the pause.
        checks[0].file = seen.file("plain");
        checks[0].holds = [first = QImage(), since = QElapsedTimer()](const QImage& grab,
                                                                      const QStringList& panes) mutable {
            const bool same =
                !first.isNull() && std::all_of(panes.begin(), panes.end(), [&](const QString& pane) {
                    return changedPixels(first, grab, pane) < paneArea(pane) / 200;
                });
            if (!same) {
                first = grab;
                since.start();
            }
            return !panes.isEmpty() && same && since.elapsed() >= 1500 &&
                   std::all_of(panes.begin(), panes.end(),
                               [&](const QString& pane) { return momentOf(grab, pane).picture; });
        };
        // Every pane brighter by far than before the dialog, showing the moving picture.
        const auto brighter = [&checks](const QImage& grab, const QStringList& panes) {
            return !panes.isEmpty() && std::all_of(panes.begin(), panes.end(), [&](const QString& pane) {
                return paneBrightness(grab, pane) > paneBrightness(checks[0].grab, pane) * 1.2 + 8 &&
                       momentOf(grab, pane, {false, true}).picture;
            });
        };
        // After the dialog: brighter, and the moment it was paused on.
        const auto sameMoment = [&checks](const QImage& grab, const QStringList& panes) {
            return std::all_of(panes.begin(), panes.end(), [&](const QString& pane) {
                return std::abs(momentOf(grab, pane, {false, true}).seconds -
                                momentOf(checks[0].grab, pane).seconds) < 0.2;
            });
        };
        checks[1].file = seen.file("bright");
        checks[1].holds = [&](const QImage& grab, const QStringList& panes) {
            return brighter(grab, panes) && sameMoment(grab, panes);
        };
        // The picture of an earlier step again: its adjustment (the pane's brightness) at its moment,
        // within a frame or two: a paused engine draws its moment again after a box or an adjustment,
        // which can be a frame on from the one it had shown.
        const auto again = [](const ScreenCheck& earlier, bool brightened) {
            return [&earlier, brightened](const QImage& grab, const QStringList& panes) {
                return !panes.isEmpty() && std::all_of(panes.begin(), panes.end(), [&](const QString& pane) {
                    const PaneMoment now = momentOf(grab, pane, {false, brightened});
                    const PaneMoment then = momentOf(earlier.grab, pane, {false, brightened});
                    const double shown = paneBrightness(earlier.grab, pane);
                    return now.picture && then.seconds >= 0 && std::abs(now.seconds - then.seconds) < 0.1 &&
                           std::abs(paneBrightness(grab, pane) - shown) < shown * 0.08 + 4;
                });
            };
        };
        // After the magnifier on and off: the same bright picture.
        checks[2].file = seen.file("zoomed");
        checks[2].holds = again(checks[1], true);
        // Night Vision while paused, with no box over the panes: its own values at the same moment, then
        // back to day the picture from before any adjustment, then the dialog's maximum once more.
        checks[3].file = seen.file("night");
        checks[3].holds = [&](const QImage& grab, const QStringList& panes) {
            return brighter(grab, panes) && sameMoment(grab, panes) &&
                   std::all_of(panes.begin(), panes.end(), [&](const QString& pane) {
                       return changedPixels(checks[1].grab, grab, pane) > paneArea(pane) / 4;
                   });
        };
        checks[4].file = seen.file("day");
        checks[4].holds = again(checks[0], false);
        checks[5].file = seen.file("bright-again");
        checks[5].holds = again(checks[1], true);
        // Playing on, and in the next recording: still brighter.
        checks[6].file = seen.file("played");
        checks[6].holds = brighter;
        checks[7].file = seen.file("next");
        checks[7].holds = brighter;
        const QStringList script = {"open " + card,
                                    "playing 20000",
                                    "panes",
                                    "space",
                                    untilSeen(checks[0]),
                                    "adjust 6",
                                    untilSeen(checks[1]),
                                    "press 183",
                                    "wait 500",
                                    "press 183",
                                    untilSeen(checks[2]),
                                    "press 169",
                                    untilSeen(checks[3]),
                                    "press 169",
                                    untilSeen(checks[4]),
                                    "adjust 6",
                                    untilSeen(checks[5]),
                                    "space",
                                    untilSeen(checks[6]),
                                    "next",
                                    "playing 20000",
                                    untilSeen(checks[7]),
                                    "close"};
        const QStringList log = runWithScreenChecks(script, checks, seen);
        SCOPED_TRACE(log.join('\n').toStdString());
        ASSERT_FALSE(HasFailure());
        EXPECT_EQ(log.filter("dialog CDlgAdjustment").size(), 2);
        const QStringList panes = log.filter(QRegularExpression("^pane "));
        ASSERT_EQ(panes.size(), 2);
        if (const QByteArray keep = qgetenv("KCV_GRAB_DIR"); !keep.isEmpty() && start == 1) {
            const QString dir = QString::fromLocal8Bit(keep);
            checks[0].grab.save(dir + "/player-brightness-before.png");
            checks[1].grab.save(dir + "/player-brightness-after.png");
            checks[2].grab.save(dir + "/player-brightness-after-zoom.png");
            checks[3].grab.save(dir + "/player-brightness-night.png");
            checks[4].grab.save(dir + "/player-brightness-day.png");
            checks[6].grab.save(dir + "/player-brightness-playing.png");
            checks[7].grab.save(dir + "/player-brightness-next.png");
        }
        // Every step after the plain paused picture, on the grab the run kept of it.
        for (size_t k = 1; k < checks.size(); ++k)
            EXPECT_TRUE(checks[k].holds(checks[k].grab, panes)) << checks[k].file.toStdString();
        EXPECT_EQ(playingStates(log).size(), 2);
    }
}

// The state line the driver logged after the first command of the log that starts with command.
QString stateAfter(const QStringList& log, const QString& command)
{
    const qsizetype k = log.indexOf(QRegularExpression("^run " + QRegularExpression::escape(command) + ".*"));
    const qsizetype at = k >= 0 ? log.indexOf(QRegularExpression("^state .*"), k) : -1;
    return at > k ? log[at] : QString();
}

// A flip of a paused recording on a two-camera card: both panes show the flipped picture of the moment
// it was paused on, the time, the label and the graph's cursor stay there, and Play goes on from it.
TEST(PlayerRotateE2e, AFlipWhilePausedKeepsTheMomentAndPlayGoesOnFromIt)
{
    TempDir cards;
    const QString card = makeCard(cards, "KCV-510HD");
    ASSERT_FALSE(card.isEmpty());
    ASSERT_TRUE(replaceWithMovingPictures(card));
    TempDir seen;
    std::vector<ScreenCheck> checks(3);
    checks[0].file = seen.file("paused");
    checks[0].holds = [](const QImage& grab, const QStringList& panes) {
        return !panes.isEmpty() && std::all_of(panes.begin(), panes.end(), [&](const QString& pane) {
            return momentOf(grab, pane).seconds >= 0;
        });
    };
    const auto flippedAt = [&checks](const QImage& grab, const QString& pane) {
        const PaneMoment paused = momentOf(checks[0].grab, pane);
        const PaneMoment flipped = momentOf(grab, pane, {true, false});
        return flipped.picture && std::abs(flipped.seconds - paused.seconds) < 0.3;
    };
    checks[1].file = seen.file("flipped");
    checks[1].holds = [&](const QImage& grab, const QStringList& panes) {
        return std::all_of(panes.begin(), panes.end(),
                           [&](const QString& pane) { return flippedAt(grab, pane); });
    };
    checks[2].file = seen.file("played");
    checks[2].holds = [&checks](const QImage& grab, const QStringList& panes) {
        return std::all_of(panes.begin(), panes.end(), [&](const QString& pane) {
            const PaneMoment flipped = momentOf(grab, pane, {true, false});
            return flipped.picture && flipped.seconds > momentOf(checks[0].grab, pane).seconds + 0.3;
        });
    };
    const QStringList script = {"open " + card,
                                "playing 20000",
                                "panes",
                                "space",
                                untilSeen(checks[0]),
                                "rotate 266",
                                "wait 300",
                                untilSeen(checks[1]),
                                "space",
                                untilSeen(checks[2]),
                                "close"};
    const QStringList log = runWithScreenChecks(script, checks, seen);
    SCOPED_TRACE(log.join('\n').toStdString());
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(log.filter("dialog CDlgRotate1CH").size(), 1);
    const QStringList panes = log.filter(QRegularExpression("^pane "));
    ASSERT_EQ(panes.size(), 2);
    if (const QByteArray keep = qgetenv("KCV_GRAB_DIR"); !keep.isEmpty()) {
        const QString dir = QString::fromLocal8Bit(keep);
        checks[0].grab.save(dir + "/player-rotate-paused.png");
        checks[1].grab.save(dir + "/player-rotate-flipped.png");
        checks[2].grab.save(dir + "/player-rotate-played.png");
    }
    for (const QString& pane : panes) {
        SCOPED_TRACE(pane.toStdString());
        EXPECT_TRUE(flippedAt(checks[1].grab, pane));
        EXPECT_TRUE(checks[2].holds(checks[2].grab, {pane}));
    }
    // Paused: the time, the graph's cursor and the label where the pause left them, right after the
    // dialog and a while later.
    static const QRegularExpression paused(
        QStringLiteral("^state model \\d+ rows \\d+ playing -1 time (\\d+) .* cursor (\\d+) label (\\S+)"));
    const QRegularExpressionMatch atPause = paused.match(stateAfter(log, "until " + checks[0].file));
    const QRegularExpressionMatch afterFlip = paused.match(stateAfter(log, "rotate"));
    const QRegularExpressionMatch later = paused.match(stateAfter(log, "until " + checks[1].file));
    ASSERT_TRUE(atPause.hasMatch() && afterFlip.hasMatch() && later.hasMatch())
        << stateAfter(log, "rotate").toStdString();
    const int moment = atPause.captured(1).toInt();
    EXPECT_GT(moment, 0);
    for (const QRegularExpressionMatch& m : {afterFlip, later}) {
        EXPECT_NEAR(m.captured(1).toInt(), moment, 50);
        EXPECT_NEAR(m.captured(2).toInt(), atPause.captured(2).toInt(), 50);
        EXPECT_EQ(m.captured(3), atPause.captured(3));
    }
    // Play goes on from the moment: the engine's time as Space is served is the paused moment's, not
    // seconds past it.
    static const QRegularExpression playing(
        QStringLiteral("^state model \\d+ rows \\d+ playing (\\d+) time (\\d+) "));
    const qsizetype resumedAt = log.lastIndexOf("run space");
    const qsizetype stateAt = log.indexOf(QRegularExpression("^state .*"), resumedAt);
    const QRegularExpressionMatch resumed = playing.match(stateAt > resumedAt ? log[stateAt] : QString());
    ASSERT_TRUE(resumed.hasMatch()) << log.value(stateAt).toStdString();
    EXPECT_GE(resumed.captured(2).toInt(), moment - 100);
    EXPECT_LT(resumed.captured(2).toInt(), moment + 1000);
}

// Every button of the tool row a generated card shows opens its editor: none answers that something
// the card should hold is missing.
TEST(PlayerDemoCardsE2e, EveryShownToolButtonOpensItsEditor)
{
    TempDir cards;
    for (const char* model :
         {"KCV-110HD", "KCV-510HD", "KCV-2300HD", "KCV-3300HD", "KCV-7100FHD", "KCV-VGA"}) {
        SCOPED_TRACE(model);
        const QString card = makeCard(cards, model);
        ASSERT_FALSE(card.isEmpty());
        ProgramRun program;
        QStringList script{"open " + card, "playing 20000", "buttons"};
        for (int id : {132, 137, 171, 164, 177, 1188})
            script << QString("press %1").arg(id);
        script << "close";
        const kcvtest::PlayerProgramEnd end = kcvtest::runPlayerProgram(program.home, script, program.log());
        ASSERT_TRUE(end.ended) << end.output.toStdString();
        const QStringList log = program.logLines();
        SCOPED_TRACE(log.join('\n').toStdString());
        const QStringList shown = log.filter(QRegularExpression("^button "));
        EXPECT_FALSE(shown.isEmpty());
        for (const QString& line : shown) {
            const QString id = line.section(' ', 1);
            const qsizetype pressed = log.indexOf("run press " + id);
            ASSERT_GE(pressed, 0) << id.toStdString();
            // What the press did, up to the next command.
            QStringList did;
            for (qsizetype k = pressed + 1; k < log.size() && !log[k].startsWith("run "); ++k)
                did << log[k];
            EXPECT_FALSE(did.filter(QRegularExpression("^dialog ")).isEmpty())
                << id.toStdString() << ": " << did.join(" | ").toStdString();
            EXPECT_TRUE(did.filter("No existing files").isEmpty()) << id.toStdString();
        }
        // The generated KCV-2300HD card shows the LED button, and its messages open.
        if (QString(model) == "KCV-2300HD") {
            EXPECT_TRUE(shown.contains("button 164"));
        }
    }
}

}  // namespace
