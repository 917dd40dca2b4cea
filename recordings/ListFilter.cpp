/*
 * Maps each list filter to the header text that names it and steps a header on to the next filter;
 * nextListFilter finds the current filter by comparing the header with every filter's text, so the
 * header is the only record of the filter.
 */
#include "recordings/ListFilter.h"

#include "platform/StringTable.h"

#include <iterator>

namespace {

// The order of clicks; the modulo in nextListFilter makes the entry after Parking wrap back to
// Total.
constexpr ListFilter kCycle[] = {LIST_FILTER_TOTAL, LIST_FILTER_NORMAL, LIST_FILTER_MANUAL, LIST_FILTER_EVENT,
                                 LIST_FILTER_PARKING};

}  // namespace

QString listFilterHeader(ListFilter filter)
{
    switch (filter) {
        case LIST_FILTER_TOTAL:
            return loadString(413);
        case LIST_FILTER_NORMAL:
            return loadString(410);
        case LIST_FILTER_MANUAL:
            return loadString(414);
        case LIST_FILTER_EVENT:
            return loadString(406);
        case LIST_FILTER_PARKING:
            return loadString(411);
    }
    return {};
}

std::optional<ListFilter> nextListFilter(const QString& header)
{
    constexpr int count = int(std::size(kCycle));
    for (int i = 0; i < count; ++i) {
        if (header == listFilterHeader(kCycle[i]))
            return kCycle[(i + 1) % count];
    }
    return std::nullopt;
}
