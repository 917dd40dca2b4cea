#pragma once
// Reads the frame numbers of an H.264 stream in Annex B form (start codes before each NAL unit), as
// AVI recordings hold it: how many bits a frame number has (from the sequence parameter set) and the
// frame number of a frame's first slice with whether the frame is a reference. A decoder numbers the
// reference frames one after the other, so two frames whose numbers follow show that no frame
// another one needs was lost between them.

#include <cstdint>
#include <optional>

namespace h264 {

struct SliceNumber {
    int frameNum = 0;
    // nal_ref_idc is not 0: the frames behind it may refer to it.
    bool reference = false;
};

// log2_max_frame_num of the first sequence parameter set in data, or nothing where data holds none
// that can be read.
std::optional<int> frameNumBits(const unsigned char* data, std::int64_t size);

// The frame number of the first slice in data (a frame's chunk), given frameNumBits; nothing where
// data holds no slice header that can be read.
std::optional<SliceNumber> firstSliceNumber(const unsigned char* data, std::int64_t size, int bits);

// Whether a frame numbered next can follow the frame numbered last with no reference frame between
// them; bits as above.
bool follows(const SliceNumber& last, const SliceNumber& next, int bits);

}  // namespace h264
