// The card's list of recordings the device greys out (Setup/NDFList.info).
#include "common/NdfListCache.h"
#include "common/ProgramState.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::Folder card;
    g_CardRoot = card.path();
    card.put(QStringLiteral("Setup/NDFList.info"), data, size);
    NdfListCache cache;
    cache.isListed(QStringLiteral("20250101_120000"));
    cache.isRowListed(305, QStringLiteral("2025-01-01 12:00:00"));
    return 0;
}
