#include "recordings/RecordingScanner.h"

#include "common/ModelTable.h"
#include "common/ProgramState.h"
#include "common/StringCompare.h"
#include "platform/CardPaths.h"

#include <QtCore/QFileInfo>

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace {

bool isCardRootModel(int modelCode)
{
    return ModelUsesVideoFolder(modelCode);
}

// Whether a file or folder exists under the name in any case, from the kept listings.
bool listedExists(const QString& path)
{
    return !resolveListedPath(path).isEmpty();
}

// The text of a small number cell: a large table holds millions of them, each a text over static
// characters, which a copy shares without a count to keep up (as a literal's text does).
QString numberText(int value)
{
    static constexpr std::array<std::array<char16_t, 2>, 32> kSmall = [] {
        std::array<std::array<char16_t, 2>, 32> texts{};
        for (int i = 0; i < int(texts.size()); ++i)
            texts[std::size_t(i)] =
                i < 10 ? std::array<char16_t, 2>{char16_t(u'0' + i), 0}
                       : std::array<char16_t, 2>{char16_t(u'0' + i / 10), char16_t(u'0' + i % 10)};
        return texts;
    }();
    if (value < 0 || value >= int(kSmall.size()))
        return QString::number(value);
    return QString::fromRawData(reinterpret_cast<const QChar*>(kSmall[std::size_t(value)].data()),
                                value < 10 ? 1 : 2);
}

}  // namespace

// Rows of one stamp compared pairwise: each in turn is the current row and meets every other one in
// table order; a removed row's place is taken by the one behind it, and the current row stays current.
void RecordingScanner::dedupeGroup(std::vector<int>& members)
{
    for (int c = 0; c < int(members.size()); ++c) {
        pumpIfDue();
        for (int j = 0; j < int(members.size()); ++j) {
            if (j == c)
                continue;
            pumpIfDue();
            ScanRow& current = rows_[members[c]];
            const ScanRow& other = rows_[members[j]];
            const int a = current.channels;
            const int b = other.channels;
            bool remove = false;
            if (a == b) {
                remove = true;
            } else if (a == RCH_FRONT_ONLY && b == RCH_REAR_ONLY) {
                current.channels = RCH_BOTH;
                current.rear = other.rear;
                remove = true;
            } else if (a == RCH_BOTH) {
                remove = true;
            } else if (b == RCH_BOTH) {
                current = other;
                remove = true;
            }
            if (!remove)
                continue;
            removed_[members[j]] = true;
            members.erase(members.begin() + j);
            if (j < c)
                --c;
            --j;
        }
    }
}

void RecordingScanner::removeDuplicates()
{
    // Only rows of equal stamps meet, so each group of them is settled on its own.
    removed_.assign(rows_.size(), false);
    std::vector<int> members;
    for (const StampRowsIndex::Rows& same : rowsOfStamp_.groups()) {
        if (same.first == same.last)
            continue;
        members.clear();
        for (int r = same.first; r >= 0; r = nextOfStamp_[r])
            members.push_back(r);
        dedupeGroup(members);
    }
    // The kept rows move up in place, in their order.
    std::size_t kept = 0;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        if (removed_[r])
            continue;
        if (kept != r)
            rows_[kept] = std::move(rows_[r]);
        ++kept;
    }
    rows_.resize(kept);
}

void RecordingScanner::addRecordStops(RecordingScanResult& result)
{
    RecordStops& stops = result.stops;
    const bool cardRootModel = isCardRootModel(input_.modelCode);
    const QString base = cardRootModel ? input_.cardRoot : folder_;
    // Another model's card root is not known here, so no "Info" folder is looked for on those.
    if (cardRootModel && !input_.cardRoot.isEmpty() &&
        QFileInfo(resolveListedPath(joinCardPath(input_.cardRoot, QStringLiteral("Info/")))).isDir() &&
        input_.firmwareNumber == -1) {
        result.firmwareNumber = 200;
        result.infoFolderFound = true;
    }
    // Without a base (no source open) nothing is looked for, least of all in the current folder.
    if (base.isEmpty()) {
        g_RecordStopPath.clear();
        g_RecordStopFound = FALSE;
        return;
    }
    const QString inSetup = joinCardPath(base, QStringLiteral("Setup/record_stop.info"));
    const QString inInfo = joinCardPath(base, QStringLiteral("Info/record_stop.info"));
    g_RecordStopPath = inSetup;
    const bool setupHas = listedExists(inSetup);
    if (!setupHas && !listedExists(inInfo)) {
        g_RecordStopFound = FALSE;
        return;
    }
    if (!setupHas)
        g_RecordStopPath = inInfo;
    g_RecordStopFound = TRUE;
    stops = readRecordStops(resolveListedPath(g_RecordStopPath), g_CountryCode);
    for (qsizetype i = 0; i < stops.starts.size(); ++i) {
        ScanRow row;
        row.channels = RCH_FRONT_ONLY;
        row.type = REC_TYPE_DRIVE_FRONT;
        row.event = 0;
        row.category = REC_CAT_NORMAL;
        row.stamp = stops.starts[i];
        row.front = stops.ends[i];
        row.rear = QStringLiteral("-");
        row.ext = REC_EXT_KSV;
        rows_.push_back(std::move(row));
    }
}

RecordingTable RecordingScanner::takeOrderedTable()
{
    // Each stamp's first sixteen characters, folded, as two numbers that order as the characters do:
    // most comparisons end there. Stamps equal in them, or with other than ASCII in them, are compared
    // whole, so the order stays that of comparing the stamps ignoring case.
    struct Key {
        quint64 high = 0;
        quint64 low = 0;
        bool whole = false;
        int row = 0;
    };
    std::vector<Key, LargeAllocator<Key>> keys(rows_.size());
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        Key& key = keys[r];
        key.row = int(r);
        const QString& stamp = rows_[r].stamp;
        const char16_t* p = reinterpret_cast<const char16_t*>(stamp.utf16());
        for (qsizetype i = 0; i < 16; ++i) {
            char16_t c = i < stamp.size() ? p[i] : 0;
            if (c >= 0x80)
                key.whole = true;
            if (c >= 'A' && c <= 'Z')
                c = char16_t(c + ('a' - 'A'));
            quint64& half = i < 8 ? key.high : key.low;
            half = half << 8 | quint64(c & 0xFF);
        }
    }
    // Equal stamps keep their rows' order: the row decides last, which orders as a stable sort would
    // without its buffer.
    std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        if (!a.whole && !b.whole && (a.high != b.high || a.low != b.low))
            return a.high != b.high ? a.high < b.high : a.low < b.low;
        const int c = CompareNoCase(rows_[std::size_t(a.row)].stamp, rows_[std::size_t(b.row)].stamp);
        return c != 0 ? c < 0 : a.row < b.row;
    });
    RecordingTable table;
    table.reserve(int(rows_.size()));
    for (const Key& key : keys) {
        ScanRow& row = rows_[std::size_t(key.row)];
        table.appendRow({numberText(row.channels), numberText(row.type), numberText(row.event),
                         numberText(row.category), std::move(row.stamp), std::move(row.front),
                         std::move(row.rear), numberText(row.ext)});
    }
    rows_.clear();
    return table;
}
