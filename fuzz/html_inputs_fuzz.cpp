// The text inputs of the embedded map page.
#include "fuzz/FuzzInput.h"
#include "platform/HtmlInputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    parseTextInputs(QString::fromUtf8(fuzz::bytes(data, size)));
    return 0;
}
