#pragma once
// Little-endian values at any byte offset. The settings records are packed byte for byte, so their
// multi-byte fields are stored as plain bytes and reached by unaligned reads and writes: no aligned
// pointer or reference into a record is ever formed.

#include "platform/WinTypes.h"

#include <QtCore/QtEndian>

#include <cstdint>
#include <type_traits>

template <typename T>
T getLe(const BYTE* p)
{
    static_assert(std::is_trivially_copyable_v<T>);
    return qFromLittleEndian<T>(p);
}

template <typename T>
void setLe(BYTE* p, T value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    qToLittleEndian<T>(value, p);
}

// A record field of type T, stored little-endian in sizeof(T) bytes with byte alignment.
template <typename T>
struct Le {
    BYTE bytes[sizeof(T)];

    operator T() const { return getLe<T>(bytes); }
    Le& operator=(T value)
    {
        setLe<T>(bytes, value);
        return *this;
    }
};

// A record field holding N values of type T back to back.
template <typename T, int N>
struct LeArray {
    BYTE bytes[sizeof(T) * N];

    static constexpr int size() { return N; }
    T get(int i) const { return getLe<T>(bytes + sizeof(T) * i); }
    void set(int i, T value) { setLe<T>(bytes + sizeof(T) * i, value); }
};

using LeU16 = Le<std::uint16_t>;
using LeI16 = Le<std::int16_t>;
using LeU32 = Le<std::uint32_t>;
using LeI32 = Le<std::int32_t>;
using LeU64 = Le<std::uint64_t>;
using LeF32 = Le<float>;

static_assert(sizeof(LeU16) == 2 && alignof(LeU16) == 1);
static_assert(sizeof(LeU64) == 8 && alignof(LeU64) == 1);
static_assert(sizeof(LeArray<float, 12>) == 48 && alignof(LeArray<float, 12>) == 1);

// The raw bytes of a record, for copies to and from files.
template <typename Record>
BYTE* recordBytes(Record& record)
{
    static_assert(std::is_trivially_copyable_v<Record> && alignof(Record) == 1);
    return reinterpret_cast<BYTE*>(&record);
}

template <typename Record>
const BYTE* recordBytes(const Record& record)
{
    static_assert(std::is_trivially_copyable_v<Record> && alignof(Record) == 1);
    return reinterpret_cast<const BYTE*>(&record);
}
