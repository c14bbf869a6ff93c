// Packing pieces in shelves by their outlines, not their boxes: the long
// curved arcs of a narrow strip stand side by side, each pushed into the
// hollow of the one before.
#ifndef PELVANOR_PROFILE_PACKING_H
#define PELVANOR_PROFILE_PACKING_H

#include <Eigen/Core>
#include <vector>

#include "SheetNesting.h"

class Workers;

// Packs the closed polygons `outlines` (mm, each with its lowest x and y at
// 0, fitting `width` x `height` in some quarter turn) onto pages of `width`
// x `height` so that no two come within `spacing` of each other, into
// `placements` (one per outline). In shelves, tallest first, each piece
// stands with its long axis straight up where it fits so, else as it was
// cut to fit with its longer side across the shelf; along its shelf it goes
// as near the last as their outlines allow, in whichever of its two half
// turns lies nearer; a piece that fits nowhere along a shelf of its page
// starts the next shelf, on a new page when there is no room. Outlines are
// measured in bands `spacing` high, each band's extent grown by a band
// either way, so placements are safe by construction. Tried with the
// shelves across the page and down it, the fewer pages kept. Returns the
// number of pages, or -1 when some outline fits no page or more than
// `most_pages` would be needed. Linear in the outlines' points and bands.
// On `workers`' threads when given.
int PackProfiles(const std::vector<Eigen::MatrixX2d>& outlines, double width, double height, double spacing,
                 int most_pages, std::vector<NestPlacement>& placements, Workers* workers = nullptr);

#endif
