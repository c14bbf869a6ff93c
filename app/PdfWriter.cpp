#include "PdfWriter.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>
#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "PageDrawing.h"
#include "PdfPrintScaling.h"
#include "SheetStyle.h"
#include "SizeLimit.h"

namespace {

constexpr double points_per_mm = 72 / 25.4;

// What cairo's stream callback writes through: the sink, and what is
// learnt of the file on its way.
struct Stream {
  const ContentSink* put = nullptr;
  PdfTail* tail = nullptr; // for PDF only
  bool refused = false;    // the sink took no more
};

// Cairo's stream callback: passes what cairo writes on to the sink.
cairo_status_t Pass(void* closure, const unsigned char* data, unsigned int length)
{
  Stream& stream = *static_cast<Stream*>(closure);
  const char* bytes = reinterpret_cast<const char*>(data);
  if (stream.tail)
    ReadPdfTail(bytes, length, *stream.tail);
  if (!(*stream.put)(bytes, length)) {
    stream.refused = true;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

// Frees the JPEG bytes cairo was lent, once it is done with them.
void FreeJpeg(void* bytes)
{
  delete static_cast<std::vector<std::uint8_t>*>(bytes);
}

// Draws `image` (page mm) onto `cr`, clipped to its outline: an opaque
// image surface carrying the JPEG's own bytes, which cairo embeds as they
// are rather than its pixels.
void DrawPageImage(cairo_t* cr, PageImage& image)
{
  if (image.jpeg.empty())
    return;
  // The pixels serve wherever cairo draws them itself; where it embeds the
  // JPEG, that is what prints.
  cairo_surface_t* surface = PageImageSurface(image);
  image.rgba = std::vector<std::uint8_t>();
  auto* bytes = new std::vector<std::uint8_t>(std::move(image.jpeg));
  cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_JPEG, bytes->data(), bytes->size(), FreeJpeg, bytes);
  PaintPageImage(cr, image, surface);
  cairo_surface_destroy(surface);
}

// Draws every page of `sheets` on `surface`, one page each, and finishes
// it, each piece with its part of `picture` under its lines when there is
// one. Returns false with cairo's reason in `error` when cairo failed.
bool DrawSheets(cairo_surface_t* surface, const Sheets& sheets, const TemplatePicture* picture,
                std::string& error)
{
  cairo_t* cr = cairo_create(surface);
  std::vector<PageImage> images;
  for (const SheetPage& page : sheets.pages) {
    cairo_save(cr);
    cairo_scale(cr, points_per_mm, points_per_mm);
    if (picture) {
      RenderPageImages(*picture, page, images);
      for (PageImage& image : images)
        DrawPageImage(cr, image);
    }
    DrawSheetPage(cr, page);
    cairo_restore(cr);
    cairo_show_page(cr);
    // A page drawn is a page written: cairo keeps no more of it.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
      break;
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

// Runs `draw`, which makes a cairo surface and draws on it, so that a file
// size limit fails it with that reason: cairo says only that a write failed
// ("error while writing to output stream"), not why.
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

bool WritePdfSheets(const Sheets& sheets, const ContentSink& put, std::string& error,
                    const TemplatePicture* picture)
{
  assert(SheetsAreDrawable(sheets));
  PdfTail tail;
  Stream stream;
  stream.put = &put;
  stream.tail = &tail;
  // Cairo writes the PDF to the sink alone; the guard keeps that so should
  // a cairo of another version write a file meanwhile.
  const bool drawn = DrawWithinSizeLimit(
      [&] {
        cairo_surface_t* surface =
            cairo_pdf_surface_create_for_stream(Pass, &stream, PointsAcross(sheets), PointsDown(sheets));
        return DrawSheets(surface, sheets, picture, error);
      },
      error);
  if (!drawn || stream.refused)
    return false;
  // Cairo has no word for it: an update at the file's end asks viewers to
  // print at the size the pages are.
  std::string update;
  if (!PrintScalingUpdate(tail, update)) {
    error = "cairo's PDF has no catalog where it was looked for";
    return false;
  }
  return put(update.data(), update.size());
}

bool WritePostScriptSheets(const Sheets& sheets, const ContentSink& put, std::string& error,
                           const TemplatePicture* picture)
{
  assert(SheetsAreDrawable(sheets));
  Stream stream;
  stream.put = &put;
  // Cairo's PostScript surface keeps the pages in a temporary file of its
  // own until the document is finished, made by tmpfile() when the surface
  // is: glibc opens it in /tmp with O_TMPFILE (whatever TMPDIR says), so it
  // has no name that a signal could leave behind, but it counts against the
  // file size limit as any file does. Only then does the sink get them.
  const bool drawn = DrawWithinSizeLimit(
      [&] {
        cairo_surface_t* surface =
            cairo_ps_surface_create_for_stream(Pass, &stream, PointsAcross(sheets), PointsDown(sheets));
        // Level 2 and no EPS: what every PostScript printer and spooler takes.
        cairo_ps_surface_restrict_to_level(surface, CAIRO_PS_LEVEL_2);
        cairo_ps_surface_set_eps(surface, false);
        return DrawSheets(surface, sheets, picture, error);
      },
      error);
  return drawn && !stream.refused;
}

bool WritePdfSheets(const Sheets& sheets, std::string& content, std::string& error,
                    const TemplatePicture* picture)
{
  return WriteToString(
      [&](const ContentSink& put, std::string& e) { return WritePdfSheets(sheets, put, e, picture); },
      content, error);
}

bool WritePostScriptSheets(const Sheets& sheets, std::string& content, std::string& error,
                           const TemplatePicture* picture)
{
  return WriteToString(
      [&](const ContentSink& put, std::string& e) { return WritePostScriptSheets(sheets, put, e, picture); },
      content, error);
}

bool WritePdfSheets(const Sheets& sheets, const ContentSink& put, std::string& error)
{
  return WritePdfSheets(sheets, put, error, nullptr);
}

bool WritePostScriptSheets(const Sheets& sheets, const ContentSink& put, std::string& error)
{
  return WritePostScriptSheets(sheets, put, error, nullptr);
}

bool WritePdfSheets(const Sheets& sheets, std::string& content, std::string& error)
{
  return WritePdfSheets(sheets, content, error, nullptr);
}

bool WritePostScriptSheets(const Sheets& sheets, std::string& content, std::string& error)
{
  return WritePostScriptSheets(sheets, content, error, nullptr);
}
