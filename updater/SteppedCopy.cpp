/*
 * Streams the source into an AtomicFile one buffer at a time, flushing every kCopyFlushBytes and
 * asking step after each buffer and once after the final flush. Only after that does commit give
 * the target its name. Every failure goes through copyFailure, which pairs an errno with a path
 * and a reason.
 */
#include "updater/SteppedCopy.h"

#include <QtCore/QFile>

#include <cerrno>

namespace {

AtomicFileResult copyFailure(const QString& path, int error, const QString& why)
{
    AtomicFileResult result;
    // An error of 0 becomes EIO, so a failed result never carries 0 as its error.
    result.error = error ? error : EIO;
    result.reason = QStringLiteral("%1: %2").arg(path, why);
    return result;
}

}  // namespace

AtomicFileResult CopyFileInSteps(const QString& source, const QString& target, const FileStepCallback& step,
                                 AtomicFile::Replace replace)
{
    QFile in(source);
    // A pipe or device named like a file would hold the copy until someone writes to it.
    if (!QFileInfo(source).isFile())
        return copyFailure(source, EINVAL, QStringLiteral("not a regular file"));
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return copyFailure(source, EACCES, in.errorString());
    // Refused before a single byte is read, rather than after a full copy that commit would then
    // reject.
    if (replace == AtomicFile::Replace::Never && QFileInfo(target).exists())
        return copyFailure(target, EEXIST, QStringLiteral("exists"));
    AtomicFile out(target);
    if (!out.open())
        return copyFailure(target, out.error(), out.errorString());
    const auto stopped = [&] { return copyFailure(target, ECANCELED, QStringLiteral("stopped")); };
    const qint64 total = in.size();
    // One buffer serves every step; Uninitialized skips zeroing bytes that each read overwrites.
    QByteArray buffer(kCopyStepBytes, Qt::Uninitialized);
    qint64 done = 0;
    qint64 unflushed = 0;
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            return copyFailure(source, EIO, in.errorString());
        if (n == 0)
            break;
        if (!out.write(buffer.constData(), n))
            return copyFailure(target, out.error(), out.errorString());
        done += n;
        unflushed += n;
        // A card takes its data at its own pace: flushing as we go keeps each wait for it short.
        if (unflushed >= kCopyFlushBytes) {
            if (!out.flush())
                return copyFailure(target, out.error(), out.errorString());
            unflushed = 0;
        }
        if (step && !step(done, total))
            return stopped();
    }
    if (!out.flush())
        return copyFailure(target, out.error(), out.errorString());
    if (step && !step(done, total))
        return stopped();
    if (!out.commit(replace))
        return copyFailure(target, out.error(), out.errorString());
    AtomicFileResult result;
    result.ok = true;
    return result;
}
