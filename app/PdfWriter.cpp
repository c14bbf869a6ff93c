#include "PdfWriter.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>
#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>

#include "Pi.h"
#include "SheetStyle.h"
#include "SizeLimit.h"

namespace {

constexpr double points_per_mm = 72 / 25.4;

// Cairo's stream callback: appends what cairo writes to the string `closure`.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length)
{
  try {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  } catch (const std::bad_alloc&) {
    return CAIRO_STATUS_NO_MEMORY;
  }
  return CAIRO_STATUS_SUCCESS;
}

void SetColour(cairo_t* cr, sheet_style::Colour colour)
{
  cairo_set_source_rgb(cr, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0);
}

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

// Draws `page` in mm on the current page of `cr`, which is already scaled.
void DrawPage(cairo_t* cr, const SheetPage& page)
{
  using namespace sheet_style;
  cairo_set_line_width(cr, line_width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);

  SetColour(cr, cut_colour);
  for (const SheetPiece& piece : page.pieces)
    AddPolyline(cr, piece.cut, true);
  cairo_stroke(cr);

  SetColour(cr, fold_colour);
  const double dashes[] = {fold_dash_on, fold_dash_off};
  cairo_set_dash(cr, dashes, 2, 0);
  for (const SheetPiece& piece : page.pieces)
    StrokeLines(cr, piece.folds);
  cairo_set_dash(cr, nullptr, 0, 0);

  SetColour(cr, marks_colour);
  for (const SheetPiece& piece : page.pieces)
    StrokeLines(cr, piece.marks);
  StrokeLines(cr, page.marks);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  for (const SheetPiece& piece : page.pieces)
    for (const SheetText& text : piece.texts)
      ShowText(cr, text);
  for (const SheetText& text : page.texts)
    ShowText(cr, text);
}

// Draws every page of `sheets` on `surface`, one page each, and finishes
// it. Returns false with cairo's reason in `error` when cairo failed.
bool DrawSheets(cairo_surface_t* surface, const Sheets& sheets, std::string& error)
{
  cairo_t* cr = cairo_create(surface);
  for (const SheetPage& page : sheets.pages) {
    cairo_save(cr);
    cairo_scale(cr, points_per_mm, points_per_mm);
    DrawPage(cr, page);
    cairo_restore(cr);
    cairo_show_page(cr);
  }
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS)
    status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS)
    error = cairo_status_to_string(status);
  return status == CAIRO_STATUS_SUCCESS;
}

double PointsAcross(const Sheets& sheets)
{
  return sheets.page_width * points_per_mm;
}

double PointsDown(const Sheets& sheets)
{
  return sheets.page_height * points_per_mm;
}

// Runs `draw`, which makes a cairo surface writing to memory and draws on
// it, so that a file size limit fails it with that reason: cairo says only
// that a write failed ("error while writing to output stream"), not why.
// Output: `error`, the reason when it fails. Returns what `draw` returned.
bool DrawWithinSizeLimit(const std::function<bool()>& draw, std::string& error)
{
  bool reached = false;
  const bool ok = WriteWithinSizeLimit(draw, reached);
  if (!ok && reached)
    error = std::strerror(EFBIG);
  return ok;
}

} // namespace

bool WritePdfSheets(const Sheets& sheets, std::string& content, std::string& error)
{
  assert(SheetsAreDrawable(sheets));
  std::string out;
  // Cairo writes the PDF to memory alone; the guard keeps that so should a
  // cairo of another version write a file meanwhile.
  const bool ok = DrawWithinSizeLimit(
      [&] {
        cairo_surface_t* surface =
            cairo_pdf_surface_create_for_stream(Append, &out, PointsAcross(sheets), PointsDown(sheets));
        return DrawSheets(surface, sheets, error);
      },
      error);
  content = ok ? std::move(out) : std::string();
  return ok;
}

bool WritePostScriptSheets(const Sheets& sheets, std::string& content, std::string& error)
{
  assert(SheetsAreDrawable(sheets));
  std::string out;
  // Cairo's PostScript surface keeps the pages in a temporary file of its
  // own until the document is finished, made by tmpfile() when the surface
  // is: glibc opens it in /tmp with O_TMPFILE (whatever TMPDIR says), so it
  // has no name that a signal could leave behind, but it counts against the
  // file size limit as any file does.
  const bool ok = DrawWithinSizeLimit(
      [&] {
        cairo_surface_t* surface =
            cairo_ps_surface_create_for_stream(Append, &out, PointsAcross(sheets), PointsDown(sheets));
        // Level 2 and no EPS: what every PostScript printer and spooler takes.
        cairo_ps_surface_restrict_to_level(surface, CAIRO_PS_LEVEL_2);
        cairo_ps_surface_set_eps(surface, false);
        return DrawSheets(surface, sheets, error);
      },
      error);
  content = ok ? std::move(out) : std::string();
  return ok;
}
