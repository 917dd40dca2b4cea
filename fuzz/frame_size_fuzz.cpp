// The picture size of an AVI or MP4 recording.
#include "common/FileFunctions.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::MemoryFile input;
    const QString path = input.put(data, size);
    int width = 0, height = 0;
    GetAviFrameSize(path, width, height);
    GetMp4FrameSize(path, width, height);
    return 0;
}
