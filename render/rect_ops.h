#pragma once
// Rectangle arithmetic of the pictures and their device: what two rectangles share, what covers
// both, what is left of one without the other, a moved one.

#include <algorithm>
#include <vector>

#include "platform/system/win_types.h"

namespace rects {

inline TRect Intersect(const TRect& a, const TRect& b) {
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

inline bool IsEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

inline TRect Union(const TRect& a, const TRect& b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

inline TRect Offset(const TRect& r, TPoint by) {
  return {AddInt(r.Left, by.X), AddInt(r.Top, by.Y), AddInt(r.Right, by.X), AddInt(r.Bottom, by.Y)};
}

// r less c, as up to four rectangles.
inline std::vector<TRect> Subtract(const TRect& r, const TRect& c) {
  if (IsEmpty(r)) return {};
  if (IsEmpty(Intersect(r, c))) return {r};
  std::vector<TRect> pieces;
  const int top = std::max(r.Top, c.Top), bottom = std::min(r.Bottom, c.Bottom);
  if (c.Top > r.Top) pieces.push_back(Rect(r.Left, r.Top, r.Right, c.Top));
  if (c.Bottom < r.Bottom) pieces.push_back(Rect(r.Left, c.Bottom, r.Right, r.Bottom));
  if (c.Left > r.Left) pieces.push_back(Rect(r.Left, top, c.Left, bottom));
  if (c.Right < r.Right) pieces.push_back(Rect(c.Right, top, r.Right, bottom));
  return pieces;
}

}  // namespace rects
