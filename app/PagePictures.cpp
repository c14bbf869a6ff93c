/*
 * Loads a design's image once with the mapping that lays it on the flat strip, then turns a page's
 * print regions into embeddable images. The loaded data is only read while rendering, so several
 * threads share it, each with its own raster and each result in its own slot.
 */
#include "PagePictures.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

#include "StripInputs.h"
#include "StripTrim.h"

namespace {

// Threads that render a page's pictures: each holds a piece's raster (tens
// of MB for a page-sized piece), so a few, not every core.
unsigned PictureThreads()
{
  // hardware_concurrency may return 0 when the count is unknown; the outer max still gives one
  // thread.
  return std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
}

// Region `region` of `piece`, rendered and encoded, into `image`.
void RenderRegion(const TemplatePicture& picture, const SheetPiece& piece, const Eigen::MatrixX2d& region,
                  PieceRaster& raster, PageImage& image)
{
  // Piece numbers start at 1, so piece 1 reads spans[0]; a picture loaded without sheets has no
  // spans to read.
  const Eigen::Vector2i rungs = picture.spans[static_cast<size_t>(piece.number - 1)];
  RenderPiecePicture(picture.flat, picture.picture, RungFaces(rungs), region, piece.placement,
                     picture.dots_per_mm, kPictureBleed, raster);
  image.width = raster.width;
  image.height = raster.height;
  image.top_left = raster.top_left;
  image.pixel_size = raster.pixel_size;
  image.clip = raster.bleed;
  image.jpeg.clear();
  // The pixels are moved only after the encoder has read them; an empty raster leaves both jpeg
  // and rgba empty.
  if (raster.width > 0 && raster.height > 0 &&
      EncodeJpeg(raster.width, raster.height, raster.rgba, kPageImageQuality, image.jpeg))
    image.rgba = std::move(raster.rgba);
}

} // namespace

PictureProblem LoadTemplatePicture(const Design& design, const Strip& strip, const Sheets* sheets,
                                   TemplatePicture& out)
{
  const StripShape& shape = design.strip;
  if (PictureProblem problem =
          LoadPicture(design.image, shape, design.image_fit, kPictureDotsPerMm, out.picture))
    return problem;
  // Needs the source size that LoadPicture has just filled in.
  const ConePicture cone =
      MakeConePicture(shape, design.image_fit, out.picture.source_width, out.picture.source_height);
  // The pieces were cut from the strip as the pages lay it flat.
  Eigen::MatrixXd page_uv;
  if (sheets)
    PageStripUv(strip.V, strip.Vuv, strip.outline, shape.h, StripGap(shape.h, shape.gap), page_uv);
  MakeFlatPicture(shape, cone, strip.V, strip.F, sheets ? page_uv : strip.Vuv, out.flat);
  out.dots_per_mm = PictureDotsPerMm(shape, cone, out.picture.width, out.picture.height, kPictureDotsPerMm);
  out.spans = sheets ? sheets->spans : std::vector<Eigen::Vector2i>();
  return PictureProblem();
}

void RenderPageImages(const TemplatePicture& picture, const SheetPage& page, std::vector<PageImage>& images)
{
  std::vector<std::pair<const SheetPiece*, const Eigen::MatrixX2d*>> regions;
  for (const SheetPiece& piece : page.pieces)
    for (const Eigen::MatrixX2d& region : piece.print)
      regions.emplace_back(&piece, &region);
  // Sized before any thread starts, so no slot moves while the workers write.
  images.assign(regions.size(), PageImage());
  std::atomic<size_t> next{0};
  const auto work = [&] {
    PieceRaster raster;
    // The atomic counter hands out each index once: with 3 regions and 2 threads, 0 to 2 are
    // rendered and 3 and 4 end the loops.
    for (size_t k = next++; k < regions.size(); k = next++)
      RenderRegion(picture, *regions[k].first, *regions[k].second, raster, images[k]);
  };
  const unsigned threads = std::min<unsigned>(PictureThreads(), static_cast<unsigned>(regions.size()));
  std::vector<std::thread> workers;
  // Starts at 1 because the calling thread works too; a page without regions starts none.
  for (unsigned t = 1; t < threads; ++t)
    workers.emplace_back(work);
  work();
  for (std::thread& worker : workers)
    worker.join();
}
