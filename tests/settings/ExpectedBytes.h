#pragma once
// Expected record bytes written out by hand: a size and runs of bytes at offsets, zero elsewhere.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

struct ByteRun {
    int offset;
    std::initializer_list<int> bytes;
};

inline QByteArray expectedBytes(int size, std::initializer_list<ByteRun> runs)
{
    QByteArray out(size, '\0');
    for (const ByteRun& run : runs) {
        int at = run.offset;
        for (int b : run.bytes)
            out[at++] = char(b);
    }
    return out;
}

// A text at an offset with its NUL (the field's remaining bytes stay zero).
inline void putText(QByteArray& bytes, int offset, const char* text)
{
    std::memcpy(bytes.data() + offset, text, std::strlen(text));
}

inline QByteArray rawBytes(const void* data, int size)
{
    return QByteArray(static_cast<const char*>(data), size);
}

// Lists every differing offset, so that a wrong field is named by its place.
inline testing::AssertionResult sameBytes(const QByteArray& actual, const QByteArray& expected)
{
    if (actual == expected)
        return testing::AssertionSuccess();
    std::string diff = "sizes " + std::to_string(actual.size()) + " / " + std::to_string(expected.size());
    for (int i = 0; i < qMin(actual.size(), expected.size()); ++i) {
        if (actual[i] != expected[i])
            diff += "; byte " + std::to_string(i) + " is " + std::to_string((unsigned char)(actual[i])) +
                    ", expected " + std::to_string((unsigned char)(expected[i]));
    }
    return testing::AssertionFailure() << diff;
}
