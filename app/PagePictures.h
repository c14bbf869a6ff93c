// The picture on a template's pages: loaded once per template, then
// rendered a page at a time into the images each page format embeds, one
// per piece (or tile) and region of the strip on it.
#ifndef PELVANOR_PAGE_PICTURES_H
#define PELVANOR_PAGE_PICTURES_H

#include <Eigen/Core>
#include <cstdint>
#include <vector>

#include "Design.h"
#include "PictureFile.h"
#include "Sheets.h"
#include "Strip.h"
#include "StripPicture.h"

// What every page of one template prints its pieces' pictures from.
struct TemplatePicture {
  PictureImage picture;
  FlatPicture flat;
  double dots_per_mm = 0;
  std::vector<Eigen::Vector2i> spans; // rungs per piece number - 1, as Sheets::spans
};

// One image on a page: `width` x `height` pixels of `pixel_size` mm from
// `top_left` (page mm), as JPEG bytes, shown only within `clip` (closed
// polygons, page mm: the strip's outline grown by the bleed).
struct PageImage {
  int width = 0, height = 0;
  Eigen::Vector2d top_left = Eigen::Vector2d::Zero();
  double pixel_size = 0;
  std::vector<std::uint8_t> jpeg;
  std::vector<Eigen::MatrixX2d> clip;
  // The same pixels as RGBA8, top row first, alpha not premultiplied: what
  // a writer draws where it cannot embed the JPEG as it is.
  std::vector<std::uint8_t> rgba;
};

// JPEG quality of the pages' pictures: no blocks show at 300 dpi, and the
// fullest A4 page stays within a few MB.
constexpr int kPageImageQuality = 90;

// Loads the design's picture for the template of `strip` (built from
// `design`) and `sheets` (made from both), into `out`; without `sheets`,
// for the strip as the builder laid it flat (the one-page cutout), with no
// spans. Returns the problem that makes the picture unusable, or none.
PictureProblem LoadTemplatePicture(const Design& design, const Strip& strip, const Sheets* sheets,
                                   TemplatePicture& out);

// The images of `page`'s pieces in their order, into `images`, replaced
// whole: each region of each piece's `print` rendered and encoded, the
// regions spread over a few threads since they share nothing they write.
void RenderPageImages(const TemplatePicture& picture, const SheetPage& page, std::vector<PageImage>& images);

#endif
