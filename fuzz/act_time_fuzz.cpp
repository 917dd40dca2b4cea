// The card's activation text.
#include "common/DeviceIdentification.h"
#include "fuzz/FuzzInput.h"

// Each input overwrites act_time.txt in one static card folder, and then that folder is read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::Folder card;
    card.put(QStringLiteral("act_time.txt"), data, size);
    ReadActTimeText(card.path());
    return 0;
}
