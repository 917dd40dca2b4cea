#include "telemetry/Gps0Reader.h"

#include "platform/BinaryFile.h"

#include <QtCore/QFile>

#include <locale.h>
#include <sys/stat.h>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

namespace {

constexpr std::int64_t kChunkBytes = 1 << 20;

locale_t cLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return loc;
}

// The number that the field's characters begin with, as the C library reads it.
double leadingNumber(const char* field, int width)
{
    const std::string text(field, size_t(width));
    return strtod_l(text.c_str(), nullptr, cLocale());
}

// The scan for records in the unscrambled data: a byte that breaks "XKZD" is consumed.
class TagScanner {
public:
    // True when b completes a tag.
    bool feed(char b)
    {
        static const char tag[] = "XKZD";
        if (b == tag[m_state]) {
            if (++m_state == 4) {
                m_state = 0;
                return true;
            }
        } else {
            m_state = 0;
        }
        return false;
    }

private:
    int m_state = 0;
};

}  // namespace

Gps0Reader::Record Gps0Reader::decodeRecord(const char* r)
{
    Record out;
    const double lat = NmeaToDegrees(leadingNumber(r + 39, 8) / 10000);
    const double lon = NmeaToDegrees(leadingNumber(r + 48, 9) / 10000);
    const std::string speedText(r + 62, kGps0RecordBytes - 62);
    errno = 0;
    const long long speed = std::strtoll(speedText.c_str(), nullptr, 10);
    if (!std::isfinite(lat) || !std::isfinite(lon) || errno == ERANGE || speed < INT_MIN || speed > INT_MAX)
        return out;
    out.fix.latitude = lat;
    out.fix.longitude = lon;
    out.fix.speed = int(speed);
    out.fix.valid = r[37] == 3 ? TRUE : FALSE;
    out.usable = true;
    return out;
}

std::uint8_t Gps0Reader::scrambleKey(const char* data, std::int64_t size)
{
    static const char tag[] = "XKZD";
    const std::int64_t end = std::min<std::int64_t>(size, kGps0KeySearchBytes) - 3;
    for (std::int64_t p = 2; p < end; ++p) {
        const auto key = std::uint8_t(std::uint8_t(data[p]) ^ std::uint8_t(tag[0]));
        bool all = true;
        for (int k = 1; k < 4 && all; ++k)
            all = (std::uint8_t(data[p + k]) ^ key) == std::uint8_t(tag[k]);
        if (all)
            return key;
    }
    return kGps0XorKey;
}

const std::vector<Gps0Reader::Record>& Gps0Reader::records(const QString& path)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &st) != 0) {
        m_cached = false;
        m_records.clear();
        return m_records;
    }
    const std::int64_t mtimeNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    if (m_cached && path == m_path && st.st_size == m_size && mtimeNs == m_mtimeNs)
        return m_records;
    m_cached = false;
    m_records.clear();

    BinaryFile file;
    if (!file.open(path))
        return m_records;

    std::vector<char> chunk(static_cast<size_t>(kChunkBytes));
    // Unscrambled data not yet behind every record that may still need it.
    std::string window;
    std::int64_t windowBase = 0;       // data offset of window[0]
    std::int64_t dataPos = -1;         // data offset of the next byte; -1 before the tag
    std::deque<std::int64_t> pending;  // data offsets of records still being read
    TagScanner scanner;
    int tagMatched = 0;
    std::uint8_t key = kGps0XorKey;
    bool ok = true;

    for (std::int64_t pos = 0; pos < file.size(); pos += kChunkBytes) {
        const std::int64_t got = file.readAt(pos, chunk.data(), std::min(kChunkBytes, file.size() - pos));
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        std::int64_t k = 0;
        if (dataPos < 0) {
            for (; k < got && tagMatched < 4; ++k) {
                const char c = chunk[size_t(k)];
                tagMatched = c == "gps0"[tagMatched] ? tagMatched + 1 : (c == 'g' ? 1 : 0);
            }
            if (tagMatched < 4)
                continue;
            dataPos = 0;
            // The devices' key is not known for certain; the first record tag tells it.
            std::vector<char> head(static_cast<size_t>(kGps0KeySearchBytes));
            const std::int64_t probed = file.readAt(pos + k, head.data(), kGps0KeySearchBytes);
            key = scrambleKey(head.data(), std::max<std::int64_t>(probed, 0));
        }
        for (; k < got; ++k, ++dataPos) {
            char c = chunk[size_t(k)];
            if (dataPos >= 2)
                c = char(std::uint8_t(c) ^ key);
            window.push_back(c);
            // A tag ending here starts its record 5 bytes back; one before the data does not count.
            if (scanner.feed(c) && dataPos >= 5)
                pending.push_back(dataPos - 5);
            while (!pending.empty() && pending.front() + kGps0RecordBytes <= dataPos + 1) {
                m_records.push_back(decodeRecord(window.data() + (pending.front() - windowBase)));
                pending.pop_front();
            }
        }
        // Keep only what the records still being read need.
        const std::int64_t keepFrom = pending.empty() ? dataPos : pending.front();
        window.erase(0, size_t(keepFrom - windowBase));
        windowBase = keepFrom;
    }
    if (!ok) {
        m_records.clear();
        return m_records;
    }
    m_path = path;
    m_size = st.st_size;
    m_mtimeNs = mtimeNs;
    m_cached = true;
    return m_records;
}
