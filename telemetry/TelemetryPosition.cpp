// The play position of CTelemetryModel: the value-panel texts and the GPS answers.

#include "telemetry/TelemetryModel.h"

#include "common/ProgramState.h"
#include "platform/StringTable.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>

double NmeaToDegrees(double v)
{
    // For example, 3730.1234 gives d = 37.301234 and whole = 37, so 37 + 0.301234 × 100 / 60 ≈
    // 37.502057. trunc keeps the sign of negative values.
    const double d = v / 100;
    const double whole = std::trunc(d);
    return whole + (d - whole) * 100 / 60;
}

namespace {

// The value panel's row names in the UI language ("X-axis: " ...), each with its blank.
QString rowLabel(const char* key)
{
    // Looked up by key in the string table, so the panel follows the UI language.
    return loadString(QString::fromLatin1(key));
}

QString signedText(const char* key, long long v)
{
    // Only positive values get a '+'. Zero and negatives print as QString::number gives them.
    return rowLabel(key) + (v > 0 ? QStringLiteral("+") : QString()) + QString::number(v);
}

// "%.0f" of v, with '+' when positive is true; independent of the locale.
QString realText(const char* key, double v, bool positive)
{
    char buf[400];
    // Rounds to a whole number, so 0.0123 × 1000 = 12.3 gives 12.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 0);
    return rowLabel(key) + (positive ? QStringLiteral("+") : QString()) +
           QString::fromLatin1(buf, int(r.ptr - buf));
}

// The leading decimal integer of text, as atoi reads it.
int leadingInt(const QString& text)
{
    // atoi stops at the first non-digit and gives 0 when there is none, so a malformed stamp
    // yields zeros rather than an error.
    return std::atoi(text.toLatin1().constData());
}

// The local time that a name stamp "YYYYMMDD_HHMMSS" stands for; year 0 when baseName is no stamp.
struct StampTime {
    int year = 0;
    std::time_t time = 0;
};

StampTime stampTime(const QString& baseName)
{
    StampTime out;
    // Only 15 characters, or 16 ending in '_', count as a stamp. The digits are not checked, and
    // character 8 is skipped.
    if (!(baseName.size() == 15 || (baseName.size() == 16 && baseName.endsWith(u'_'))))
        return out;
    std::tm tm{};
    tm.tm_year = leadingInt(baseName.mid(0, 4)) - 1900;
    tm.tm_mon = leadingInt(baseName.mid(4, 2)) - 1;
    tm.tm_mday = leadingInt(baseName.mid(6, 2));
    tm.tm_hour = leadingInt(baseName.mid(9, 2));
    tm.tm_min = leadingInt(baseName.mid(11, 2));
    tm.tm_sec = leadingInt(baseName.mid(13, 2));
    // With -1, mktime decides whether daylight saving applies, and it also normalises out-of-range
    // fields.
    tm.tm_isdst = -1;
    out.year = tm.tm_year + 1900;
    out.time = std::mktime(&tm);
    return out;
}

// The record time as local time. Devices whose clock runs 9 hours ahead of the name stamp are shown
// 9 hours earlier; a time that would fall before 1970 shows nothing.
QString recordTimeText(std::uint32_t recordTime, const StampTime& stamp)
{
    long long t = recordTime;
    // The shift needs a stamp year of 2010 or later and more than 32000 seconds between stamp and
    // record. For example, a record time 50000 s after the stamp ends up 17600 s after it.
    if (stamp.year >= 2010 && std::llabs(static_cast<long long>(stamp.time) - t) > 32000)
        t -= 32400;
    if (t < 0)
        return QString();
    const std::time_t tt = std::time_t(t);
    std::tm tm{};
    if (!localtime_r(&tt, &tm))
        return QString();
    char buf[64];
    const size_t len = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return QString::fromLatin1(buf, int(len));
}

template <typename T>
void integerRows(QString* rows, const T& s, std::uint32_t time, const StampTime& stamp)
{
    rows[0] = recordTimeText(time, stamp);
    rows[1] = signedText("ValueAxisX", s.x);
    rows[2] = signedText("ValueAxisY", s.y);
    rows[3] = signedText("ValueAxisZ", s.z);
}

template <typename T>
void realRows(QString* rows, const T& s)
{
    rows[1] = realText("ValueAxisX", double(s.x) * 1000, s.x > 0);
    rows[2] = realText("ValueAxisY", double(s.y) * 1000, s.y > 0);
    rows[3] = realText("ValueAxisZ", double(s.z) * 1000, s.z > 0);
}

// The record of a series that a play position falls on, or -1.
int recordIndex(int positionMs, int totalMs, int count)
{
    // A position past the end is pulled back into the last record. For example, 2500 ms of 10000
    // ms over 40 records gives record 10. Callers make sure totalMs is above 0 first.
    const double p = positionMs > totalMs ? totalMs - 1 : positionMs;
    const double i = std::trunc(p / totalMs * count);
    return int(std::clamp(i, 0.0, double(count - 1)));
}

// Records the buffer really holds: count, less when the buffer is shorter.
template <typename T>
int heldRecords(const std::vector<T>& buffer, int count)
{
    // The last record of the buffer is the spare. For example, count 100 with a 51-record buffer
    // gives 50.
    return std::min<long long>(count, buffer.empty() ? 0 : (long long)buffer.size() - 1);
}

// Steps 5 and 6 of the GPS answer: speed and coordinate ranges.
GpsFix checkedFix(double latitude, double longitude, double speed, bool checkCoordinates)
{
    // Speed is truncated toward zero before the ±300 check. NaN fails that check because every
    // comparison with NaN is false.
    const double s = std::trunc(speed);
    if (!(s >= -300 && s <= 300))
        return GpsFix();
    if (checkCoordinates && !(longitude >= -180 && longitude <= 180 && latitude >= -90 && latitude <= 90))
        return GpsFix();
    if (!std::isfinite(latitude) || !std::isfinite(longitude))
        return GpsFix();
    return GpsFix{latitude, longitude, int(s), TRUE};
}

}  // namespace

void CTelemetryModel::SetPosition(int positionMs)
{
    // Fifteen empty texts, built once, blank the panel.
    static const QString empty[15];
    if (!m_enabled) {
        if (m_host)
            m_host->SetTexts(empty);
        return;
    }
    // A position out of range is ignored and the cursor stays put. Requiring m_totalMs to be
    // nonzero keeps the division below defined.
    if (positionMs < 0 || m_totalMs == 0 || positionMs > m_totalMs)
        return;
    m_positionMs = positionMs;
    const double width = m_clientRect.right - m_clientRect.left;
    // For example, 2500 of 10000 ms across 800 pixels gives cursor x 200.
    m_cursorX = int(std::trunc(double(positionMs) / m_totalMs * width));
    // In motion-edit mode the cursor moves, but the texts and the repaint do not follow.
    if (m_host && m_host->motionEditActive())
        return;
    if (g_SensorSampleCount < 1) {
        if (m_host)
            m_host->SetTexts(empty);
    } else if (!m_host || !m_host->mouseInsideGraph()) {
        UpdateDisplayStrings(1, 0, 0);
        showValueTexts();
    }
    Invalidate();
}

void CTelemetryModel::showValueTexts()
{
    if (!m_host)
        return;
    QString columns[15];
    // m_valueTexts holds five rows of three, and the host takes three columns of five. For
    // example, index 5 (row 1, column 2) goes to 2 × 5 + 1 = 11.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 5; ++r)
            columns[c * 5 + r] = m_valueTexts[r * 3 + c];
    m_host->SetTexts(columns);
}

void CTelemetryModel::UpdateDisplayStrings(int mode, int x, int y)
{
    Q_UNUSED(y);
    for (QString& t : m_valueTexts)
        t.clear();
    const TelemetryLayout layout = seriesLayout();
    int n = g_SensorSampleCount;
    switch (layout) {
        case TelemetryLayout::Mp4Udta:
            // n is capped by what this layout's buffer holds, so a count from another load cannot
            // index past it.
            n = heldRecords(m_floatSamples, n);
            break;
        case TelemetryLayout::Mp4Finf:
            n = heldRecords(m_finfSamples, n);
            break;
        case TelemetryLayout::AviNorm:
            n = heldRecords(m_normSamples, n);
            break;
        default:
            n = heldRecords(m_sensorSamples, n);
            break;
    }
    if (n < 1)
        return;
    // m_cursorX keeps the raise to 1, while x changes only locally.
    if (m_cursorX < 1)
        m_cursorX = 1;
    if (x < 1)
        x = 1;
    const int width = m_clientRect.right - m_clientRect.left;
    if (width <= 0)
        return;
    const int p = mode == 0 ? x : m_cursorX;
    // For example, 300 records over 600 pixels at x = 200 give record 100.
    const double at = std::floor(double(n) / width * p);
    const int i = int(std::clamp(at, 0.0, double(n - 1)));

    const StampTime stamp = stampTime(m_baseName);
    // Three neighbouring records fill the columns, with the chosen record in the middle, or the
    // first or last three at an edge. Indexes outside a short series leave their columns empty.
    const int first = i == 0 ? 0 : (i == n - 1 ? n - 3 : i - 1);
    for (int c = 0; c < 3; ++c) {
        const int k = first + c;
        if (k < 0 || k >= n)
            continue;
        QString rows[5];
        switch (layout) {
            case TelemetryLayout::Mp4Udta:
                // The MP4 records give no time or norm, so rows 0 and 4 stay empty.
                realRows(rows, m_floatSamples[size_t(k)]);
                break;
            case TelemetryLayout::Mp4Finf:
                realRows(rows, m_finfSamples[size_t(k)]);
                break;
            case TelemetryLayout::AviNorm: {
                const SensorSampleNorm& s = m_normSamples[size_t(k)];
                integerRows(rows, s, s.time, stamp);
                rows[4] = rowLabel("ValueVectorNorm") + QString::number(s.norm);
                break;
            }
            default: {
                const SensorSample& s = m_sensorSamples[size_t(k)];
                integerRows(rows, s, s.time, stamp);
                break;
            }
        }
        for (int r = 0; r < 5; ++r)
            m_valueTexts[r * 3 + c] = rows[r];
    }
}

GpsFix CTelemetryModel::GetGpsAt(int positionMs) const
{
    const TelemetryLayout layout = seriesLayout();
    // The data-track layout keeps its GPS in the extended records, like the extended AVI layout.
    // Their fields are copied into a plain GpsSample.
    const bool ext = layout == TelemetryLayout::AviExt || layout == TelemetryLayout::DataTrack;
    const int count = ext ? heldRecords(m_gpsSamplesExt, m_gpsCount) : heldRecords(m_gpsSamples, m_gpsCount);
    // The MP4 layouts have their own getters, so this one refuses them.
    if (!m_enabled || !m_loaded || m_totalMs <= 0 || count < 1 || layout == TelemetryLayout::Mp4Udta ||
        layout == TelemetryLayout::Mp4Finf)
        return GpsFix();
    const int i = recordIndex(positionMs, m_totalMs, count);
    const GpsSample g =
        ext ? GpsSample{m_gpsSamplesExt[size_t(i)].reserved, m_gpsSamplesExt[size_t(i)].fix,
                        m_gpsSamplesExt[size_t(i)].latitude, m_gpsSamplesExt[size_t(i)].longitude,
                        m_gpsSamplesExt[size_t(i)].speed}
            : m_gpsSamples[size_t(i)];
    if (g.fix == 0)
        return GpsFix();
    const double speed =
        layout == TelemetryLayout::DataTrack ? double(std::int32_t(g.speed)) : double(g.speed) * 1.852;
    return checkedFix(NmeaToDegrees(g.latitude / 10000.0), NmeaToDegrees(g.longitude / 10000.0), speed, true);
}

GpsFix CTelemetryModel::GetGpsAtFinf(int positionMs) const
{
    const int count = heldRecords(m_finfGpsSamples, m_gpsCount);
    if (!m_enabled || !m_loaded || m_totalMs <= 0 || count < 1 || seriesLayout() != TelemetryLayout::Mp4Finf)
        return GpsFix();
    const FinfGpsSample& g = m_finfGpsSamples[size_t(recordIndex(positionMs, m_totalMs, count))];
    // Only status 'A' counts as a fix.
    if (g.status != 'A')
        return GpsFix();
    return checkedFix(g.latitude / 100, g.longitude / 100, g.speed, true);
}

GpsFix CTelemetryModel::GetGpsAtMp4Udta(int positionMs) const
{
    const int count = heldRecords(m_gpsSamples, m_gpsCount);
    if (!g_GpsPresent || !m_enabled || !m_loaded || m_totalMs <= 0 || count < 1 ||
        seriesLayout() != TelemetryLayout::Mp4Udta)
        return GpsFix();
    const GpsSample& g = m_gpsSamples[size_t(recordIndex(positionMs, m_totalMs, count))];
    if (g.fix == 0)
        return GpsFix();
    // The udta answer skips the coordinate range check.
    return checkedFix(NmeaToDegrees(g.latitude / 10000.0), NmeaToDegrees(g.longitude / 10000.0),
                      double(g.speed) * 1.852, false);
}

GpsFix CTelemetryModel::GetGpsFromGps0(int positionMs)
{
    if (m_totalMs <= 0)
        return GpsFix();
    // Records come from m_gps0 for the current source path, and then the same index rule as the
    // other getters applies.
    const std::vector<Gps0Reader::Record>& records = m_gps0.records(m_gpsSourcePath);
    if (records.empty())
        return GpsFix();
    const Gps0Reader::Record& r =
        records[size_t(recordIndex(positionMs, m_totalMs, int(std::min<size_t>(records.size(), INT_MAX))))];
    return r.usable ? r.fix : GpsFix();
}
