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

#include "PageDrawing.h"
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

// Draws every page of `sheets` on `surface`, one page each, and finishes
// it. Returns false with cairo's reason in `error` when cairo failed.
bool DrawSheets(cairo_surface_t* surface, const Sheets& sheets, std::string& error)
{
  cairo_t* cr = cairo_create(surface);
  for (const SheetPage& page : sheets.pages) {
    cairo_save(cr);
    cairo_scale(cr, points_per_mm, points_per_mm);
    DrawSheetPage(cr, page);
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
