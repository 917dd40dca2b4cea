/*
 * Finds the data track in an MP4's moov and turns its stts, stsz and stco into a per-sample table,
 * then reads and parses single samples. WalkDataTrack reads the top-level headers with 8-byte
 * reads, loads moov whole, and walks it with boxAt and MatchBoxType, which move the cursor only to
 * the end of a box already checked against its parent. walkTrak fills a Tables record and the
 * video size from tkhd; readDataTrackSample later fetches one sample into a zero-padded buffer for
 * ParseTextSample or the binary parsers.
 */
#include "telemetry/DataTrack.h"

#include "common/ModelTable.h"

#include <locale.h>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// A box inside [pos, end) of the moov bytes.
struct Box {
    std::uint32_t start = 0;
    std::uint32_t size = 0;
    char type[4] = {};
    // This cannot wrap, because boxAt only makes boxes whose size is at most parentEnd - start.
    std::uint32_t end() const { return start + size; }
    bool is(const char* t) const { return std::memcmp(type, t, 4) == 0; }
};

std::uint32_t ReadU32BE(const std::vector<uchar>& data, std::uint32_t pos)
{
    return readBeU32(data.data() + pos);
}

// The box at pos, when its header fits and it lies wholly inside the parent.
std::optional<Box> boxAt(const std::vector<uchar>& data, std::uint32_t pos, std::uint32_t parentEnd)
{
    // Subtracting from parentEnd, not adding 8 to pos, keeps the unsigned test from wrapping; pos
    // 100 with parentEnd 104 leaves 4 bytes and no box.
    if (pos > parentEnd || parentEnd - pos < 8)
        return std::nullopt;
    Box b;
    b.start = pos;
    b.size = ReadU32BE(data, pos);
    std::memcpy(b.type, data.data() + pos + 4, 4);
    // A size under 8 is refused so that SkipToEnd always passes the header; a size of 0 would let
    // the trak loop meet the same box again and again.
    if (b.size < 8 || b.size > parentEnd - pos)
        return std::nullopt;
    return b;
}

// What a walk inside one parent box found at the cursor: a well-formed box, or the end of the walk.
enum class Next { Match, Other, Broken };

// The type test of the walker: a box of another type leaves the cursor where it was.
Next MatchBoxType(const std::vector<uchar>& data, std::uint32_t pos, std::uint32_t parentEnd,
                  const char* type, Box& box)
{
    // Ending exactly at the parent's end counts as Other, so an optional box missing at the end is
    // no malformed tree.
    if (pos == parentEnd)
        return Next::Other;
    const std::optional<Box> b = boxAt(data, pos, parentEnd);
    if (!b)
        return Next::Broken;
    box = *b;
    return box.is(type) ? Next::Match : Next::Other;
}

void SkipToEnd(std::uint32_t& pos, const Box& box)
{
    pos = box.end();
}

struct Tables {
    std::optional<std::vector<Mp4SampleRef>> table;
    std::uint64_t fileSize = 0;
    bool broken = false;  // an stts with more than one entry ends the search
};

void ReadStts(const std::vector<uchar>& data, const Box& box, Tables& t)
{
    // A table already filled is kept as it is; a box too short for its one entry marks the track
    // broken.
    if (t.table || box.size < 24) {
        t.broken = t.broken || box.size < 24;
        return;
    }
    // After the 8-byte header and 4 bytes of version and flags, the entry count sits at 12 and the
    // first entry's sample count and duration at 16 and 20.
    const std::uint32_t entries = ReadU32BE(data, box.start + 12);
    if (entries != 1) {
        t.broken = true;
        return;
    }
    const std::uint32_t n = ReadU32BE(data, box.start + 16);
    const std::uint32_t duration = ReadU32BE(data, box.start + 20);
    // stsz and stco need 4 bytes per sample each; a count the file cannot hold is a broken track.
    if (std::uint64_t(n) * 8 > t.fileSize) {
        t.broken = true;
        return;
    }
    // emplace(n) makes n refs with every field 0, so any offset that stsz or stco does not fill
    // stays "not located".
    t.table.emplace(n);
    for (Mp4SampleRef& r : *t.table)
        r.duration = duration;
}

// stsz and stco: a count that matches the table, then one uint32 per sample.
void readPerSample(const std::vector<uchar>& data, const Box& box, Tables& t, std::uint32_t countAt,
                   std::uint32_t Mp4SampleRef::*field)
{
    if (!t.table || box.size < countAt + 4)
        return;
    const std::uint64_t n = t.table->size();
    // The count must match the table exactly, and the bytes after it must hold n whole entries:
    // for stco with a box size of 28, (28 - 12 - 4) / 4 = 3 entries fit.
    if (ReadU32BE(data, box.start + countAt) != n || (box.size - countAt - 4) / 4 < n)
        return;
    for (std::uint64_t k = 0; k < n; ++k)
        (*t.table)[k].*field = ReadU32BE(data, std::uint32_t(box.start + countAt + 4 + 4 * k));
}

void ReadStsz(const std::vector<uchar>& data, const Box& box, Tables& t)
{
    // Only a zero uniform size at 12 leads to a per-sample list; otherwise the sizes stay 0.
    if (box.size < 16 || ReadU32BE(data, box.start + 12) != 0)
        return;
    readPerSample(data, box, t, 16, &Mp4SampleRef::size);
}

void ReadStco(const std::vector<uchar>& data, const Box& box, Tables& t)
{
    // stco has no uniform field, so its count follows version and flags at 12 and its offsets
    // start at 16.
    readPerSample(data, box, t, 12, &Mp4SampleRef::offset);
}

// Optional boxes are skipped when present; false when the tree is malformed.
bool skipOptional(const std::vector<uchar>& data, std::uint32_t& pos, std::uint32_t end, const char* type)
{
    Box b;
    const Next n = MatchBoxType(data, pos, end, type, b);
    if (n == Next::Match)
        SkipToEnd(pos, b);
    return n != Next::Broken;
}

// Walks one trak from its first child; true when it was the data track.
bool walkTrak(const std::vector<uchar>& data, const Box& trak, int modelCode, Tables& t, DataTrackWalk& walk)
{
    std::uint32_t pos = trak.start + 8;
    const std::uint32_t end = trak.end();
    const std::optional<Box> first = boxAt(data, pos, end);
    if (!first)
        return false;
    // Width and height are the last 8 bytes of tkhd in 16.16 fixed point, and the shift keeps the
    // integer part: 0x07800000 gives 1920. A pair holding a zero leaves the earlier size in place.
    if (first->is("tkhd") && first->size >= 16) {
        const std::uint32_t w = ReadU32BE(data, first->end() - 8);
        const std::uint32_t h = ReadU32BE(data, first->end() - 4);
        if (w != 0 && h != 0) {
            walk.width = int(w >> 16);
            walk.height = int(h >> 16);
        }
    }
    SkipToEnd(pos, *first);

    Box b;
    Next n = MatchBoxType(data, pos, end, "edts", b);
    if (n == Next::Match) {
        // For MODEL_7100FHD a track holding edts is not the data track; for other codes edts is
        // skipped.
        if (modelCode == MODEL_7100FHD)
            return false;
        SkipToEnd(pos, b);
    }
    if (n == Next::Broken || MatchBoxType(data, pos, end, "mdia", b) != Next::Match)
        return false;
    const Box mdia = b;
    pos = mdia.start + 8;
    if (!skipOptional(data, pos, mdia.end(), "mdhd") || !skipOptional(data, pos, mdia.end(), "hdlr") ||
        MatchBoxType(data, pos, mdia.end(), "minf", b) != Next::Match)
        return false;
    const Box minf = b;
    pos = minf.start + 8;
    // gmhd as the first box left in minf is what marks the data track; any other first box rejects
    // the trak.
    if (MatchBoxType(data, pos, minf.end(), "gmhd", b) != Next::Match)
        return false;
    SkipToEnd(pos, b);
    if (!skipOptional(data, pos, minf.end(), "dinf") ||
        MatchBoxType(data, pos, minf.end(), "stbl", b) != Next::Match)
        return false;
    const Box stbl = b;
    pos = stbl.start + 8;
    if (!skipOptional(data, pos, stbl.end(), "stsd"))
        return false;
    if ((n = MatchBoxType(data, pos, stbl.end(), "stts", b)) == Next::Match) {
        ReadStts(data, b, t);
        SkipToEnd(pos, b);
    }
    // From here on the trak counts as the data track even when its tables stop short; sizes and
    // offsets not read stay 0.
    if (n == Next::Broken || t.broken || !skipOptional(data, pos, stbl.end(), "stsc"))
        return true;
    if ((n = MatchBoxType(data, pos, stbl.end(), "stsz", b)) == Next::Match) {
        ReadStsz(data, b, t);
        SkipToEnd(pos, b);
    }
    if (n != Next::Broken && MatchBoxType(data, pos, stbl.end(), "stco", b) == Next::Match)
        ReadStco(data, b, t);
    return true;
}

locale_t cLocale()
{
    // The C locale is made once and reused, so sscanf reads a '.' decimal point whatever locale
    // the process has set.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return loc;
}

// trunc(v) when it fits an int32.
std::optional<std::int32_t> truncToInt(double v)
{
    if (!std::isfinite(v))
        return std::nullopt;
    const double t = std::trunc(v);
    // The range is tested on the truncated value before the cast, since converting an out-of-range
    // double to an integer is undefined.
    if (t < -2147483648.0 || t > 2147483647.0)
        return std::nullopt;
    return std::int32_t(t);
}

}  // namespace

DataTrackWalk WalkDataTrack(BinaryFile& file, int modelCode)
{
    DataTrackWalk walk;
    const std::int64_t fileSize = file.size();
    if (fileSize < 8)
        return walk;
    // Positions are capped at the 32-bit range of box sizes, so a moov ending beyond it fails
    // readHead's bound.
    const std::uint64_t limit = std::min<std::uint64_t>(std::uint64_t(fileSize), 0xffffffffu);

    std::uint64_t pos = 0;
    uchar head[8];
    std::uint32_t size = 0;
    auto readHead = [&]() {
        if (pos + 8 > limit || file.readAt(std::int64_t(pos), head, 8) != 8)
            return false;
        size = readBeU32(head);
        return size >= 8 && pos + size <= limit;
    };
    // ftyp and mdat are each optional, in that order: when the head does not match, pos stays and
    // the same head is read again for the next name.
    for (const char* optional : {"ftyp", "mdat"}) {
        if (!readHead())
            return walk;
        if (std::memcmp(head + 4, optional, 4) == 0)
            pos += size;
    }
    // moov must come directly after them; anything else there ends the walk with no table.
    if (!readHead() || std::memcmp(head + 4, "moov", 4) != 0 || size > kMaxMoovBytes)
        return walk;

    std::vector<uchar> moov(size);
    if (file.readAt(std::int64_t(pos), moov.data(), size) != size)
        return walk;

    const std::uint32_t moovEnd = size;
    std::uint32_t at = 8;
    Box b;
    // A version 0 mvhd holds its timescale at 20, and a zero there ends the walk.
    if (MatchBoxType(moov, at, moovEnd, "mvhd", b) != Next::Match || b.size < 24 ||
        ReadU32BE(moov, b.start + 20) == 0)
        return walk;
    SkipToEnd(at, b);
    if (MatchBoxType(moov, at, moovEnd, "udta", b) != Next::Match)
        return walk;
    Box amba;
    // AMBA is looked for as udta's first child, within udta's bounds, while at stays at the moov
    // level.
    if (MatchBoxType(moov, b.start + 8, b.end(), "AMBA", amba) != Next::Match)
        return walk;
    SkipToEnd(at, b);

    Tables tables;
    tables.fileSize = std::uint64_t(fileSize);
    bool found = false;
    while (MatchBoxType(moov, at, moovEnd, "trak", b) == Next::Match) {
        // Later data tracks may still carry the video size but never replace the first one's tables.
        Tables ignored;
        ignored.fileSize = tables.fileSize;
        const bool isData = walkTrak(moov, b, modelCode, found ? ignored : tables, walk);
        if (isData && !found) {
            found = true;
            // A broken first data track leaves walk.table empty, which callers see the same as no
            // data track.
            if (tables.broken)
                tables.table.reset();
        }
        SkipToEnd(at, b);
    }
    if (found)
        walk.table = std::move(tables.table);
    return walk;
}

bool ParseTextSample(const char* text, SensorSample* sensor, GpsSampleExt* gps)
{
    int e = 0, x = 0, y = 0, z = 0, v = 0, fix = 0, speed = 0;
    double r1 = 0, r2 = 0, r3 = 0;
    // uselocale changes only the calling thread's locale, and the old one is restored right after
    // the scan.
    const locale_t old = uselocale(cLocale());
    const int got = std::sscanf(text + 2, "E:%1d X:%5d Y:%5d Z:%5d V:%3d GPS:%1d %lf %lf %lf %3d", &e, &x, &y,
                                &z, &v, &fix, &r1, &r2, &r3, &speed);
    uselocale(old);
    SensorSample& s = *sensor;
    GpsSampleExt& g = *gps;
    // sscanf's count covers the fields matched in order, so a field is set only when all before it
    // matched; -1 from a failed start sets nothing.
    if (got >= 1)
        s.event = e;
    if (got >= 2)
        s.x = x;
    if (got >= 3)
        s.y = y;
    if (got >= 4)
        s.z = z;
    if (got >= 6)
        g.fix = fix;
    if (got >= 7)
        g.extra = truncToInt(r1).value_or(0);
    if (got >= 8) {
        // Scaled by 10000 and truncated: 12.5 gives 125000, and a value outside int32 clears the
        // fix.
        if (const auto lat = truncToInt(r2 * 10000))
            g.latitude = *lat;
        else
            g.fix = 0;
    }
    if (got >= 9) {
        if (const auto lon = truncToInt(r3 * 10000))
            g.longitude = *lon;
        else
            g.fix = 0;
    }
    if (got >= 10)
        g.speed = std::uint32_t(speed);
    return true;
}

namespace {

bool parseBinary(const uchar* sample, int sensorAt, int gpsAt, SensorSample* sensor, GpsSampleExt* gps,
                 std::uint32_t size)
{
    // Either pointer may be null and is then skipped; each record is decoded only when size
    // reaches its threshold.
    if (sensor && size >= 25)
        *sensor = decodeSensorSample(sample + sensorAt);
    if (gps && size >= 49)
        *gps = decodeGpsSampleExt(sample + gpsAt);
    return true;
}

}  // namespace

bool ParseBinarySampleB(const uchar* sample, SensorSample* sensor, GpsSampleExt* gps, std::uint32_t size)
{
    return parseBinary(sample, 5, 25, sensor, gps, size);
}

bool ParseBinarySampleA(const uchar* sample, SensorSample* sensor, GpsSampleExt* gps, std::uint32_t size)
{
    return parseBinary(sample, 24, 44, sensor, gps, size);
}

bool readDataTrackSample(BinaryFile& file, const Mp4SampleRef& ref, std::uint32_t extra,
                         std::vector<uchar>& buffer)
{
    const std::int64_t fileSize = file.size();
    // Offset 0 means the sample was never located.
    if (ref.offset == 0 || std::int64_t(ref.offset) >= fileSize)
        return false;
    const std::int64_t wanted = std::int64_t(ref.size) + extra;
    // present clips the read to the file: 10 bytes left with 40 wanted reads 10, while room is
    // still max(10, 68) + 1 = 69.
    const std::int64_t present = std::min(wanted, fileSize - std::int64_t(ref.offset));
    // The parsers look at up to 68 bytes and at text up to its 0 byte; bytes past the end of the file
    // read as zeros, so nothing beyond it needs room.
    const size_t room = size_t(std::max<std::int64_t>(present, 68) + 1);
    if (buffer.size() < room)
        buffer.resize(room);
    // The reused buffer is zeroed over the whole room, so bytes from an earlier sample never show
    // past the end of this one.
    std::fill(buffer.begin(), buffer.begin() + std::ptrdiff_t(room), uchar(0));
    // Only a negative readAt result is reported as failure.
    return file.readAt(ref.offset, buffer.data(), present) >= 0;
}

int dataTrackTimeLapseStep(BinaryFile& file, const QString& path, const QString& baseName)
{
    const qsizetype p = path.indexOf(baseName);
    // The five characters before baseName must start with "lap", as in "lap01" followed by
    // baseName; p must exceed 4 for them to exist.
    if (p <= 4 || !path.mid(p - 5).startsWith(QLatin1String("lap")) || file.size() < 1)
        return -1;
    uchar last = 0;
    if (file.readAt(file.size() - 1, &last, 1) != 1)
        return -1;
    // The result lies in 0 to 2.
    return last % 3;
}
