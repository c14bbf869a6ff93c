// Nesting pieces onto pages by their true outlines, so that curved pieces
// fill each other's empty corners where their bounding rectangles could not.
#ifndef PELVANOR_SHEET_NESTING_H
#define PELVANOR_SHEET_NESTING_H

#include <Eigen/Core>
#include <vector>

#include "SheetGeometry.h"

// Where one outline went: its page, and the motion (a turn by a quarter
// turns, no mirror) from its own frame onto the page's fit area.
struct NestPlacement {
  int page = 0;
  Rigid motion;
};

// Nests the closed polygons `outlines` (mm, each fitting `width` x `height`
// in some quarter turn) onto pages of `width` x `height` so that no two
// come within `spacing` of each other, into `placements` (one per outline).
// Each goes on the first page where it fits, in its best quarter turn:
// largest first at its lowest then leftmost place; then largest first, and
// in their own order, each where it lies snug against those placed; the
// fewest pages kept. Outlines are tested as the cells
// of a fine grid they touch, against the cells that the outlines already
// placed touch once grown by the spacing, so placements are safe by
// construction. Returns the number of pages, or -1 when some outline
// fits no page in any quarter turn or more than `most_pages` would be needed
// (it stops there: those pages are of no use to the caller).
int NestOutlines(const std::vector<Eigen::MatrixX2d>& outlines, double width, double height, double spacing,
                 int most_pages, std::vector<NestPlacement>& placements);

#endif
