// Packing pieces in shelves by their outlines, not their boxes: the long
// curved arcs of a narrow strip stand side by side, each pushed into the
// hollow of the one before.
#ifndef PELVANOR_PROFILE_PACKING_H
#define PELVANOR_PROFILE_PACKING_H

#include <Eigen/Core>
#include <atomic>
#include <vector>

#include "SheetNesting.h"

class Workers;

// A piece turned by `turn` from its own frame so that its lowest x and y
// are 0 (or, for a half turn of another, so that its bands lie where that
// one's did): the extent it takes, and for each band (of the band height,
// from y = 0) the least and the most x of its outline there, infinite
// where it is not.
struct ShelfProfile {
  Rigid turn;
  double width = 0, height = 0;
  std::vector<double> left, right;
};

// How a piece stands on shelves of a page `width` x `height` whichever way
// they run: upright, its long axis straight up, in `angle`, taking
// `extent`; and when it fits so both ways round the page, its bands
// `spacing` high in that turn, measured once for both.
struct UprightStand {
  double angle = 0;
  Eigen::Vector2d extent = Eigen::Vector2d::Zero();
  bool both_ways = false;
  ShelfProfile profile; // when `both_ways`
};

// The upright stand of the closed polygon `outline` (mm, its lowest x and
// y at 0) for PackProfiles, into `stand`: what it measures of each outline
// first, so that a caller that makes outlines side by side can measure
// each as it is made.
void StandUpright(const Eigen::MatrixX2d& outline, double width, double height, double spacing,
                  UprightStand& stand);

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
// On `workers`' threads when given. Pages past `bound` (when given), which
// may fall while the packing goes on, also stop it: then -1, or a number
// of pages above the bound should it fall late.
int PackProfiles(const std::vector<Eigen::MatrixX2d>& outlines, double width, double height, double spacing,
                 int most_pages, std::vector<NestPlacement>& placements, Workers* workers = nullptr,
                 const std::atomic<int>* bound = nullptr);

// As above, with each outline's StandUpright for the same page and spacing
// in `stands`.
int PackProfiles(const std::vector<Eigen::MatrixX2d>& outlines, const std::vector<UprightStand>& stands,
                 double width, double height, double spacing, int most_pages,
                 std::vector<NestPlacement>& placements, Workers* workers = nullptr,
                 const std::atomic<int>* bound = nullptr);

#endif
