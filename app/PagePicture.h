// The picture of one page of a design's file, as the window's pages view
// shows it: drawn by the writers' own drawing of the page on white paper,
// so that what the window shows is what prints.
#ifndef PELVANOR_PAGE_PICTURE_H
#define PELVANOR_PAGE_PICTURE_H

#include <Eigen/Core>
#include <cairo.h>
#include <string>

#include "Facts.h"
#include "PagePictures.h"
#include "texture_image.h"

// Pixels per mm of a page's picture (203 dpi): a 2.5 mm text is 20 pixels
// high and a cut line (0.1 mm) most of a pixel wide; and at most this many
// pixels a page (16 MB), which A4 just stays within and larger paper gets
// by a lower resolution.
constexpr double kPagePixelsPerMm = 8;
constexpr double kPagePictureMostPixels = 4.2e6;

// Input: a page `width` x `height` mm. Output: its picture's pixels per mm,
// kPagePixelsPerMm or less, so that it holds at most kPagePictureMostPixels.
double PagePictureScale(double width, double height);

// Input: `facts`. Output: the size of each page of the design's file, mm:
// its sheets' paper, or the cutout's A4 page, 210 x 297 mm at the scale
// its writer draws the strip.
Eigen::Vector2d PrintedPageSize(const DesignFacts& facts);

// Inputs: `facts` with at least `index` + 1 printed pages (kept, for the
// sheets), `scale` pixels
// per mm. Output: `picture`, page `index` of the design's file drawn at
// that scale on white: the sheets' page through DrawSheetPage, or the
// one-page cutout as the PostScript its writer wrote draws it (lines of
// the thinnest width, one pixel).
void DrawPagePicture(const DesignFacts& facts, int index, double scale, meshview::TextureImage& picture);

// The same, with each piece's share of the design's picture `art` (made
// for the facts' sheets) under its lines, as the writers print it; `art`
// null for none. The one-page cutout's page shows its lines alone.
void DrawPagePicture(const DesignFacts& facts, int index, double scale, const TemplatePicture* art,
                     meshview::TextureImage& picture);

// Inputs: `postscript`, a page as the cutout's writer writes it (lines of
// "X Y moveto", "X Y lineto", "X Y closepath", then the stroke), and the
// picture's size. Output: `cr` with the page's path drawn and stroked one
// device pixel wide, the page's 595 x 842 points stretched over the
// `width` x `height` pixels with y up. Returns false, drawing nothing, for
// a line of any other shape.
bool DrawCutoutPostScript(const std::string& postscript, int width, int height, cairo_t* cr);

#endif
