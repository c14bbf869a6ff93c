// A picture on the cone, wound with the strip: its width all the way
// round, its height from the bottom end to the top, its left edge where the
// cut leaves the bottom rim; every turn of the strip carries a slanted band
// of it, so that the wound strip shows it whole. This header brings in the
// whole library; each part has its own.
//
//   ConePicture.h    where the picture lies on the cone (stretch, tile), and
//                    the coordinates of the wound strip's vertices and
//                    corners for a texture;
//   FlatPicture.h    the same for any point of the strip laid flat;
//   PiecePicture.h   the raster that prints on one piece, bleed included;
//   PictureResample.h  shrinking a picture once to what the cone needs;
//   PictureImage.h   the picture itself, RGBA8, top row first.
// Reading a file is the program's: app/PictureFile.h (LoadPicture, and
// PNG and JPEG bytes of a raster for a template file).
//
// A template writer, once per template, with the design's `shape` and the
// strip's V, F, Vuv (the Strip it writes):
//
//   PictureImage picture;
//   if (PictureProblem problem = LoadPicture(path, shape, fit, kPictureDotsPerMm, picture))
//     -> print PictureProblemLine(problem) and write no template;
//   ConePicture cone = MakeConePicture(shape, fit, picture.source_width, picture.source_height);
//   FlatPicture flat;
//   MakeFlatPicture(shape, cone, V, F, Vuv, flat);
//   double dots = PictureDotsPerMm(shape, cone, picture.width, picture.height, kPictureDotsPerMm);
//
// and for every piece (and tile) on a page, before its cut lines, folds and
// marks, with the piece's rungs (Sheets::spans), its outline on the page
// without glue flaps and tabs (they stay plain) and the motion that took
// the flat strip onto the page:
//
//   PieceRaster raster;
//   RenderPiecePicture(flat, picture, RungFaces(rungs), outline, motion, dots, kPictureBleed, raster);
//
// then draws raster.rgba (width x height pixels of raster.pixel_size mm)
// with its top left corner at raster.top_left, in page millimetres. A
// photograph is best embedded as JPEG (EncodeJpeg: 2 MB for the fullest
// A4 page of the benchmark at 300 dpi, where PNG takes 16 MB), clipped to
// the path raster.bleed: in PDF and PostScript a cairo image surface of
// the raster (ARGB32, premultiplied, as cairo takes it) with the JPEG
// bytes attached as CAIRO_MIME_TYPE_JPEG, which cairo then embeds as they
// are; in SVG an <image> of the JPEG as a data: URI under a clipPath. A
// picture with transparency may go as PNG (EncodePng), its alpha clipping
// it. Pieces share nothing they write, so a writer may render them on
// several threads at once.
//
// The window, after each rebuild of the strip, with the same picture:
//
//   Eigen::MatrixXd UV;
//   StripCornerPictureCoordinates(shape, cone, V, F, UV);
//   data.set_uv(UV);   // per corner: faces that cross the picture's edge
//                      // run on past 1, so the texture repeats
//   data.set_texture(picture.width, picture.height, picture.rgba);   // once
//
// and the same UV serves the flat layout, whose faces are the same.
#ifndef PELVANOR_STRIP_PICTURE_H
#define PELVANOR_STRIP_PICTURE_H

#include "ConePicture.h"
#include "FlatPicture.h"
#include "PictureImage.h"
#include "PictureResample.h"
#include "PiecePicture.h"

#endif
