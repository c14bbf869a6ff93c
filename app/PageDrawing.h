// How a page of the template is drawn with cairo: the one drawing that the
// PDF, the PostScript pages and the window's picture of a page share, so
// that what the window shows is what prints.
#ifndef PELVANOR_PAGE_DRAWING_H
#define PELVANOR_PAGE_DRAWING_H

#include <cairo.h>

#include "PagePictures.h"
#include "Sheets.h"

// Draws `page` (mm, y down) onto `cr`, whose user space is already in mm
// from the page's top left corner: everything the page shows, in the
// template's style (tints under cut lines, folds, marks and texts, the
// legend and the overview among them). Leaves the page open; the caller
// shows it.
void DrawSheetPage(cairo_t* cr, const SheetPage& page);

// The pixels of `image`, laid on white paper as its JPEG is, as an opaque
// cairo image surface (the caller destroys it); an empty one when the
// pixels do not fill the image.
cairo_surface_t* PageImageSurface(const PageImage& image);

// Paints `surface`, made from `image`, onto `cr` (page mm) where the image
// lies, clipped to the image's outline.
void PaintPageImage(cairo_t* cr, const PageImage& image, cairo_surface_t* surface);

#endif
