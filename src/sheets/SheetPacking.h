// Packing rectangles onto pages in shelves.
#ifndef PELVANOR_SHEET_PACKING_H
#define PELVANOR_SHEET_PACKING_H

#include <Eigen/Core>
#include <vector>

// Where one rectangle went: page, the corner nearest the page's top left, and
// whether it was turned a quarter (its width then runs down the page).
struct Placement {
  int page = 0;
  Eigen::Vector2d at = Eigen::Vector2d::Zero();
  bool turned = false;
};

// Packs rectangles of `sizes` (one row each, width and height, each fitting
// `width` x `height` as is or turned) onto pages of `width` x `height`,
// `spacing` apart, into `placements` (one per row). Shelves, tallest first,
// each rectangle in the first shelf of any page it fits; tried with the
// shelves across the page and down it, the fewer pages kept. Returns the
// number of pages; n log n in the rectangles.
int PackRectangles(const Eigen::MatrixX2d& sizes, double width, double height, double spacing,
                   std::vector<Placement>& placements);

// The pages PackRectangles would take for `sizes` with its shelves across
// the page alone, or down it alone when `down`: it takes the fewer. So
// that the two can be had side by side when only the pages are wanted.
int PackedPages(const Eigen::MatrixX2d& sizes, double width, double height, double spacing, bool down);

#endif
