// Telemetry in an MP4 recording's "finf" box.
#include "fuzz/FuzzInput.h"
#include "telemetry/Mp4Finf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::MemoryFile input;
    BinaryFile file;
    if (!file.open(input.put(data, size)))
        return 0;
    Mp4FinfTelemetry out;
    readMp4Finf(file, out);
    return 0;
}
