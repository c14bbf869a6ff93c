// What is drawn on a piece besides the strip itself: glue flaps and join
// tabs in its cut outline, fold lines, join and bottom-rim marks, numbers.
#ifndef PELVANOR_PIECE_MARKS_H
#define PELVANOR_PIECE_MARKS_H

#include <string>
#include <vector>

#include "PageTexts.h"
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

// Text `t` turned half a turn about its own middle when it would read upside
// down, so its angle lies in (-90, 90], in place.
void UprightText(SheetText& t);

#endif
