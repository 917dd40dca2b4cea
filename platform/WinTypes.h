/*
 * Windows-style integer names, dialog result codes and COLORREF packing, together with the POINT,
 * SIZE and RECT value types and their conversions to and from Qt's point and rectangle.
 */
#pragma once
// Value types and integer names that the device formats and the window code are written in.
// RECT follows the classic rule: right and bottom are exclusive.

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <cstdint>

using BOOL = int;
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using HRESULT = std::int32_t;
using COLORREF = std::uint32_t;  // 0x00BBGGRR

inline constexpr UINT WM_USER = 0x0400;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

constexpr COLORREF RGB(int r, int g, int b)
{
    // Red goes in the low byte: RGB(1, 2, 3) is 0x030201. Each part is cut to its low byte, so
    // RGB(256, 0, 0) is 0.
    return COLORREF(BYTE(r)) | (COLORREF(BYTE(g)) << 8) | (COLORREF(BYTE(b)) << 16);
}
constexpr BYTE GetRValue(COLORREF c)
{
    return BYTE(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c)
{
    return BYTE((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c)
{
    return BYTE((c >> 16) & 0xFF);
}

struct POINT {
    LONG x = 0;
    LONG y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};
inline QPoint toQPoint(const POINT& p)
{
    return QPoint(p.x, p.y);
}
inline POINT fromQPoint(const QPoint& p)
{
    return POINT{p.x(), p.y()};
}

struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
    friend bool operator==(const SIZE&, const SIZE&) = default;
};

struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;

    LONG Width() const { return right - left; }
    LONG Height() const { return bottom - top; }
    // An inverted rectangle, with right below left, also counts as empty.
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    // {0,0,10,10} contains (9,9) but not (10,5).
    bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void OffsetRect(LONG dx, LONG dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    // Each side moves by dx or dy, so the width shrinks by 2*dx.
    void DeflateRect(LONG dx, LONG dy)
    {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
    }
    void InflateRect(LONG dx, LONG dy) { DeflateRect(-dx, -dy); }
    friend bool operator==(const RECT&, const RECT&) = default;
};
// QRect's right() is inclusive; these two are the only crossings between the conventions.
inline QRect toQRect(const RECT& r)
{
    // RECT{0,0,10,10} becomes QRect(0,0,10,10), whose right() is 9.
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
inline RECT fromQRect(const QRect& r)
{
    return RECT{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}
