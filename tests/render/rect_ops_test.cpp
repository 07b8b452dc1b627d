#include "render/rect_ops.h"

#include <gtest/gtest.h>

namespace {

long long Area(const TRect& r) { return rects::IsEmpty(r) ? 0 : 1LL * r.Width() * r.Height(); }

// What is left of r without c: inside r, outside c, no two pieces overlapping, and all of r that
// c does not cover.
TEST(RectOps, SubtractLeavesExactlyWhatTheOtherDoesNotCover) {
  const TRect r = Rect(10, 10, 50, 40);
  const TRect cuts[] = {
      Rect(20, 20, 30, 30),  // a hole: four pieces
      Rect(0, 0, 100, 100),  // all of it: nothing
      Rect(60, 0, 80, 10),   // apart: r itself
      Rect(0, 0, 30, 25),    // a corner
      Rect(20, 0, 30, 100),  // a band across
      Rect(50, 10, 60, 40),  // touching at the edge only
      Rect(25, 25, 25, 35),  // empty
  };
  for (const TRect& c : cuts) {
    const std::vector<TRect> pieces = rects::Subtract(r, c);
    long long area = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_FALSE(rects::IsEmpty(pieces[i]));
      EXPECT_EQ(rects::Intersect(pieces[i], r), pieces[i]);
      EXPECT_TRUE(rects::IsEmpty(rects::Intersect(pieces[i], c)));
      for (std::size_t j = i + 1; j < pieces.size(); ++j)
        EXPECT_TRUE(rects::IsEmpty(rects::Intersect(pieces[i], pieces[j])));
      area += Area(pieces[i]);
    }
    EXPECT_EQ(area, Area(r) - Area(rects::Intersect(r, c)))
        << c.Left << "," << c.Top << "," << c.Right << "," << c.Bottom;
  }
  EXPECT_TRUE(rects::Subtract(Rect(5, 5, 5, 9), Rect(0, 0, 1, 1)).empty());
}

TEST(RectOps, UnionIgnoresAnEmptySideAndOffsetMovesBothCorners) {
  EXPECT_EQ(rects::Union(Rect(0, 0, 0, 0), Rect(1, 2, 3, 4)), Rect(1, 2, 3, 4));
  EXPECT_EQ(rects::Union(Rect(1, 2, 3, 4), Rect(5, 5, 5, 9)), Rect(1, 2, 3, 4));
  EXPECT_EQ(rects::Union(Rect(0, 0, 2, 2), Rect(5, 1, 6, 9)), Rect(0, 0, 6, 9));
  EXPECT_EQ(rects::Offset(Rect(1, 2, 3, 4), {-10, 5}), Rect(-9, 7, -7, 9));
}

}  // namespace
