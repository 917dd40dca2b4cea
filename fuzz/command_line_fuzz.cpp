// The updater's command-line field text, which carries names read from the card.
#include "fuzz/FuzzInput.h"
#include "updater/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SplitCommandLineFields(QString::fromUtf8(fuzz::bytes(data, size)));
    return 0;
}
