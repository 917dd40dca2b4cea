#pragma once
// What the benchmarks share: sparse image files, running a reference tool, the bytes read.

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <fcntl.h>
#include <unistd.h>
#include <cstdio>

namespace bench {

inline bool makeSparse(const QString& path, qint64 bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.resize(bytes);
}

// Runs a tool to its end (mtools told not to check the image's geometry) and returns its exit code,
// or -1 when it did not end normally; its merged output goes to *output.
inline int run(const QString& program, const QStringList& args, QString* output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MTOOLS_SKIP_CHECK"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(-1))
        return -1;
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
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
