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

// MakePiece's two halves, which read nothing of each other: the cut outline
// with its folds and tints (a tab at b when `tab`) into `piece.cut`,
// `piece.folds` and `piece.tints`; and the texts and marks appended to
// `piece.texts` and `piece.marks`, returning whether the number found room.
void PieceOutline(const StripRims& rims, const StripGlue& glue, int a, int b, bool tab, SheetPiece& piece);
bool MarkPiece(const StripRims& rims, int a, int b, int number, const PieceJoins& joins, SheetPiece& piece);

// Text `t` turned half a turn about its own middle when it would read upside
// down, so its angle lies in (-90, 90], in place.
void UprightText(SheetText& t);

#endif
