// The recording scan as one command, timed by bench/run as a whole process against `find <card> -type
// f` listing the same card; and the cards it is timed on.
// Usage: bench_card_scan make <card folder> <recordings> flat|typed   (writes the card; prints its files)
//        bench_card_scan scan <card folder> flat|typed                (scans it once; prints its row count)
//        bench_card_scan rows <card folder> flat|typed                (scans it once; prints every row)

#include "common/ProgramState.h"
#include "recordings/RecordingScan.h"

#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>

#include <cstdio>
#include <iterator>

namespace {

bool touch(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// The moment of recording i: one minute apart, from 2015-01-01 00:00.
QString stampOf(int i, bool typeFolderName)
{
    const int minute = i % 1440;
    const QString date = QDate(2015, 1, 1).addDays(i / 1440).toString(QStringLiteral("yyyyMMdd"));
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

}  // namespace

int main(int argc, char** argv)
{
    // No application object: nothing here needs one, and making it is start-up time the job does not need.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    const bool make = args.size() == 5 && args[1] == QLatin1String("make");
    const bool rows = args.size() == 4 && args[1] == QLatin1String("rows");
    const bool scan = rows || (args.size() == 4 && args[1] == QLatin1String("scan"));
    const QString layout = args.value(args.size() - 1);
    if ((!make && !scan) || (layout != QLatin1String("flat") && layout != QLatin1String("typed"))) {
        std::fprintf(stderr,
                     "usage: bench_card_scan make <card folder> <recordings> flat|typed\n"
                     "       bench_card_scan scan|rows <card folder> flat|typed\n");
        return 2;
    }
    const QString root = args[2].endsWith(QLatin1Char('/')) ? args[2] : args[2] + QLatin1Char('/');
    const bool flat = layout == QLatin1String("flat");
    if (make) {
        if (QDir(root).exists() && !QDir(root).removeRecursively()) {
            std::fprintf(stderr, "cannot clear %s\n", qPrintable(root));
            return 1;
        }
        const int recordings = args[3].toInt();
        const int files = flat ? makeFlatCard(root, recordings) : makeTypeFolderCard(root, recordings);
        if (files < 0) {
            std::fprintf(stderr, "cannot write the card in %s\n", qPrintable(root));
            return 1;
        }
        std::printf("files: %d\n", files);
        return 0;
    }
    g_ModelCode = flat ? 301 : 304;
    g_CardRoot = root;
    const RecordingTable table = scanRecordingFolder(RecordingScanInput::fromProgramState(root)).table;
    if (rows) {
        // Every cell, so that two builds of the scan can be compared byte by byte.
        for (int r = 0; r < table.rowCount(); ++r)
            std::printf("%s\n", qPrintable(QStringList(table.row(r).begin(), table.row(r).end()).join('\t')));
    }
    std::printf("rows: %d\n", table.rowCount());
    return 0;
}
