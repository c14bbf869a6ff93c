// What is drawn on a piece besides the strip itself: glue flaps and join
// tabs in its cut outline, fold lines, join and bottom-rim marks, numbers;
// and the texts every page carries.
#ifndef PELVANOR_PIECE_MARKS_H
#define PELVANOR_PIECE_MARKS_H

#include <string>
#include <vector>

#include "SheetOptions.h"
#include "Sheets.h"
#include "StripCuts.h"

// The joins at a piece's two ends: the join numbers at its first and last
// rung (0 where the strip itself ends), and whether a tab reaches past the
// last rung to be glued under the next piece.
struct PieceJoins {
  int start = 0, end = 0;
  bool tab = false;
};

// Piece `number` of rungs [`a`, `b`] in the strip's own frame (mm), into
// `piece`, replaced whole: its cut outline, one simple polygon with the
// flaps and the tab of `joins` and no corner twice; the flaps and the tab
// again as tinted polygons; folds; at each join a mark nearer the lower rim
// than the upper, so that a join fits one way only, and the join's number;
// the piece number, at 12 pt where the piece has room and never under 8 pt;
// an arrow and "bottom" at the lower rim. Every text and mark lies on the
// strip itself, at least 1 mm inside its outline, none on another. A text
// that finds no such place is left out. Returns whether the piece number
// found one: a piece that cannot carry it is too small to be made.
bool MakePiece(const StripRims& rims, const StripGlue& glue, int a, int b, int number,
               const PieceJoins& joins, SheetPiece& piece);

// `design` broken into lines of at most `width` mm at spaces (each line
// keeps the space it broke at, so the lines joined give `design` back), a
// word longer than a line broken inside, into `lines`.
void WrapDesign(const std::string& design, double width, std::vector<std::string>& lines);

// Text `t` turned half a turn about its own middle when it would read upside
// down, so its angle lies in (-90, 90], in place.
void UprightText(SheetText& t);

// Lines the design text takes on a printable width of `width` mm.
int DesignLines(const std::string& design, double width);

// Height of the band at the page's bottom, inside the margins, that the page
// texts take for `options`.
double TextBand(const SheetOptions& options);

// The check line, "page `page` of `pages`" and the design line of `options`
// into `sheet`'s marks and texts, replaced whole.
void MakePageTexts(const SheetOptions& options, int page, int pages, SheetPage& sheet);

#endif
