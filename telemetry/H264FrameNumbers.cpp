#include "telemetry/H264FrameNumbers.h"

namespace h264 {

namespace {

// Reads the bits of a NAL unit's payload, leaving out the emulation prevention bytes (00 00 03).
class BitReader {
public:
    BitReader(const unsigned char* data, std::int64_t size) : m_data(data), m_size(size) {}

    bool failed() const { return m_failed; }

    unsigned bit()
    {
        if (m_bit == 0) {
            if (m_pos >= m_size) {
                m_failed = true;
                return 0;
            }
            if (m_pos >= 2 && m_data[m_pos] == 3 && m_data[m_pos - 1] == 0 && m_data[m_pos - 2] == 0 &&
                !m_skipped) {
                m_skipped = true;
                ++m_pos;
                return bit();
            }
            m_skipped = false;
            m_byte = m_data[m_pos++];
            m_bit = 8;
        }
        --m_bit;
        return (m_byte >> m_bit) & 1u;
    }

    unsigned bits(int n)
    {
        unsigned v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 1) | bit();
        return v;
    }

    // Exp-Golomb, as the parameter sets and slice headers write their numbers.
    unsigned ue()
    {
        int zeros = 0;
        while (bit() == 0 && !m_failed)
            if (++zeros > 31) {
                m_failed = true;
                return 0;
            }
        return (1u << zeros) - 1 + bits(zeros);
    }

    // Up to 2^31 either way: held in 64 bits, so that the sums the callers make cannot overflow.
    std::int64_t se()
    {
        const std::int64_t v = ue();
        return (v & 1) ? (v + 1) / 2 : -(v / 2);
    }

private:
    const unsigned char* m_data;
    std::int64_t m_size;
    std::int64_t m_pos = 0;
    unsigned m_byte = 0;
    int m_bit = 0;
    bool m_skipped = false;
    bool m_failed = false;
};

// The NAL units of data one after the other: calls unit(header byte's position, size to the end of
// data) until it returns true.
template <typename Unit>
void forEachUnit(const unsigned char* data, std::int64_t size, Unit unit)
{
    for (std::int64_t i = 0; i + 3 < size; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1)
            continue;
        if (unit(data + i + 3, size - i - 3))
            return;
        i += 2;
    }
}

void skipScalingList(BitReader& r, int size)
{
    // A delta read from damaged bytes may be near 2^31: the scale is taken modulo 256 as a decoder
    // takes it, in a width the sum fits.
    std::int64_t last = 8, next = 8;
    for (int j = 0; j < size && !r.failed(); ++j) {
        if (next != 0)
            next = ((last + r.se()) % 256 + 256) % 256;
        last = next == 0 ? last : next;
    }
}

bool hasChromaFormat(unsigned profile)
{
    switch (profile) {
        case 100:
        case 110:
        case 122:
        case 244:
        case 44:
        case 83:
        case 86:
        case 118:
        case 128:
        case 138:
        case 139:
        case 134:
        case 135:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::optional<int> frameNumBits(const unsigned char* data, std::int64_t size)
{
    std::optional<int> found;
    forEachUnit(data, size, [&](const unsigned char* nal, std::int64_t left) {
        if ((nal[0] & 0x1F) != 7)
            return false;
        BitReader r(nal + 1, left - 1);
        const unsigned profile = r.bits(8);
        r.bits(16);  // constraint flags, level
        r.ue();      // seq_parameter_set_id
        if (hasChromaFormat(profile)) {
            const unsigned chroma = r.ue();
            // Separate colour planes put a plane number before the frame number: not read here.
            if (chroma == 3 && r.bit())
                return true;
            r.ue();
            r.ue();
            r.bit();
            if (r.bit()) {
                for (int i = 0; i < (chroma != 3 ? 8 : 12) && !r.failed(); ++i)
                    if (r.bit())
                        skipScalingList(r, i < 6 ? 16 : 64);
            }
        }
        const unsigned minus4 = r.ue();
        if (!r.failed() && minus4 <= 12)
            found = int(minus4) + 4;
        return true;
    });
    return found;
}

std::optional<SliceNumber> firstSliceNumber(const unsigned char* data, std::int64_t size, int bits)
{
    std::optional<SliceNumber> found;
    forEachUnit(data, size, [&](const unsigned char* nal, std::int64_t left) {
        const int type = nal[0] & 0x1F;
        if (type != 1 && type != 5)
            return false;
        BitReader r(nal + 1, left - 1);
        r.ue();  // first_mb_in_slice
        r.ue();  // slice_type
        r.ue();  // pic_parameter_set_id
        const unsigned frameNum = r.bits(bits);
        if (!r.failed())
            found = SliceNumber{int(frameNum), (nal[0] & 0x60) != 0};
        return true;
    });
    return found;
}

bool follows(const SliceNumber& last, const SliceNumber& next, int bits)
{
    const int modulus = 1 << bits;
    return next.frameNum == (last.reference ? (last.frameNum + 1) % modulus : last.frameNum);
}

}  // namespace h264
