// The flat strip cut into pieces and laid out on sheets of paper, the
// entry point of the sheet layout. Pure geometry: no I/O, no state between
// calls.
#ifndef PELVANOR_MAKE_SHEETS_H
#define PELVANOR_MAKE_SHEETS_H

#include <Eigen/Core>
#include <vector>

#include "SheetOptions.h"
#include "Sheets.h"

// Why no sheets can be made with these options (a margin that leaves no
// printable area, ...), or no fault.
SheetProblem SheetOptionsProblem(const SheetOptions& options);

// Cuts the flat strip into pieces that fit the printable area and packs them
// onto pages, fewest sheets first, then fewest joins.
// Inputs: `V` and `Vuv` (cm) of the strip, `outline` its rim edges as the
// builder lists them, `h` its height and `gap` the gap between turns (cm),
// which together tell where the upper rim lies on the cone's top end (no
// glue flap there), and `options` that passed SheetOptionsProblem.
// Output: `sheets`, replaced whole; no pages when `outline` is empty.
void MakeSheets(const Eigen::MatrixXd& V, const Eigen::MatrixXd& Vuv, const std::vector<int>& outline,
                double h, double gap, const SheetOptions& options, Sheets& sheets);

// Pages the strip would need at least: its area over the printable area,
// rounded up. Inputs as for MakeSheets.
int PageAreaBound(const Eigen::MatrixXd& Vuv, const std::vector<int>& outline, const SheetOptions& options);

// Pages of the best layout the search of MakeSheets can find when it passes
// over no way of cutting and nests every one in full, at far greater cost:
// the yardstick that MakeSheets is measured against. Inputs as for
// MakeSheets.
int SearchedPages(const Eigen::MatrixXd& V, const Eigen::MatrixXd& Vuv, const std::vector<int>& outline,
                  double h, double gap, const SheetOptions& options);

#endif
