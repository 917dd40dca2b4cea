#pragma once
// Series as comparable vectors: the records a loader filled (its buffers hold a spare record behind
// the last) against the series a fixture built.

#include <QtCore/QList>

#include <vector>

namespace kcvtest {

// The first count records of a buffer.
template <typename T>
std::vector<T> firstOf(const std::vector<T>& buffer, int count)
{
    return std::vector<T>(buffer.begin(), buffer.begin() + count);
}

template <typename T>
std::vector<T> asVector(const QList<T>& list)
{
    return std::vector<T>(list.begin(), list.end());
}

}  // namespace kcvtest
