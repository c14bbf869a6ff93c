// A map of the template for the one who builds it: the whole strip drawn
// small, cut into its pieces, each with its number, the order in which they
// join and the pages each lies on.
#ifndef PELVANOR_OVERVIEW_H
#define PELVANOR_OVERVIEW_H

#include <Eigen/Core>
#include <vector>

#include "SheetOptions.h"
#include "Sheets.h"

// Adds the overview to `sheets`, which MakeSheets made from `Vuv` and
// `outline` (cm, the builder's rim edges) on `options`, when they hold two
// pieces or more: into the room the pieces leave on the first page where it
// fits at a legible size (every piece's number at 8 pt, none over another),
// at least 3 mm from every piece; otherwise on a page of its own after the
// others, `overview_alone` then set and every page's texts made again for
// the new count. In place; nothing for fewer than two pieces.
void AddOverview(const Eigen::MatrixXd& Vuv, const std::vector<int>& outline, const SheetOptions& options,
                 Sheets& sheets);

#endif
