/*
 * Reads the stop file line by line, decodes each line in the device's code page and takes a start
 * and an end stamp from every line that is long enough.
 */
#include "recordings/RecordStops.h"

#include "common/RecordingNames.h"
#include "platform/AnsiCodec.h"
#include "platform/RegularFile.h"

#include <QtCore/QFile>

namespace {

constexpr int kMinLineLength = 31;

}  // namespace

RecordStops readRecordStops(const QString& path, int countryCode)
{
    RecordStops stops;
    QFile file;
    if (!openRegularFile(file, path))
        return stops;
    while (!file.atEnd()) {
        QByteArray bytes = file.readLine();
        if (bytes.endsWith('\n'))
            bytes.chop(1);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        const QString line = fromAnsi(bytes, countryCode);
        // 31 holds two 15-character stamps with at least one character between them.
        if (line.size() < kMinLineLength)
            continue;
        stops.starts.append(line.left(kStampLength));
        stops.ends.append(line.right(kStampLength));
    }
    return stops;
}
