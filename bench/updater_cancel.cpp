// How soon the update program stops when its user cancels: a large download is SHA-1 checked and
// copied (beside the player, or to a card folder), the cancel comes part-way, and the time from the
// cancel to the step's return is printed next to the time the whole step takes (ours, and sha1sum or
// cp followed by sync of the file, the reference). What a cancel leaves in the target folder is listed.
// Usage: bench_updater_cancel [folder of the download] [target folder] [size in MiB, default 400]
//                              [cancel after ms, default 300]

#include "BenchSupport.h"
#include "updater/FileSha1.h"
#include "updater/UpdaterCore.h"
#include "updater/UpdaterView.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <cstdio>
#include <functional>

namespace {

class QuietView : public UpdaterView {
public:
    void SetProgressPos(int) override {}
    void RepaintStatus() override {}
    void SetCounterText(const QString&) override {}
    void SetDescription(const QString&) override {}
    void ShowMessage(const QString&) override {}
    void CloseWindow() override {}
};

qint64 timeTool(const QString& program, const QStringList& arguments)
{
    QElapsedTimer clock;
    clock.start();
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(-1) || tool.exitCode() != 0)
        return -1;
    return clock.elapsed();
}

struct Figures {
    qint64 wholeMs = -1;    // the step run to its end
    qint64 latencyMs = -1;  // from the cancel to the step's return
    bool stoppedEarly = false;
};

// Runs step once to its end, then again with a cancel after cancelMs.
Figures measure(const std::function<bool(UpdaterCore&)>& step, int cancelMs,
                const std::function<void()>& reset)
{
    Figures figures;
    QuietView view;
    {
        UpdaterCore core(&view);
        QElapsedTimer clock;
        clock.start();
        step(core);
        figures.wholeMs = clock.elapsed();
    }
    reset();
    UpdaterCore core(&view);
    core.m_bShowStatus = TRUE;
    QElapsedTimer sinceCancel;
    QTimer::singleShot(cancelMs, [&] {
        sinceCancel.start();
        core.Cancel();
    });
    QElapsedTimer clock;
    clock.start();
    step(core);
    const qint64 ran = clock.elapsed();
    figures.latencyMs = sinceCancel.isValid() ? sinceCancel.elapsed() : -1;
    figures.stoppedEarly = sinceCancel.isValid() && ran < figures.wholeMs;
    return figures;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString downloads = args.size() > 1 ? args[1] : QDir::tempPath();
    const QString targets = args.size() > 2 ? args[2] : QDir::tempPath();
    const qint64 bytes = (args.size() > 3 ? args[3].toLongLong() : 400) << 20;
    const int cancelMs = args.size() > 4 ? args[4].toInt() : 300;

    QTemporaryDir from(downloads + QStringLiteral("/bench-cancel-XXXXXX"));
    QTemporaryDir to(targets + QStringLiteral("/bench-cancel-XXXXXX"));
    if (!from.isValid() || !to.isValid()) {
        std::fprintf(stderr, "cannot create folders in %s and %s\n", qPrintable(downloads),
                     qPrintable(targets));
        return 1;
    }
    const QString source = from.filePath(QStringLiteral("firmware.bin"));
    if (!bench::writeRandomFile(source, bytes, 20261213)) {
        std::fprintf(stderr, "cannot write %lld bytes to %s\n", bytes, qPrintable(source));
        return 1;
    }
    const QString target = to.filePath(QStringLiteral("firmware.bin"));
    const auto clearTarget = [&] {
        QDir folder(to.path());
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
            folder.remove(name);
    };

    const Figures sha = measure(
        [&](UpdaterCore& core) {
            core.m_versions = {{QStringLiteral("KCV-510HD"), QStringLiteral("firmware.bin"), QString(),
                                QStringLiteral("9.9"), QStringLiteral("0"), QString()}};
            return core.VerifySha1(source, 0) != FALSE;
        },
        cancelMs, [] {});
    const qint64 sha1sumMs = timeTool(QStringLiteral("sha1sum"), {source});

    clearTarget();
    const Figures copy = measure([&](UpdaterCore& core) { return core.CopyDownloadedFile(source, target); },
                                 cancelMs, clearTarget);
    const QStringList left = QDir(to.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    clearTarget();
    const qint64 cpMs = timeTool(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("cp \"$0\" \"$1\" && sync -f \"$1\""), source, target});

    std::printf("file %lld MiB from %s to %s, cancel after %d ms\n", bytes >> 20, qPrintable(downloads),
                qPrintable(targets), cancelMs);
    std::printf("%-10s %12s %12s %14s %16s\n", "step", "ours whole", "reference", "cancel->return",
                "stopped early");
    std::printf("%-10s %10lld ms %10lld ms %11lld ms %16s  (reference: sha1sum)\n", "sha-1", sha.wholeMs,
                sha1sumMs, sha.latencyMs, sha.stoppedEarly ? "yes" : "no");
    std::printf("%-10s %10lld ms %10lld ms %11lld ms %16s  (reference: cp + sync -f)\n", "copy", copy.wholeMs,
                cpMs, copy.latencyMs, copy.stoppedEarly ? "yes" : "no");
    std::printf("left in the target folder after the cancelled copy: %s\n",
                left.isEmpty() ? "nothing" : qPrintable(left.join(QStringLiteral(", "))));
    return 0;
}
