#pragma once

// A cell of the battle grid (XPoint<int>) or a point in cell coordinates
// (XPoint<float>, one unit per cell). Cells order by x, then y: the key order of
// the path cache.
template <typename T>
struct XPoint {
    T x = 0;
    T y = 0;

    friend bool operator==(const XPoint& a, const XPoint& b) { return a.x == b.x && a.y == b.y; }
    friend bool operator!=(const XPoint& a, const XPoint& b) { return !(a == b); }
    friend bool operator<(const XPoint& a, const XPoint& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }
};
