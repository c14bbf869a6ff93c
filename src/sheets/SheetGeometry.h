// Plane geometry the sheet layout is made of: the strip's rims read from its
// outline, polygon areas, segments, and rigid motions of a piece onto its
// page.
#ifndef PELVANOR_SHEET_GEOMETRY_H
#define PELVANOR_SHEET_GEOMETRY_H

#include <Eigen/Core>
#include <vector>

#include "Sheets.h"

class Workers;

// The strip's two rims in millimetres, in the page's orientation (the plane's
// v axis turned down, so that printed pieces show the side the old one-page
// cutout showed). Point j of `lower` and of `upper` are the ends of rung j;
// `lower_rows` and `upper_rows` name their rows of `V` (-1 for a point
// between rows). The rims the pages cut (ReadPageRims) also know each
// point's height on the cone, the builder's rung each rung stands for, and
// whether the strip's two ends are one seam to be glued to each other.
struct StripRims {
  Eigen::MatrixX2d lower, upper;
  std::vector<int> lower_rows, upper_rows;
  Eigen::VectorXd lower_height, upper_height; // cm above the bottom end
  // The builder's rung (as its outline counts them) that each rung is, or
  // for a point between rungs (a trimmed end) the one beyond it.
  std::vector<int> rungs;
  bool seam = false;
};

// Reads the rims of `outline` (rim edges in the builder's order) from `Vuv`
// (cm) into `rims`, replaced whole; no rungs when `outline` is empty. On
// `workers`' threads when given.
void ReadStripRims(const Eigen::MatrixXd& Vuv, const std::vector<int>& outline, StripRims& rims,
                   Workers* workers = nullptr);

// The segment from `p` to `q` as a polyline of two points.
Eigen::MatrixX2d Segment(const Eigen::Vector2d& p, const Eigen::Vector2d& q);

// The part of segment `p`-`q` inside the box from `low` to `high`, into
// `p` and `q`. Returns whether any of it is inside.
bool ClipSegmentToBox(const Eigen::Vector2d& low, const Eigen::Vector2d& high, Eigen::Vector2d& p,
                      Eigen::Vector2d& q);

// Signed area of the closed polygon `P` (first point not repeated).
double PolygonArea(const Eigen::MatrixX2d& P);

// The strip's own polygon: lower rim from rung `a` to rung `b`, then upper rim
// back from `b` to `a`, into `P`.
void StripPolygon(const StripRims& rims, int a, int b, Eigen::MatrixX2d& P);

// Signed area of the whole strip's polygon (StripPolygon from its first rung
// to its last), without making it.
double StripArea(const StripRims& rims);

// `first` then `second`, as one motion.
Rigid ComposeRigid(const Rigid& first, const Rigid& second);

// The turn by `angle` (radians), as a matrix that turns column vectors.
Eigen::Matrix2d Turn(double angle);

// The direction the points `P` spread along most, the main axis of their
// spread, as its angle from x (radians, within a quarter turn either way).
double MainAxisAngle(const Eigen::MatrixX2d& P);

// The points `P` moved by `motion`, into `out`.
void MoveRigid(const Eigen::MatrixX2d& P, const Rigid& motion, Eigen::MatrixX2d& out);

// `piece` moved by `motion`, texts, tints and where its picture prints with
// it, in place.
void MovePiece(const Rigid& motion, SheetPiece& piece);

// How a piece lies best in a box: turned by `turn`, its bounding
// rectangle runs from `low` and is `size` large.
struct BoxFit {
  Rigid turn;
  Eigen::Vector2d low = Eigen::Vector2d::Zero(), size = Eigen::Vector2d::Zero();
};

// Whether a rectangle `size` fits `box_width` x `box_height`, turned or not.
// Inline: the cutter asks it for every sampled turn of every piece.
inline bool RectangleFits(const Eigen::Vector2d& size, double box_width, double box_height)
{
  return (size.x() <= box_width && size.y() <= box_height) ||
         (size.y() <= box_width && size.x() <= box_height);
}

#endif
