// Where a picture lies on the cone: its width round the axis, its height
// along the cone's side from the bottom end to the top, so that its columns
// run along the cone's straight lines from rim to rim.
//
// A point at angle theta round the axis (radians, counted as the strip's
// builder counts it: 0 where the cut leaves the bottom rim, growing along
// the strip) and at slant s from the bottom end (cm along the side) has the
// unwrapped picture coordinates
//   U = repeats * theta / (2 pi),   W = s / tile_slant,
// in picture widths and picture heights; the picture's own coordinates are
// u = U - floor(U) (0 its left edge, 1 its right) and, upward from its
// bottom edge, v = W clamped to [0, 1] for a stretched picture and
// W - floor(W) for a tiled one. Seen from outside the cone the picture
// reads from left to right, the way it reads on the printed side of the
// flat strip.
#ifndef PELVANOR_CONE_PICTURE_H
#define PELVANOR_CONE_PICTURE_H

#include <Eigen/Core>

#include "StripShape.h"

// How the picture covers the cone: stretched once over the whole surface,
// or repeated at its own aspect ratio.
enum class PictureFit { kStretch, kTile };

struct ConePicture {
  PictureFit fit = PictureFit::kStretch;
  int repeats = 1;             // copies of the picture side by side round the cone
  double slant = 0;            // cm, the cone's side from the bottom end to the top
  double slant_per_height = 1; // cm of side per cm of height
  double tile_slant = 0;       // cm of side that one picture height covers
};

// The picture of `picture_width` x `picture_height` texels (the file's own
// size: its aspect ratio counts) on the cone of `shape` (r1, r2, h; h above
// 0), fitted by `fit`.
// Stretch: once round, its height over the whole side.
// Tile: the copies keep the picture's aspect ratio at the cone's mean
// circumference. As many whole copies go round as fit when each is as tall
// as the side (at least one); they then widen to close the circle, and
// grow as tall as that makes them, so the copies stand on the bottom end
// and repeat upward, the top row cut off by the top end (a tall cone under
// a wide picture shows several rows; most cones one, cut short).
ConePicture MakeConePicture(const StripShape& shape, PictureFit fit, int picture_width, int picture_height);

// The picture's own coordinates (u, v) of the unwrapped ones `plane` (U, W).
Eigen::Vector2d PictureUv(const ConePicture& cone, const Eigen::Vector2d& plane);

// The unwrapped picture coordinates (U, W) of every vertex of a strip that
// CreateStrip built from `shape`, into `plane` (#V x 2): the angle of each
// vertex is that of its step (row 2i and 2i + 1 are step i), so that U grows
// steadily along the strip and the two ends of a rung share it; the slant
// comes from the vertex's height, the gap's lowering of the upper rim
// included. For the plain ring (axis z) the angle is its column's.
void StripPicturePlane(const StripShape& shape, const ConePicture& cone, const Eigen::MatrixXd& V,
                       Eigen::MatrixX2d& plane);

// The picture coordinates (u, v) of every vertex, into `UV` (#V x 2): u in
// [0, 1), v in [0, 1] (stretch) or [0, 1) (tile), v up from the picture's
// bottom edge, as meshview's set_uv takes them.
void StripPictureCoordinates(const StripShape& shape, const ConePicture& cone, const Eigen::MatrixXd& V,
                             Eigen::MatrixXd& UV);

// The picture coordinates of every corner of the faces `F` of `V`, into `UV`
// (3 #F x 2, row 3f + c is corner c of face f), for set_uv: each face's
// coordinates are unwrapped together, shifted by whole pictures so that
// its least u (and, tiled, its least v) lies in [0, 1), so a face that
// crosses the picture's edge runs on past 1 instead of back across the
// whole picture. The texture must repeat (GL_REPEAT) for such a face.
// A stretched picture's v is clamped to [0, 1].
void StripCornerPictureCoordinates(const StripShape& shape, const ConePicture& cone, const Eigen::MatrixXd& V,
                                   const Eigen::MatrixXi& F, Eigen::MatrixXd& UV);

// The texels a picture needs so that, at `dots_per_mm` on the cone's
// widest circle and along its side, no two dots share one texel: into
// `width` and `height`, at least 1 each.
void PicturePixelsNeeded(const StripShape& shape, const ConePicture& cone, double dots_per_mm, int& width,
                         int& height);

// The dots per mm worth printing a picture of `picture_width` x
// `picture_height` texels at: `most_dots_per_mm`, or the picture's own
// resolution where it is finest on the cone if that is lower.
double PictureDotsPerMm(const StripShape& shape, const ConePicture& cone, int picture_width,
                        int picture_height, double most_dots_per_mm);

#endif
