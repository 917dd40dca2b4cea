// The parking trigger stored in a parking recording, for each model that keeps one.
#include "common/CardLayout.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::MemoryFile input;
    const QString path = input.put(data, size);
    for (int model : {101, 102, 201, 203, 205, 206, 207, 301, 302, 303, 304, 305, 306})
        for (RecordingExt ext : {REC_EXT_AVI, REC_EXT_MP4})
            GetParkingTrigger(path, ext, model);
    return 0;
}
