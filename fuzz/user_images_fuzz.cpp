// The card's user-image file and its flag file.
#include "common/ProgramState.h"
#include "content/UserImageFile.h"
#include "fuzz/FuzzInput.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::Folder card;
    // The card root points into the fuzzing folder first, so both paths below begin with its path
    // and mid() leaves each name relative to it.
    g_CardRoot = card.path();
    FuzzedDataProvider input(data, size);
    // At most 8 bytes become the flag file and every remaining byte becomes the image file, so
    // either file can be empty.
    const std::string flags = input.ConsumeRandomLengthString(8);
    const std::vector<uint8_t> file = input.ConsumeRemainingBytes<uint8_t>();
    const QString flagPath = UserImageFlagPath();
    card.put(flagPath.mid(card.path().size()), reinterpret_cast<const uint8_t*>(flags.data()), flags.size());
    const QString imagePath = UserImageFilePath();
    card.put(imagePath.mid(card.path().size()), file.data(), file.size());
    auto images = std::make_unique<UserImageSlots>();
    int count = 0;
    QString reason;
    ReadUserImages(*images, count, imagePath, &reason);
    return 0;
}
