// The device's settings file, read into the record of each model (the first byte picks the model).
#include "fuzz/FuzzInput.h"
#include "settings/SetupFile.h"
#include "settings/StructSetup.h"

#include <array>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static constexpr std::array codes{101, 102, 201, 202, 203, 204, 205, 206,
                                      207, 301, 302, 303, 304, 305, 306};
    if (size == 0)
        return 0;
    static fuzz::MemoryFile input;
    const int code = codes[data[0] % codes.size()];
    CStructSetup store;
    ReadSetupRecord(store, code, input.put(data + 1, size - 1));
    return 0;
}
