// The picture on the flat strip: every face of the strip laid flat carries
// the picture coordinates of its corners, so that any point of the flat
// strip finds its place in the picture through the face that holds it.
#ifndef PELVANOR_FLAT_PICTURE_H
#define PELVANOR_FLAT_PICTURE_H

#include <Eigen/Core>
#include <cmath>
#include <vector>

#include "ConePicture.h"
#include "StripShape.h"

// The flat strip in millimetres in the page's orientation (ReadStripRims's
// frame: 10 Vuv with v turned down) with what places each of its points in
// the picture. Each flat face is its own face of the wound strip at true
// size, so a point's weights in the flat face are its weights in the face
// in space. There its height, and so W, is linear; its angle round the
// axis is not, where the face's corners lie at different radii (its rung
// on one rim, a vertex of the other rim a turn higher): taken linearly,
// the angle would stray by up to a tenth of a step between the rungs and
// bend each of the picture's columns into a zigzag (1e-3 of a turn, 0.2 mm
// round the default cone). So the angle is the point's own, round the
// axis from its position in space.
struct FlatPicture {
  ConePicture cone;
  Eigen::MatrixX2d points; // mm, one row per vertex
  Eigen::MatrixX2d plane;  // (U, W) of each vertex, as StripPicturePlane gives them
  // Where each vertex lies across the axis (cm): the strip's x and z, so
  // that a vertex at angle theta and radius r is r (sin theta, cos theta).
  Eigen::MatrixX2d across;
  Eigen::MatrixXi F; // the strip's faces
  // Faces by where they lie, for finding the face at a point: cell (i, j)
  // of `columns` x `rows` cells of `cell` mm from `low` lists the faces
  // whose bounding box meets it, cell_faces[cell_first[k]] to
  // cell_faces[cell_first[k + 1] - 1] for k = j columns + i.
  Eigen::Vector2d low = Eigen::Vector2d::Zero();
  double cell = 1;
  int columns = 0, rows = 0;
  std::vector<int> cell_first, cell_faces;
};

// The flat picture of a strip that CreateStrip built from `shape` (V, F)
// and UnwarpCylinder laid flat (Vuv, cm), for `cone`, into `flat`,
// replaced whole.
void MakeFlatPicture(const StripShape& shape, const ConePicture& cone, const Eigen::MatrixXd& V,
                     const Eigen::MatrixXi& F, const Eigen::MatrixXd& Vuv, FlatPicture& flat);

// The point of the flat strip (mm, as FlatPicture holds it) at the place
// `uv` (cm) of UnwarpCylinder's plane.
inline Eigen::Vector2d FlatPoint(const Eigen::Vector2d& uv)
{
  return Eigen::Vector2d(10 * uv.x(), -10 * uv.y());
}

// The faces between rungs `rungs`(0) and `rungs`(1) of the strip (rung j
// joins rows 2j and 2j + 1, as ReadStripRims counts them): rows
// [2 rungs(0), 2 rungs(1)) of F, as [first, end).
inline Eigen::Vector2i RungFaces(const Eigen::Vector2i& rungs)
{
  return Eigen::Vector2i(2 * rungs(0), 2 * rungs(1));
}

// All the faces of `flat`, as [first, end).
inline Eigen::Vector2i AllFaces(const FlatPicture& flat)
{
  return Eigen::Vector2i(0, static_cast<int>(flat.F.rows()));
}

// The face among `faces` ([first, end) rows of F) that holds the point `p`
// (mm) of the flat strip, or the one nearest to it when none does; -1 when
// `faces` has no face of any area.
int FlatFaceAt(const FlatPicture& flat, const Eigen::Vector2d& p, const Eigen::Vector2i& faces);

// The angle of the point r (sin a, cos a) from its coordinates (x, z) =
// r (sin a, cos a), for points within some steps of a = 0: a short series
// where it is good to 1e-7 radians, atan2 elsewhere.
inline double AngleAcross(double x, double z)
{
  if (z > 0 && std::abs(x) <= 0.3 * z) {
    const double q = x / z, q2 = q * q;
    return q * (1 + q2 * (-1.0 / 3 + q2 * (1.0 / 5 + q2 * (-1.0 / 7 + q2 * (1.0 / 9)))));
  }
  return std::atan2(x, z);
}

// Face `face` of `flat` as seen from its first corner's angle round the
// axis: that angle `theta` and the corners' positions across the axis
// turned back by it, `x` and `z` (cm), so that a point with weights w in
// the face lies at angle theta + AngleAcross(w . x, w . z).
void FaceAcross(const FlatPicture& flat, int face, double& theta, Eigen::Vector3d& x, Eigen::Vector3d& z);

// The unwrapped picture coordinates (U, W) at `p` (mm) through face `face`,
// whose weights go on past its sides for points outside it.
Eigen::Vector2d FacePicturePlane(const FlatPicture& flat, int face, const Eigen::Vector2d& p);

// The picture coordinates (u, v), as ConePicture.h defines them, at the
// point `p` (mm) of the flat strip, through the face among `faces` that
// holds it or the nearest (so that points just past the strip's outline,
// its bleed, carry on the picture beyond it). (NaN, NaN) when `faces` has
// no face of any area.
Eigen::Vector2d FlatPictureAt(const FlatPicture& flat, const Eigen::Vector2d& p,
                              const Eigen::Vector2i& faces);

#endif
