#pragma once
// Whether two line segments meet, for any point type with x and y: the
// coin sweep and the hazard outlines each keep their own point.
#include <algorithm>

namespace tovel::segments {

template <typename P>
double cross(const P& o, const P& a, const P& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// `p` lies in the box spanned by a and b.
template <typename P>
bool within(const P& p, const P& a, const P& b) {
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

// Segments a-b and c-d cross or touch, collinear overlaps included.
template <typename P>
bool meet(const P& a, const P& b, const P& c, const P& d) {
  const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  return (d1 == 0 && within(a, c, d)) || (d2 == 0 && within(b, c, d)) || (d3 == 0 && within(c, a, b)) ||
         (d4 == 0 && within(d, a, b));
}

}  // namespace tovel::segments
