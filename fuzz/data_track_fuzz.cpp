// The data track of the two-camera MP4 models: the box walk for each model, then every located
// sample through the text and both binary parsers, as the loader reads them.
#include "fuzz/FuzzInput.h"
#include "telemetry/DataTrack.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::MemoryFile input;
    const QString path = input.put(data, size);
    BinaryFile file;
    if (!file.open(path))
        return 0;
    for (int model : {304, 305}) {
        const DataTrackWalk walk = WalkDataTrack(file, model);
        if (!walk.table)
            continue;
        std::vector<uchar> buffer;
        int parsed = 0;
        for (const Mp4SampleRef& ref : *walk.table) {
            if (ref.offset == 0 || parsed++ > 64)
                continue;
            // The binary parsers read at least 68 bytes.
            if (!readDataTrackSample(file, ref, 68, buffer))
                continue;
            SensorSample sensor{};
            GpsSampleExt gps{};
            ParseTextSample(reinterpret_cast<const char*>(buffer.data()), &sensor, &gps);
            ParseBinarySampleB(buffer.data(), &sensor, &gps, ref.size);
            ParseBinarySampleA(buffer.data(), &sensor, &gps, ref.size);
        }
    }
    dataTrackTimeLapseStep(file, QStringLiteral("/card/lap_20250101_000000.mp4"),
                           QStringLiteral("20250101_000000"));
    return 0;
}
