// Room for texts and marks on a piece: the region a text's glyphs may take,
// and whether a text or a mark keeps a given distance inside the strip near
// a rung, tested against that stretch of the strip alone so the cost does
// not grow with the piece.
#ifndef PELVANOR_PIECE_ROOM_H
#define PELVANOR_PIECE_ROOM_H

#include <Eigen/Core>
#include <vector>

#include "SheetGeometry.h"
#include "Sheets.h"

// A rectangle `length` x `height` (mm) from `origin`, its sides along the
// unit `along` and the unit `up` at a right angle to it.
struct OrientedBox {
  Eigen::Vector2d origin = Eigen::Vector2d::Zero(), along = Eigen::Vector2d(1, 0),
                  up = Eigen::Vector2d(0, -1);
  double length = 0, height = 0;
};

// Where the glyphs of `text` may lie, in the plain sans-serif face the
// writers use: its digits and letters are at most 0.64 size wide and 0.8
// size tall. The box is the same whichever way up UprightText turns the
// text, so a text placed before it is turned upright stays inside.
OrientedBox TextBox(const SheetText& text);

// The four corners of `box`, counter-clockwise in its own frame.
Eigen::Matrix<double, 4, 2> BoxCorners(const OrientedBox& box);

// A box with its corners (BoxCorners) and their least and greatest
// coordinates, found once for the many tests a box takes.
struct CorneredBox {
  OrientedBox box;
  Eigen::Matrix<double, 4, 2> corners;
  Eigen::Vector2d lo, hi;
};
CorneredBox WithCorners(const OrientedBox& box);

// Whether boxes `a` and `b` lie at least `spacing` apart.
bool BoxesApart(const OrientedBox& a, const OrientedBox& b, double spacing);
bool BoxesApart(const CorneredBox& a, const CorneredBox& b, double spacing);

// Whether the segment from `p` to `q` keeps at least `spacing` from `box`.
// Tested against the box grown by `spacing` with square corners, so a
// little on the safe side near them.
bool SegmentApart(const Eigen::Vector2d& p, const Eigen::Vector2d& q, const OrientedBox& box, double spacing);
bool SegmentApart(const Eigen::Vector2d& p, const Eigen::Vector2d& q, const CorneredBox& box, double spacing);

// The strip's own polygon from rung `a` to rung `b` of `rims`: a stretch of
// a piece whose outline, rungs a and b included, lies nowhere nearer a
// point inside it than the piece's own outline does. It refers to `rims`,
// which must outlive it.
struct StripStretch {
  const StripRims* rims = nullptr;
  int a = 0, b = 0;
};

// Whether `box` lies inside `stretch`, each point of it at least
// `clearance` from its outline (on the safe side near the box's corners, as
// SegmentApart).
bool BoxInside(const StripStretch& stretch, const CorneredBox& box, double clearance);

// Whether the polyline `line` lies inside `stretch`, each point of it at
// least `clearance` from its outline (on the safe side, as SegmentApart).
bool LineInside(const StripStretch& stretch, const Eigen::MatrixX2d& line, double clearance);

#endif
