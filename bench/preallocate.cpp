// Formats a sparse image and fills it with model 304's recording files, ours against mkfs.fat plus the
// same files written with mtools, and prints both timings and what each wrote.
// Usage: bench_preallocate [folder for the images] [size in GiB, default 64] [most reference files]

#include "common/ProgramState.h"
#include "sdcard/CardFormat.h"
#include "sdcard/Fat32Format.h"

#include "BenchSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include <sys/statvfs.h>
#include <unistd.h>

namespace {

constexpr qint64 MiB = 1024 * 1024;
constexpr qint64 GiB = 1024 * MiB;

qint64 freeDiskBytes(const QString& path)
{
    struct statvfs st {};
    return ::statvfs(QFile::encodeName(path).constData(), &st) == 0
               ? qint64(st.f_bavail) * qint64(st.f_frsize)
               : 0;
}

// Bytes this process has handed to write calls so far.
qint64 writtenByProcess()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression re(QStringLiteral("^wchar: (\\d+)$"), QRegularExpression::MultilineOption);
    return re.match(QString::fromLatin1(io.readAll())).captured(1).toLongLong();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Arguments are positional: folder, size in GiB, then the cap on reference files. A size that
    // is not a number gives 0 through toLongLong. A cap of -1 means no cap.
    const QString base = args.size() > 1 ? args[1] : QDir::tempPath();
    const qint64 gib = args.size() > 2 ? args[2].toLongLong() : 64;
    const qint64 mostReference = args.size() > 3 ? args[3].toLongLong() : -1;
    // Kept in qint64 so the product does not overflow: the default 64 GiB is 68,719,476,736 bytes.
    const qint64 bytes = gib * GiB;
    // Every recording file is 64 MiB (67,108,864 bytes), which fits in a DWORD.
    const DWORD fileSize = DWORD(64 * MiB);

    // QTemporaryDir deletes the folder and both images when it goes out of scope, on every return
    // path.
    QTemporaryDir dir(base + QStringLiteral("/bench-preallocate-XXXXXX"));
    const QString ours = dir.filePath(QStringLiteral("ours.img"));
    const QString reference = dir.filePath(QStringLiteral("mtools.img"));
    if (!bench::makeSparseImages(dir, base, gib, ours, reference))
        return 1;

    g_ModelCode = 304;
    g_FirmwareNumber = 200;
    const DWORD sizes[2] = {fileSize, 0};
    // Read right before the timed call, so the difference afterwards counts only what the format
    // handed to write calls.
    const qint64 writtenBefore = writtenByProcess();
    QElapsedTimer timer;
    timer.start();
    const BOOL ok = FormatCardVolume(VolumeRef::image(ours), sizes, ULONGLONG(bytes));
    const qint64 oursNs = timer.nsecsElapsed();
    const qint64 oursWritten = writtenByProcess() - writtenBefore;
    if (!ok) {
        std::fprintf(stderr, "our format failed: step %d\n", g_Fat32Error);
        return 1;
    }

    QString listing;
    // mdir -a also lists hidden entries. The listing is both a readability check of our image and
    // the source of the file count.
    if (kcvtest::runTool(QStringLiteral("mdir"),
                         {QStringLiteral("-a"), QStringLiteral("-i"), ours, QStringLiteral("::/VIDEO")},
                         &listing) != 0) {
        std::fprintf(stderr, "mdir cannot read our image:\n%s\n", qPrintable(listing));
        return 1;
    }
    // Counts case-insensitive 8.3 entries such as "tmp_0001 TMP", one per pre-allocated file. This
    // count is what the reference has to match.
    const qint64 files = listing.count(QRegularExpression(QStringLiteral("(?im)^tmp_\\d{4} +TMP ")));

    // mtools writes every byte of the files: as many as the disk (less 4 GiB) holds, unless capped.
    qint64 referenceFiles = std::max<qint64>(0, (freeDiskBytes(base) - 4 * GiB) / qint64(fileSize));
    referenceFiles = std::min(referenceFiles, files);
    if (mostReference >= 0)
        referenceFiles = std::min(referenceFiles, mostReference);
    const bool scaled = referenceFiles < files;

    // One sparse 64 MiB file is hard-linked under many names. mcopy then sees referenceFiles
    // distinct files while the source takes no room per file.
    const QString zero = dir.filePath(QStringLiteral("zero.bin"));
    const QString links = dir.filePath(QStringLiteral("links"));
    QStringList copyArgs = {QStringLiteral("-i"), reference};
    if (!bench::makeSparse(zero, fileSize) || !QDir().mkpath(links))
        return 1;
    for (qint64 i = 0; i < referenceFiles; ++i) {
        // The index is padded to four digits, e.g. i = 7 gives tmp_0007.TMP.
        const QString link = links + QStringLiteral("/tmp_%1.TMP").arg(i, 4, 10, QLatin1Char('0'));
        if (::link(QFile::encodeName(zero).constData(), QFile::encodeName(link).constData()) != 0)
            return 1;
        copyArgs << link;
    }
    // The trailing folder target makes the single mcopy call copy every link into ::/VIDEO.
    copyArgs << QStringLiteral("::/VIDEO/");

    // From here on the timer covers the reference's whole job: mkfs.fat, mmd, mcopy, mattrib and
    // sync.
    timer.restart();
    QString output;
    // FAT32 with 128 sectors per cluster. Each step runs only if the one before it returned 0.
    bool refOk =
        kcvtest::runTool(QStringLiteral("/usr/sbin/mkfs.fat"),
                         {QStringLiteral("-F"), QStringLiteral("32"), QStringLiteral("-s"),
                          QStringLiteral("128"), reference},
                         &output) == 0 &&
        kcvtest::runTool(QStringLiteral("mmd"), {QStringLiteral("-i"), reference, QStringLiteral("::/VIDEO")},
                         &output) == 0;
    // With zero reference files, only the format and the folder are timed.
    if (refOk && referenceFiles > 0)
        refOk = kcvtest::runTool(QStringLiteral("mcopy"), copyArgs, &output) == 0 &&
                kcvtest::runTool(
                    QStringLiteral("mattrib"),
                    {QStringLiteral("-i"), reference, QStringLiteral("+h"), QStringLiteral("::/VIDEO/*.TMP")},
                    &output) == 0;
    // Ours ends with fsync; the reference gets one too.
    refOk = refOk && kcvtest::runTool(QStringLiteral("sync"), {QStringLiteral("-f"), reference}) == 0;
    const qint64 referenceNs = timer.nsecsElapsed();
    if (!refOk) {
        std::fprintf(stderr, "reference failed:\n%s\n", qPrintable(output));
        return 1;
    }
    // For example, 1000 files against 256 written gives 3.91. Time and allocated bytes are
    // multiplied by it only when the reference was capped.
    const double factor = referenceFiles > 0 ? double(files) / double(referenceFiles) : 0.0;
    const double referenceMs = referenceNs / 1e6 * (scaled ? factor : 1.0);
    const double referenceAllocated = double(bench::allocatedBytes(reference)) * (scaled ? factor : 1.0);

    QString fsckOutput;
    // fsck.fat -n checks without changing the image. Its exit code also becomes the program's exit
    // code.
    const int fsck =
        kcvtest::runTool(QStringLiteral("/usr/sbin/fsck.fat"), {QStringLiteral("-n"), ours}, &fsckOutput);

    std::printf("format and pre-allocation of a sparse %lld GiB image for model 304: %lld files of 64 MiB\n",
                gib, files);
    std::printf("%-22s %14s %18s %18s\n", "", "time (ms)", "bytes written", "bytes allocated");
    std::printf("%-22s %14.2f %18lld %18lld\n", "ours", oursNs / 1e6, oursWritten,
                bench::allocatedBytes(ours));
    std::printf("%-22s %14.2f %18s %18.0f\n", "mkfs.fat + mtools", referenceMs, "-", referenceAllocated);
    if (scaled)
        std::printf("reference ran on %lld of the %lld files; its figures are scaled by %.2f\n",
                    referenceFiles, files, factor);
    // A value below 1 means ours took less time than the scaled reference.
    std::printf("ratio ours / reference: %.4f\n", referenceMs > 0 ? oursNs / 1e6 / referenceMs : 0.0);
    std::printf("fsck.fat -n on ours: %s\n", fsck == 0 ? "clean" : qPrintable(fsckOutput));
    return fsck == 0 ? 0 : 1;
}
