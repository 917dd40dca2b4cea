// Loads one AVI recording's telemetry the way playback does (trailer behind the RIFF chunk) and prints
// the bytes the kernel counted as read and the samples found. With "append" it first gives a
// recording such a trailer: a minute of sensor records at 10 Hz and GPS records at 1 Hz.
// Usage: bench_job_telemetry <recording.avi>
//        bench_job_telemetry append <recording.avi>

#include "BenchSupport.h"
#include "common/ProgramState.h"
#include "telemetry/TelemetryModel.h"
#include "tests/support/ByteFields.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>

#include <cstdio>

namespace {

using kcvtest::le32;

QByteArray records(int count, int seed)
{
    QByteArray out(count * 20, '\0');
    for (int i = 0; i < out.size(); ++i)
        out[i] = char((i * 31 + seed) & 0x7f);
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("append")) {
        const QByteArray sensors = records(600, 1);
        const QByteArray gps = records(60, 2);
        QFile file(args[2]);
        const QByteArray trailer = "SENS" + le32(sensors.size()) + sensors + "GPSI" + le32(gps.size()) + gps;
        if (!file.open(QIODevice::Append) || file.write(trailer) != trailer.size()) {
            std::fprintf(stderr, "cannot append to %s\n", qPrintable(args[2]));
            return 1;
        }
        return 0;
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: bench_job_telemetry [append] <recording.avi>\n");
        return 2;
    }
    const qint64 before = bench::bytesReadSoFar();
    CTelemetryModel model;
    model.LoadTelemetry(args[1], 201, 0, QStringLiteral("20150101_120000"));
    const qint64 read = bench::bytesReadSoFar() - before;
    if (!model.m_loaded) {
        std::fprintf(stderr, "no telemetry in %s\n", qPrintable(args[1]));
        return 1;
    }
    std::printf("bytes read: %lld\nsensor samples: %d\n", static_cast<long long>(read), g_SensorSampleCount);
    return 0;
}
