// Polygons cut, tested and grown through Clipper, which works on an integer
// grid: pieces clipped to the tiles of a page, points tested against
// outlines, and outlines grown by the nester's spacing. Paths in and paths
// out, in mm.
#ifndef PELVANOR_POLYGON_CLIPPING_H
#define PELVANOR_POLYGON_CLIPPING_H

#include <Eigen/Core>
#include <clipper.hpp>
#include <vector>

// Grid units per mm. A millionth of a millimetre is far below what any
// printer or cutter shows, so rounding to it changes no decision a user
// could see; and the largest pages and pieces, some metres, stay well
// inside the range where Clipper's arithmetic is exact.
constexpr double kClipperScale = 1e6;

// The closed polygon `P` (mm) without a corner nearer the last one kept
// than two units of the grid, which would meet there, nor a last corner
// that near the first, in place: no outline keeps both.
void WithoutGridRepeats(Eigen::MatrixX2d& P);

// The closed polygon `P` (mm) on Clipper's grid, made once for many tests.
ClipperLib::Path ToClipperPath(const Eigen::MatrixX2d& P);

// The same into `path`, replaced whole in the storage it has.
void ToClipperPath(const Eigen::MatrixX2d& P, ClipperLib::Path& path);

// Whether `p` (mm) lies in the closed polygon `path` or on its outline.
bool InsidePolygon(const ClipperLib::Path& path, const Eigen::Vector2d& p);

// Whether `p` lies in the closed polygon `P` (mm) or on its outline.
bool InsidePolygon(const Eigen::MatrixX2d& P, const Eigen::Vector2d& p);

// The parts of the closed polygon `P` within [x0, x1] x [y0, y1] (mm), one
// closed polygon per region, into `regions`: a concave piece that leaves
// the box and comes back gives as many outlines as it has regions there.
// Each region keeps `P`'s orientation and starts where `P`, walked from its
// first point, first reaches it; its corners are corners of `P`, corners of
// the box, or where an edge of `P` crosses a side of the box, each as exact
// as `P` and the box give them: Clipper decides only which bound which
// region.
void ClipPolygon(const Eigen::MatrixX2d& P, double x0, double y0, double x1, double y1,
                 std::vector<Eigen::MatrixX2d>& regions);

// How far past its distance a grown outline may reach, mm: its round
// corners are chords of their circles, pushed out so that they never fall
// short of it.
constexpr double kGrowthOvershoot = 0.01;

// The closed polygon `P` (mm) grown by `distance` mm on every side, round
// at its corners, into `grown`: one or more closed polygons that together
// hold every point within `distance` of `P`, and none farther than
// `distance` + kGrowthOvershoot.
void GrowPolygon(const Eigen::MatrixX2d& P, double distance, std::vector<Eigen::MatrixX2d>& grown);

#endif
