#include "PagePicture.h"

#include <cstdint>
#include <vector>

#include <algorithm>
#include <cairo.h>
#include <cassert>
#include <cmath>
#include <cstring>
#include <sstream>

#include "PageDrawing.h"

namespace {

// The one-page cutout's page, in points, as its writer lays it out.
constexpr double kCutoutWidth = 595, kCutoutHeight = 842;

// Input: a cairo ARGB32 image of `width` x `height`. Output: its pixels
// as rows of red, green, blue and alpha bytes, top row first.
void CopyPixels(cairo_surface_t* surface, int width, int height, meshview::TextureImage& picture)
{
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  picture.width = width;
  picture.height = height;
  picture.rgba.resize(4 * static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = data + static_cast<size_t>(y) * stride;
    std::uint8_t* out = picture.rgba.data() + 4 * static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      // Cairo keeps a pixel as one native 32-bit word, alpha in its top
      // byte; the page is opaque, so no colour is premultiplied away.
      std::uint32_t pixel;
      std::memcpy(&pixel, row + 4 * x, 4);
      out[4 * x] = static_cast<std::uint8_t>(pixel >> 16);
      out[4 * x + 1] = static_cast<std::uint8_t>(pixel >> 8);
      out[4 * x + 2] = static_cast<std::uint8_t>(pixel);
      out[4 * x + 3] = static_cast<std::uint8_t>(pixel >> 24);
    }
  }
}

} // namespace

double PagePictureScale(double width, double height)
{
  const double pixels = width * height * kPagePixelsPerMm * kPagePixelsPerMm;
  if (!(pixels > kPagePictureMostPixels))
    return kPagePixelsPerMm;
  return kPagePixelsPerMm * std::sqrt(kPagePictureMostPixels / pixels);
}

Eigen::Vector2d PrintedPageSize(const DesignFacts& facts)
{
  if (!facts.cutout.empty())
    return Eigen::Vector2d(210, 297);
  return Eigen::Vector2d(facts.sheets.page_width, facts.sheets.page_height);
}

bool DrawCutoutPostScript(const std::string& postscript, int width, int height, cairo_t* cr)
{
  cairo_save(cr);
  cairo_translate(cr, 0, height);
  cairo_scale(cr, width / kCutoutWidth, -height / kCutoutHeight);
  std::istringstream in(postscript);
  bool ok = true;
  for (std::string line; ok && std::getline(in, line);) {
    std::istringstream words(line);
    double x = 0, y = 0;
    std::string op, rest;
    if (line == "0 setlinewidth stroke" || line == "showpage")
      continue;
    ok = static_cast<bool>(words >> x >> y >> op) && !(words >> rest);
    if (!ok)
      break;
    if (op == "moveto")
      cairo_move_to(cr, x, y);
    else if (op == "lineto")
      cairo_line_to(cr, x, y);
    else if (op == "closepath")
      cairo_close_path(cr); // the two numbers before it stay on the stack, unused
    else
      ok = false;
  }
  cairo_restore(cr);
  if (!ok) {
    cairo_new_path(cr);
    return false;
  }
  // "0 setlinewidth": the thinnest line the device draws, one pixel.
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_line_width(cr, 1);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_stroke(cr);
  cairo_restore(cr);
  return true;
}

void DrawPagePicture(const DesignFacts& facts, int index, double scale, meshview::TextureImage& picture)
{
  DrawPagePicture(facts, index, scale, nullptr, picture);
}

void DrawPagePicture(const DesignFacts& facts, int index, double scale, const TemplatePicture* art,
                     meshview::TextureImage& picture)
{
  assert(index >= 0 && index < PrintedPageCount(facts) && scale > 0);
  assert(!facts.cutout.empty() || facts.pages_kept);
  const Eigen::Vector2d size = PrintedPageSize(facts);
  const int width = std::max(1, static_cast<int>(std::lround(size.x() * scale)));
  const int height = std::max(1, static_cast<int>(std::lround(size.y() * scale)));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  if (!facts.cutout.empty()) {
    const bool drawn = DrawCutoutPostScript(facts.cutout, width, height, cr);
    assert(drawn && "the cutout's writer writes only lines of its own shapes");
    (void)drawn;
  } else {
    // The writers draw a page in mm from its top left corner, as here.
    cairo_scale(cr, width / size.x(), height / size.y());
    const SheetPage& page = facts.sheets.pages[static_cast<size_t>(index)];
    if (art) {
      std::vector<PageImage> images;
      RenderPageImages(*art, page, images);
      for (const PageImage& image : images) {
        if (image.jpeg.empty())
          continue; // a writer leaves out an image it could not encode
        cairo_surface_t* surface = PageImageSurface(image);
        PaintPageImage(cr, image, surface);
        cairo_surface_destroy(surface);
      }
    }
    DrawSheetPage(cr, page);
  }
  cairo_destroy(cr);
  CopyPixels(surface, width, height, picture);
  cairo_surface_destroy(surface);
}
