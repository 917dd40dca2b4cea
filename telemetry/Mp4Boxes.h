#pragma once
// Walking a fixed path of MP4 boxes: each box is found where the previous one ends, or at byte 8 of
// a container that is entered. Only 32-bit box sizes are taken; sizes 0 and 1 are not supported.

#include "platform/BinaryFile.h"

#include <cstdint>
#include <initializer_list>

struct Mp4BoxStep {
    const char* type;
    bool enter;  // continue inside this box instead of behind it
};

// Checks the boxes from offset in order; on success offset is where the last step leaves it and
// lastSize holds the size field of the last box.
bool walkMp4Boxes(BinaryFile& file, std::initializer_list<Mp4BoxStep> path, std::int64_t& offset,
                  std::uint32_t& lastSize);
