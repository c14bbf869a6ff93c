// The strip as the pages cut it: the builder's flat strip trimmed to the
// cone. The builder lowers the upper rim by the gap, so its strip begins
// with a tail below the cone's bottom end and ends with one where the lower
// rim climbs past the upper rim, which lies the gap below the top; in the
// flat both tails are folded out as paper that the cone has no room for.
// The pages keep only what lies on the cone, so the strip tapers to a point
// where its rims meet.
#ifndef PELVANOR_STRIP_TRIM_H
#define PELVANOR_STRIP_TRIM_H

#include <Eigen/Core>
#include <vector>

#include "SheetGeometry.h"

// The rims of `outline` (rim edges in the builder's order) over `V` and
// `Vuv` (cm) of a strip of height `h` with `gap` between turns (cm), as the
// pages cut them, into `rims`, replaced whole: in mm in the page's
// orientation, with the height of every point and the builder's rung each
// rung stands for. Where the unroller folded a face the wrong way after a
// face of no area (the fan round a pointed end), the strip is laid flat
// again from there with every face turned as the strip's others. The start
// is cut where the upper rim rises through the bottom end and the end where
// the lower rim rises through the upper rim's top, each between rungs from
// the heights, and each becomes a rung of one point. A strip whose lower rim
// never leaves the bottom while its upper rim lies on the top from its
// second rung on (a right-angle cut) is the cone's development in one turn:
// its first rung is made a straight line from rim to rim like all others,
// and its two ends are one seam. No rungs when `outline` is empty.
// On `workers`' threads when given.
void ReadPageRims(const Eigen::MatrixXd& V, const Eigen::MatrixXd& Vuv, const std::vector<int>& outline,
                  double h, double gap, StripRims& rims, Workers* workers = nullptr);

// The flat strip the pages cut their pieces from, vertex by vertex: `Vuv`
// (cm) of the strip of `V`, `outline`, `h` and `gap`, with every rim vertex
// where ReadPageRims lays it (which differs from `Vuv` only past a fan that
// the unroller folded the wrong way), into `page_uv`. What places a
// picture on the pages' pieces reads the strip from it.
void PageStripUv(const Eigen::MatrixXd& V, const Eigen::MatrixXd& Vuv, const std::vector<int>& outline,
                 double h, double gap, Eigen::MatrixXd& page_uv);

#endif
