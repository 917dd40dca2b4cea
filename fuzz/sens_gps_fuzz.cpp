// AVI trailer and companion telemetry blocks: the "SENS" search and both blocks, at both GPS record
// sizes.
#include "fuzz/FuzzInput.h"
#include "telemetry/SensGpsBlocks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::MemoryFile input;
    const QString path = input.put(data, size);
    for (int ext : {0, 1}) {
        BinaryFile file;
        std::int64_t start = 0;
        if (!openSensGpsSource(path, ext, file, start))
            continue;
        for (int recordSize : {20, 24}) {
            SensGpsBlocks blocks;
            readSensGpsBlocks(file, start, recordSize, blocks);
        }
    }
    return 0;
}
