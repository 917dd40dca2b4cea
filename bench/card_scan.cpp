// Times the recording scan of a card of 10,000 recordings in each layout against `find <root> -type f`
// listing the same card (its output read and counted), both from a warm cache.
// Usage: bench_card_scan [work folder, default the temp folder] [recordings, default 10000] [runs, default 7]
// From a fresh checkout:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKCV_BENCH=ON &&
//   cmake --build build-bench --target bench_card_scan && build-bench/bin/bench_card_scan

#include "common/ProgramState.h"
#include "player/RecordingScan.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <vector>

namespace {

bool touch(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// The moment of recording i: one minute apart, from 2015-01-01 00:00.
QString stampOf(int i, bool typeFolderName)
{
    const int day = 1 + i / 1440;
    const int minute = i % 1440;
    const QString date = QString::asprintf("201501%02d", day);
    const QString time = QString::asprintf("%02d%02d00", minute / 60, minute % 60);
    return typeFolderName ? date.mid(2) + "-" + time : date + "_" + time;
}

// rec0/rec1 pairs, one-camera, event, parking and manual names, some event texts and a record_stop.info.
int makeFlatCard(const QString& root, int recordings)
{
    QDir().mkpath(root + "Event");
    QDir().mkpath(root + "Setup");
    int files = 0;
    for (int i = 0; files < recordings; ++i) {
        const QString stamp = stampOf(i, false);
        QStringList names;
        switch (i % 10) {
            case 0:
                names = {"rec_" + stamp + ".avi"};
                break;
            case 1:
            case 2:
                names = {"evt0_" + stamp + ".avi", "evt1_" + stamp + ".avi"};
                if (i % 20 == 1)
                    touch(root + "Event/evt_" + stamp + ".txt");
                break;
            case 3:
                names = {"pmr0_" + stamp + ".avi", "pmr1_" + stamp + ".avi"};
                break;
            case 4:
                names = {"ndf0_" + stamp + ".avi"};
                break;
            default:
                names = {"rec0_" + stamp + ".avi", "rec1_" + stamp + ".avi"};
                break;
        }
        for (const QString& name : names) {
            if (!touch(root + name))
                return -1;
            ++files;
        }
    }
    QFile stops(root + "Setup/record_stop.info");
    if (!stops.open(QIODevice::WriteOnly))
        return -1;
    for (int i = 0; i < 20; ++i)
        stops.write((stampOf(i * 50, false) + " " + stampOf(i * 50 + 3, false) + "\r\n").toLatin1());
    return files;
}

// Drive, Parking, DriveEvent and Manual with F and R camera folders.
int makeTypeFolderCard(const QString& root, int recordings)
{
    const char* types[] = {"Drive", "Drive",   "Drive",      "Drive", "Drive",
                           "Drive", "Parking", "DriveEvent", "Manual"};
    for (const char* type : types) {
        QDir().mkpath(root + type + "/F");
        QDir().mkpath(root + type + "/R");
    }
    int files = 0;
    for (int i = 0; files < recordings; ++i) {
        const QString type = types[i % std::size(types)];
        const QString moment = stampOf(i, true);
        if (!touch(root + type + "/F/" + moment + "F.MP4"))
            return -1;
        ++files;
        if (i % 7 != 0) {
            if (!touch(root + type + "/R/" + moment + "R.MP4"))
                return -1;
            ++files;
        }
    }
    return files;
}

qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Median in microseconds of runs of work, after one warm-up run.
qint64 timeMedian(int runs, const std::function<void()>& work)
{
    work();
    std::vector<qint64> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1000);
    }
    return median(times);
}

qint64 findCount(const QString& root)
{
    QProcess find;
    find.start(QStringLiteral("find"), {root, QStringLiteral("-type"), QStringLiteral("f")});
    find.waitForFinished(-1);
    return find.readAllStandardOutput().count('\n');
}

double perSecond(qint64 entries, qint64 us)
{
    return us > 0 ? double(entries) * 1e6 / double(us) : 0;
}

void benchLayout(const char* layout, const QString& root, int model, int runs)
{
    g_ModelCode = model;
    g_CardRoot = root;
    int rows = 0;
    const qint64 scanUs = timeMedian(runs, [&] {
        rows = scanRecordingFolder(RecordingScanInput::fromProgramState(root)).table.rowCount();
    });
    qint64 entries = 0;
    const qint64 findUs = timeMedian(runs, [&] { entries = findCount(root); });
    std::printf(
        "%-13s %6lld files  %6d rows  scan %8.2f ms (%9.0f files/s)  find %8.2f ms (%9.0f files/s)  "
        "ratio %.2f\n",
        layout, static_cast<long long>(entries), rows, scanUs / 1000.0, perSecond(entries, scanUs),
        findUs / 1000.0, perSecond(entries, findUs), findUs > 0 ? double(scanUs) / double(findUs) : 0);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString base = args.size() > 1 ? args[1] : QDir::tempPath();
    const int recordings = args.size() > 2 ? args[2].toInt() : 10000;
    const int runs = args.size() > 3 ? args[3].toInt() : 7;

    QTemporaryDir flat(base + QStringLiteral("/bench-card-flat-XXXXXX"));
    QTemporaryDir typed(base + QStringLiteral("/bench-card-typed-XXXXXX"));
    if (!flat.isValid() || !typed.isValid() || makeFlatCard(flat.path() + "/", recordings) < 0 ||
        makeTypeFolderCard(typed.path() + "/", recordings) < 0) {
        std::fprintf(stderr, "cannot write the cards in %s\n", qPrintable(base));
        return 1;
    }
    std::printf("median of %d runs, warm cache (ratio: scan / find time)\n", runs);
    benchLayout("flat", flat.path() + "/", 301, runs);
    benchLayout("type folders", typed.path() + "/", 304, runs);
    return 0;
}
