#pragma once
// Sparse disk images and a small reader of their sectors, kept apart from the code under test.

#include "support/RunTool.h"
#include "support/TempDir.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QString>

#include <cstdint>

namespace fatimage {

inline QString makeSparse(const kcvtest::TempDir& dir, const QString& name, qint64 bytes)
{
    const QString path = dir.file(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !f.resize(bytes))
        return QString();
    return path;
}

inline QByteArray readAt(const QString& path, qint64 offset, qint64 bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(offset))
        return QByteArray();
    return f.read(bytes);
}

inline bool writeAt(const QString& path, qint64 offset, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.seek(offset) && f.write(bytes) == bytes.size();
}

inline std::uint32_t le16(const QByteArray& b, int at)
{
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8;
}

inline std::uint32_t le32(const QByteArray& b, int at)
{
    return le16(b, at) | le16(b, at + 2) << 16;
}

// The FAT size and cluster count by the textbook estimate (FAT size from the total, then clusters).
struct Estimate {
    std::uint64_t fatSectors;
    std::uint64_t clusters;
};
inline Estimate estimate(std::uint64_t totalSectors, std::uint64_t perCluster, std::uint64_t sectorBytes)
{
    const std::uint64_t f = 4 * (totalSectors - 32) / (perCluster * sectorBytes + 8) + 1;
    return {f, (totalSectors - 32 - 2 * f) / perCluster};
}

// The first total (in 512-byte sectors, from `from` on) where the estimated FAT holds the clusters
// but not the two reserved entries in front of them; 0 when there is none below `to`.
inline std::uint64_t firstShortFatSize(std::uint64_t perCluster, std::uint64_t from, std::uint64_t to)
{
    for (std::uint64_t t = from; t < to; ++t) {
        const Estimate e = estimate(t, perCluster, 512);
        if (e.clusters >= 65536 && (4 * e.clusters + 511) / 512 <= e.fatSectors &&
            e.fatSectors * 128 < e.clusters + 2)
            return t;
    }
    return 0;
}

struct ToolResult {
    int exitCode = -1;
    QString output;
};

// A tool that has not ended after a minute counts as failed, with no output.
inline ToolResult runTool(const QString& program, const QStringList& args)
{
    ToolResult result;
    result.exitCode = kcvtest::runTool(program, args, &result.output, 60000);
    return result;
}

}  // namespace fatimage
