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

// Piece `number` of rungs [`a`, `b`] in the strip's own frame (mm), into
// `piece`, replaced whole: cut outline with flaps and, when `tab`, a tab
// beyond rung b; folds; a mark and the join number at each join (rung a
// when a > 0 is join number-1, rung b when it is not the strip's end is join
// `number`); the piece number inside; an arrow and "bottom" at the lower rim.
void MakePiece(const StripRims& rims, const StripGlue& glue, int a, int b, int number, bool tab,
               SheetPiece& piece);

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
