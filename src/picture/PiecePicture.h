// A piece's picture: the part of the picture that prints on one piece of
// the flat strip, as a raster of dots that covers the piece's outline and
// bleeds past it, so that no paper shows where the cut strays.
#ifndef PELVANOR_PIECE_PICTURE_H
#define PELVANOR_PIECE_PICTURE_H

#include <Eigen/Core>
#include <cstdint>
#include <vector>

#include "FlatPicture.h"
#include "PictureImage.h"
#include "SheetGeometry.h"

// How far past the cut line a piece's picture runs, mm: more than a hand
// with scissors or a cutter's blade strays.
constexpr double kPictureBleed = 1.0;

// 300 dots per inch, in dots per mm: as fine as a home printer's photo
// prints hold detail.
constexpr double kPictureDotsPerMm = 300 / 25.4;

// A raster laid on the frame of the outline it was made for. Pixel (i, j),
// j counted from the top, covers [x, x + pixel_size) x [y, y + pixel_size)
// with (x, y) = top_left + pixel_size (i, j); the grid is that of the
// frame's own origin, so the rasters of all pieces on one page line up.
struct PieceRaster {
  int width = 0, height = 0;                          // pixels
  Eigen::Vector2d top_left = Eigen::Vector2d::Zero(); // mm, in the outline's frame (y down)
  double pixel_size = 0;                              // mm
  // height rows of width pixels, top row first, four bytes each (red,
  // green, blue, alpha; alpha not premultiplied). The picture inside the
  // bleed, white with alpha 0 elsewhere: a format without alpha that clips
  // to `bleed` shows no dark seam at its edge.
  std::vector<std::uint8_t> rgba;
  // The outline grown by the bleed, in the outline's frame: the opaque
  // area, as a clip path for writers that draw the raster without alpha.
  std::vector<Eigen::MatrixX2d> bleed;
};

// Renders the picture on one piece.
// Inputs: `flat`, the strip's flat picture; `picture` (whole); `faces`, the
// piece's faces as rows [first, end) of flat.F (RungFaces of its rungs),
// the only ones drawn, since elsewhere the flat strip may lie over the same
// place; `outline`, the piece's closed outline (mm, first point not
// repeated); `placement`, the motion that takes the flat strip into the
// outline's frame (the identity when the outline lies on the flat strip
// itself, a piece's motion onto its page when it lies there); `dots_per_mm`
// above 0; `bleed` (mm, at least 0).
// Output: `raster`, replaced whole (in the storage it has), covering the
// outline grown by `bleed`:
// inside the grown outline each pixel shows the picture's colour at the
// place on the cone of the pixel's centre, sampled between its four
// nearest texels; the faces cover what lies on the piece, and the bleed
// past the strip's own edges goes on with the nearest face's mapping. Each
// face is scanned once over the raster.
void RenderPiecePicture(const FlatPicture& flat, const PictureImage& picture, const Eigen::Vector2i& faces,
                        const Eigen::MatrixX2d& outline, const Rigid& placement, double dots_per_mm,
                        double bleed, PieceRaster& raster);

// The colour of `picture` (whole) at the unwrapped picture coordinates
// `plane` of `cone`, blended from its four nearest texels, into `rgba`
// (four bytes): across the picture's left and right edges, which meet
// round the cone, and across the top and bottom edges of a tiled picture;
// a stretched one ends at its edge texels.
void SamplePicture(const PictureImage& picture, const ConePicture& cone, const Eigen::Vector2d& plane,
                   std::uint8_t* rgba);

#endif
