// How every template file draws the sheets, so that the PDF, the PostScript,
// the SVG and the DXF of one template look alike and cut alike.
#ifndef PELVANOR_SHEET_STYLE_H
#define PELVANOR_SHEET_STYLE_H

#include <string>

#include "Sheets.h"

namespace sheet_style {

struct Colour {
  int red, green, blue; // 0 to 255
};

// Thin enough for a cutter to follow exactly, still visible when printed.
constexpr double line_width = 0.1; // mm, about 0.28 pt
constexpr Colour cut_colour = {0, 0, 0};
constexpr Colour fold_colour = {128, 128, 128};
// A clear blue reads apart from the black cut lines on paper and on screen.
constexpr Colour marks_colour = {0, 96, 192};
// Glue flaps, tabs and the overlaps of tiles: light enough that every line
// and text on them still reads, dark enough to show on a grey-scale print.
constexpr Colour tint_colour = {222, 222, 222};
// Folds dash so that a folded edge is never mistaken for a cut one.
constexpr double fold_dash_on = 2;  // mm
constexpr double fold_dash_off = 1; // mm
// Files that hold all pages in one drawing put them side by side, this far apart.
constexpr double page_gap = 10; // mm
// Height of a capital letter over the font size, for formats that size text
// by its capitals (DXF); a plain sans-serif face's capitals are about this tall.
constexpr double cap_height = 0.7;

} // namespace sheet_style

// Whether every number of `sheets` is finite, its pages have a size and are
// there at all, each cut outline and tint has at least three corners, each
// fold and mark (of a piece, a page, its legend and overview) at least two
// points and each text a size: what every writer needs before it draws
// anything.
bool SheetsAreDrawable(const Sheets& sheets);

// `text` as one line of well-formed UTF-8 that every format can carry: each
// byte that is not UTF-8 becomes U+FFFD, control characters (C0, DEL and C1),
// which would break a DXF or an XML file, become spaces, and U+FFFE and
// U+FFFF, which no XML file may hold, become U+FFFD.
std::string SheetLine(const std::string& text);

// Where page `index` (from 0) of `sheets` starts across a drawing that puts
// all pages side by side, in mm.
double PageLeft(const Sheets& sheets, size_t index);

#endif
