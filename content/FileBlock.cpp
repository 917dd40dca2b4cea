/*
 * Reads a file whole into a heap block and draws a block's bytes as columns of square dots.
 * ReadWholeFile checks the file before allocating, so a block it returns has a size from 1 to
 * maxSize with every byte read. DrawDotColumns takes one byte of such a block per column.
 */
#include "content/FileBlock.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <new>

std::unique_ptr<FileBlock> ReadWholeFile(const QString& path, qint64 maxSize, QString* reason)
{
    // Every failure writes "path: why" into reason when one is given and yields nullptr, so
    // callers need only one check.
    const auto fail = [&](const QString& why) {
        if (reason)
            *reason = QStringLiteral("%1: %2").arg(path, why);
        return nullptr;
    };
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("not a regular file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    const qint64 size = file.size();
    if (size <= 0)
        return fail(QStringLiteral("empty file"));
    // The INT_MAX bound keeps the later int(size) cast exact even when maxSize is larger.
    if (size > maxSize || size > INT_MAX)
        return fail(QStringLiteral("%1 bytes, more than the %2 allowed").arg(size).arg(maxSize));

    // nothrow allocation turns a failed new into the "out of memory" reason instead of an
    // exception.
    auto block = std::unique_ptr<FileBlock>(new (std::nothrow) FileBlock);
    if (!block)
        return fail(QStringLiteral("out of memory"));
    block->data.reset(new (std::nothrow) unsigned char[size_t(size)]);
    if (!block->data)
        return fail(QStringLiteral("out of memory"));
    if (file.read(reinterpret_cast<char*>(block->data.get()), size) != size)
        return fail(QStringLiteral("short read"));
    block->size = int(size);
    return block;
}

int DrawDotColumns(int dotSize, const FileBlock* glyph, QImage* dc, int x)
{
    if (!dc)
        return 0;
    if (!glyph)
        return -1;
    if (glyph->size <= 0 || !glyph->data)
        return -2;
    QPainter painter(dc);
    for (int i = 0; i < glyph->size; ++i) {
        const unsigned char column = glyph->data[i];
        // Only bits 0 to 4 are read, one per dot row; bits 5 to 7 are ignored. For example, byte
        // 0x11 blacks rows 0 and 4.
        for (int j = 0; j < 5; ++j) {
            const QColor color = (column >> j) & 1 ? Qt::black : Qt::white;
            painter.fillRect(QRect(x + i * dotSize, j * dotSize, dotSize, dotSize), color);
        }
    }
    return dotSize * glyph->size;
}
