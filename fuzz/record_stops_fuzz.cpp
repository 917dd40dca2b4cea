// The card's record-stop list.
#include "fuzz/FuzzInput.h"
#include "recordings/RecordStops.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::MemoryFile input;
    const QString path = input.put(data, size);
    // The same file is read once with country 82 and once with country 1.
    for (int country : {82, 1})
        readRecordStops(path, country);
    return 0;
}
