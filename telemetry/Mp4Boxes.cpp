/*
 * Walks a chain of MP4 boxes, checking each 8-byte header's type and then stepping into or past
 * that box.
 */
#include "telemetry/Mp4Boxes.h"

#include "telemetry/TelemetryRecords.h"

#include <cstring>

bool walkMp4Boxes(BinaryFile& file, std::initializer_list<Mp4BoxStep> path, std::int64_t& offset,
                  std::uint32_t& lastSize)
{
    for (const Mp4BoxStep& step : path) {
        uchar head[8];
        // A short read or a wrong type ends the walk, with offset already moved past the earlier
        // steps.
        if (file.readAt(offset, head, 8) != 8 || std::memcmp(head + 4, step.type, 4) != 0)
            return false;
        lastSize = readBeU32(head);
        offset += step.enter ? 8 : std::int64_t(lastSize);
    }
    return true;
}
