// Whether a closed polygon is one a cutter can follow in one pass: no corner
// visited twice, no edge that turns straight back over the one before, and
// no two edges that cross or touch. Decided exactly on Clipper's grid (a
// millionth of a millimetre), in time n log n for n corners.
#ifndef PELVANOR_SIMPLE_POLYGON_H
#define PELVANOR_SIMPLE_POLYGON_H

#include <Eigen/Core>

enum class OutlineFault {
  kNone,
  kTooFewCorners,  // fewer than three
  kRepeatedCorner, // two corners at the same point (an edge of no length among them)
  kSpike,          // an edge runs back along the one before it
  kCrossing,       // two edges that are not neighbours cross or touch
};

// The first flaw found and where (mm): a corner of it, or for a crossing the
// corner nearest to where the two edges meet.
struct OutlineFlaw {
  OutlineFault fault = OutlineFault::kNone;
  Eigen::Vector2d at = Eigen::Vector2d::Zero();

  explicit operator bool() const { return fault != OutlineFault::kNone; }
};

// The flaw of the closed polygon `P` (mm, first corner not repeated), or
// none when it is simple.
OutlineFlaw FindOutlineFlaw(const Eigen::MatrixX2d& P);

#endif
