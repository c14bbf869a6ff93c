// What the strip is made from: the cone, how finely its cut is sampled and
// how the cone is cut open. A plain value that the builder only reads.
#ifndef PELVANOR_STRIP_SHAPE_H
#define PELVANOR_STRIP_SHAPE_H

#include <cstring>

// A spiral strip wound round the cone, or the cone as one closed ring of
// triangles without a cut.
enum class StripMode { kSpiral, kRing };

struct StripShape {
  double r1 = 3.0;                       // cm, radius of the bottom end
  double r2 = 1.5;                       // cm, radius of the top end
  double h = 5.0;                        // cm, height
  double cir_res = 100.0;                // samples per turn, a whole number; built as an int
  double cut_angle = 0.7853981633974483; // radians, the climb of the cut
  bool equidistant = false;              // every turn rises by the same height
  StripMode mode = StripMode::kSpiral;
  double gap = -1; // cm between adjacent turns; negative: a hundredth of the height
};

// Whether two doubles are the very same value, bit for bit: a NaN is the
// same as itself, and -0 is not 0, since it prints otherwise.
inline bool SameValue(double a, double b)
{
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Whether `a` and `b` build the same strip.
inline bool SameShape(const StripShape& a, const StripShape& b)
{
  return SameValue(a.r1, b.r1) && SameValue(a.r2, b.r2) && SameValue(a.h, b.h) &&
         SameValue(a.cir_res, b.cir_res) && SameValue(a.cut_angle, b.cut_angle) &&
         a.equidistant == b.equidistant && a.mode == b.mode && SameValue(a.gap, b.gap);
}

#endif
