// How many pages and pieces a strip's template will take, told from the flat
// strip alone before anything is laid out: cheap enough to decide whether
// laying it out is worth it at all. Pure geometry.
#ifndef PELVANOR_SHEET_ESTIMATE_H
#define PELVANOR_SHEET_ESTIMATE_H

#include <Eigen/Core>
#include <vector>

#include "SheetOptions.h"

struct SheetEstimate {
  double pages = 0;   // whole pages, about as many as the layout makes
  double pieces = 0;  // whole pieces, tiles counted one each
  bool tiled = false; // the strip is wider than a page's fit area somewhere
  // mm: the most any rung reaches across the strip's middle line, about
  // its greatest width.
  double greatest_width = 0;
};

// The estimate for the flat strip `Vuv` (cm) with rim edges `outline` (as
// for MakeSheets) on the paper of `options`, whose design line sets the
// band the page texts take. Linear in the strip's steps: one walk along it
// that cuts it across where a piece stops fitting the page in any of a few
// turns, and the tiles of pieces wider than the page. Output: `estimate`,
// all 0 when `outline` is empty.
void EstimateSheets(const Eigen::MatrixXd& Vuv, const std::vector<int>& outline, const SheetOptions& options,
                    SheetEstimate& estimate);

#endif
