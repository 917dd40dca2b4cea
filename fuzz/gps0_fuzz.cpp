// The gps0 record file of type-folder cards.
#include "fuzz/FuzzInput.h"
#include "telemetry/Gps0Reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::Folder folder;
    // A new reader each time: the reader keeps its records while the file's size and time stay.
    Gps0Reader reader;
    reader.records(folder.put(QStringLiteral("gps0"), data, size));
    return 0;
}
