// A piece's cut outline with its glue: the join tab at its end and a flap
// wherever the next turn lies on its upper rim, narrowed where at full
// width they would reach over the piece's own strip.
#ifndef PELVANOR_GLUE_OUTLINE_H
#define PELVANOR_GLUE_OUTLINE_H

#include "Sheets.h"
#include "StripCuts.h"

// The outline of rungs [a, b] of `rims` with `glue` (a tab at b when `tab`),
// the flaps at `flap_share` and the tab at `tab_share` of their widths, into
// `piece.cut`; each flap's and the tab's fold line and tint replace
// `piece.folds` and `piece.tints`. Flaps taper to nothing within one glue
// width of their runs' ends, and are never wider than `glue.flap_most`.
void GlueOutline(const StripRims& rims, const StripGlue& glue, int a, int b, bool tab, double flap_share,
                 double tab_share, SheetPiece& piece);

// As GlueOutline at full width, or, should a flap or the tab cross the
// piece's own outline (a strip round a pointed end, whose flaps reach across
// the turn within the piece), at the widest of a few narrower shares whose
// outline is simple: flaps first, then the tab.
void SimpleGlueOutline(const StripRims& rims, const StripGlue& glue, int a, int b, bool tab,
                       SheetPiece& piece);

#endif
