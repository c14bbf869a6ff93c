// The template's pages in the flat view: what will print, before it is saved.
#ifndef PELVANOR_PAGES_VIEW_H
#define PELVANOR_PAGES_VIEW_H

#include <Eigen/Core>

#include "Sheets.h"
#include "Viewer.h"

// Inputs: `sheets`, and the `margin` (mm) they were laid out with. Outputs:
// the segments `from` -> `to` (#L x 2, cm, y up, the first page's top left
// corner at the origin) and their `colours` (#L x 3): each page's outline
// and printable area, pages side by side from left to right 1 cm apart, and
// on each its pieces' cuts, folds and marks where they print.
void PageLines(const Sheets& sheets, double margin, Eigen::MatrixXd& from, Eigen::MatrixXd& to,
               Eigen::MatrixXd& colours);

// Shows the pages of `sheets` (laid out with `margin`) in `viewer` in place
// of the strip; with no pages the viewer keeps what it shows.
void ShowPages(const Sheets& sheets, double margin, meshview::Viewer& viewer);

#endif
