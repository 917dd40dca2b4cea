// Telemetry in an MP4 recording's user data.
#include "fuzz/FuzzInput.h"
#include "telemetry/Mp4Udta.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::MemoryFile input;
    BinaryFile file;
    if (!file.open(input.put(data, size)))
        return 0;
    Mp4UdtaTelemetry out;
    readMp4Udta(file, out);
    return 0;
}
