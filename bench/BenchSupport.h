#pragma once
// What the benchmarks share: sparse image files and what they take on disk, the bytes read. Reference
// tools run through the tests' runner (kcvtest::runTool).

#include "tests/support/RunTool.h"

#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>

namespace bench {

// A file of bytes random from seed, written in 8 MiB pieces: input that no reader can skip or compress.
inline bool writeRandomFile(const QString& path, qint64 bytes, quint32 seed)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QRandomGenerator random(seed);
    QByteArray chunk(8 << 20, Qt::Uninitialized);
    for (qint64 done = 0; done < bytes;) {
        random.fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
        const qint64 n = qMin<qint64>(chunk.size(), bytes - done);
        if (file.write(chunk.constData(), n) != n)
            return false;
        done += n;
    }
    return file.flush();
}

inline bool makeSparse(const QString& path, qint64 bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.resize(bytes);
}

// Our image and the reference tool's, both sparse and of gib GiB, at ours and reference in dir (a new
// folder below base); false, with the reason on stderr, when the folder or an image cannot be made.
inline bool makeSparseImages(const QTemporaryDir& dir, const QString& base, qint64 gib, const QString& ours,
                             const QString& reference)
{
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot create a folder in %s\n", qPrintable(base));
        return false;
    }
    const qint64 bytes = gib * 1024 * 1024 * 1024;
    if (!makeSparse(ours, bytes) || !makeSparse(reference, bytes)) {
        std::fprintf(stderr, "cannot create sparse images of %lld GiB in %s\n", gib, qPrintable(base));
        return false;
    }
    return true;
}

// The bytes the file takes on disk, which for a sparse image is what was written; -1 when unknown.
inline qint64 allocatedBytes(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : -1;
}

// The bytes this process has read so far, as the kernel counts them (rchar of /proc/self/io); -1
// when the count cannot be read.
inline qint64 bytesReadSoFar()
{
    char buf[512];
    const int fd = ::open("/proc/self/io", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0)
        return -1;
    buf[n] = 0;
    long long value = -1;
    std::sscanf(buf, "rchar: %lld", &value);
    return value;
}

}  // namespace bench
