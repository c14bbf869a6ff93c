/*
 * Draws template pages with cairo in layers, each colour set once for everything that shares it.
 * The small helpers append paths and then stroke or fill them with whatever colour, width and dash
 * the page has set, so the order of the calls in DrawSheetPage decides both look and stacking.
 * Pictures take a separate route: PageImageSurface makes the pixels, PaintPageImage places them,
 * and this must come before DrawSheetPage if the lines are to lie on top.
 */
#include "PageDrawing.h"

#include <cstdint>
#include <cstring>

#include "Pi.h"
#include "SheetStyle.h"

namespace {

void SetColour(cairo_t* cr, sheet_style::Colour colour)
{
  cairo_set_source_rgb(cr, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0);
}

// Only extends the current path; the caller strokes or fills it. `points` needs at least one row,
// as the first is read unchecked.
void AddPolyline(cairo_t* cr, const Eigen::MatrixX2d& points, bool closed)
{
  cairo_move_to(cr, points(0, 0), points(0, 1));
  for (Eigen::Index i = 1; i < points.rows(); ++i)
    cairo_line_to(cr, points(i, 0), points(i, 1));
  if (closed)
    cairo_close_path(cr);
}

void StrokeLines(cairo_t* cr, const std::vector<Eigen::MatrixX2d>& lines)
{
  for (const Eigen::MatrixX2d& line : lines)
    AddPolyline(cr, line, false);
  cairo_stroke(cr);
}

// The text is drawn at the origin of a moved and turned space, so it rotates about its own `at`.
// Restoring undoes both before the next text.
void ShowText(cairo_t* cr, const SheetText& text)
{
  cairo_save(cr);
  cairo_translate(cr, text.at.x(), text.at.y());
  // With y down, cairo's positive angles turn clockwise, as the text's do.
  cairo_rotate(cr, text.angle * kPi / 180);
  cairo_set_font_size(cr, text.size);
  cairo_move_to(cr, 0, 0);
  cairo_show_text(cr, SheetLine(text.text).c_str());
  cairo_restore(cr);
}

void FillTints(cairo_t* cr, const std::vector<Eigen::MatrixX2d>& tints)
{
  for (const Eigen::MatrixX2d& tint : tints)
    AddPolyline(cr, tint, true);
  cairo_fill(cr);
}

void ShowTexts(cairo_t* cr, const std::vector<SheetText>& texts)
{
  for (const SheetText& text : texts)
    ShowText(cr, text);
}

} // namespace

void DrawSheetPage(cairo_t* cr, const SheetPage& page)
{
  using namespace sheet_style;
  const std::vector<const SheetNote*> notes = {&page.legend, &page.overview};
  cairo_set_line_width(cr, line_width);
  // Round caps apply to each dash too, lengthening it by half the line width at either end, so the
  // gaps print shorter than fold_dash_off.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);

  // Tints first, so that every line and text lies on them.
  SetColour(cr, tint_colour);
  for (const SheetPiece& piece : page.pieces)
    FillTints(cr, piece.tints);
  for (const SheetNote* note : notes)
    FillTints(cr, note->tints);

  SetColour(cr, cut_colour);
  for (const SheetPiece& piece : page.pieces)
    AddPolyline(cr, piece.cut, true);
  cairo_stroke(cr);
  for (const SheetNote* note : notes)
    StrokeLines(cr, note->solid);

  SetColour(cr, fold_colour);
  const double dashes[] = {fold_dash_on, fold_dash_off};
  cairo_set_dash(cr, dashes, 2, 0);
  for (const SheetPiece& piece : page.pieces)
    StrokeLines(cr, piece.folds);
  for (const SheetNote* note : notes)
    StrokeLines(cr, note->folds);
  // The dash stays on the context until it is cleared; without this the marks would be dashed like
  // the folds.
  cairo_set_dash(cr, nullptr, 0, 0);

  SetColour(cr, marks_colour);
  for (const SheetPiece& piece : page.pieces)
    StrokeLines(cr, piece.marks);
  StrokeLines(cr, page.marks);
  for (const SheetNote* note : notes)
    StrokeLines(cr, note->marks);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  for (const SheetPiece& piece : page.pieces)
    ShowTexts(cr, piece.texts);
  ShowTexts(cr, page.texts);
  for (const SheetNote* note : notes)
    ShowTexts(cr, note->texts);
}

cairo_surface_t* PageImageSurface(const PageImage& image)
{
  // The casts come before the products, so a large image cannot overflow int. Anything that fails
  // the test becomes a single white pixel.
  const bool whole =
      image.width > 0 && image.height > 0 &&
      image.rgba.size() == 4 * static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, whole ? image.width : 1, whole ? image.height : 1);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; whole && data && y < image.height; ++y) {
    // Rows are found by cairo's stride, which may be longer than the pixels need. Each pixel is
    // one native 32-bit word, hence the shifts below rather than single bytes.
    std::uint32_t* row = reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(y) * stride);
    const std::uint8_t* p = &image.rgba[4 * static_cast<size_t>(y) * static_cast<size_t>(image.width)];
    for (int x = 0; x < image.width; ++x, p += 4) {
      const unsigned a = p[3], white = 255 * (255 - a);
      // Adding 127 rounds to the nearest: black at alpha 128 gives (0 + 32385 + 127) / 255 = 127.
      // Alpha 255 returns the colour itself and alpha 0 gives 255.
      const auto on_white = [&](unsigned c) { return (c * a + white + 127) / 255; };
      row[x] = on_white(p[0]) << 16 | on_white(p[1]) << 8 | on_white(p[2]);
    }
  }
  if (!whole && data)
    std::memset(data, 255, static_cast<size_t>(stride));
  cairo_surface_mark_dirty(surface);
  return surface;
}

void PaintPageImage(cairo_t* cr, const PageImage& image, cairo_surface_t* surface)
{
  cairo_save(cr);
  // The outlines are in page mm, so they are laid down before the space is moved and scaled to
  // pixels. They form one path, and with no outline at all nothing is painted.
  for (const Eigen::MatrixX2d& clip : image.clip) {
    cairo_move_to(cr, clip(0, 0), clip(0, 1));
    for (Eigen::Index i = 1; i < clip.rows(); ++i)
      cairo_line_to(cr, clip(i, 0), clip(i, 1));
    cairo_close_path(cr);
  }
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_clip(cr);
  cairo_translate(cr, image.top_left.x(), image.top_left.y());
  // One unit is now one pixel of the surface: at a pixel_size of 0.1, pixel 20 starts 2 mm right
  // of top_left.
  cairo_scale(cr, image.pixel_size, image.pixel_size);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
}
