#pragma once
// The filter of a recording list. It has no variable of its own: the header text of the list's first
// column names it, in the UI language.

#include <QtCore/QString>

#include <optional>

enum ListFilter : int {
    LIST_FILTER_TOTAL = 2,
    LIST_FILTER_NORMAL = 3,
    LIST_FILTER_MANUAL = 4,
    LIST_FILTER_EVENT = 5,
    LIST_FILTER_PARKING = 6,
};

// The header text that names a filter.
QString listFilterHeader(ListFilter filter);

// The filter a click on the header steps to: Total, Normal, Manual, Event, Parking and back to Total.
// Nothing for a header that names no filter (the header then keeps its text and the list stays).
std::optional<ListFilter> nextListFilter(const QString& header);
