// The settings file's header that identifies the device.
#include "common/DeviceIdentification.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::MemoryFile input;
    ReadSetupHeader(input.put(data, size));
    std::array<BYTE, 32> header{};
    std::copy_n(data, std::min(size, header.size()), header.begin());
    IdentifySetupHeader(header);
    return 0;
}
