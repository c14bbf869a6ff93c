/*
 * Measures a flat strip by walking its paired rims rung by rung: the length is summed along the
 * midpoints of the rungs, and each width runs from a lower point to the nearest stretch of the
 * upper rim. The result is reset first, so an empty outline leaves zeros. Flat positions come from
 * `Vuv`, while the heights in `V` decide which rungs count for the widths.
 */
#include "StripFacts.h"

#include <algorithm>
#include <cmath>

#include "SheetGeometry.h"

void MeasureStrip(const Eigen::MatrixXd& V, const Eigen::MatrixXd& Vuv, const std::vector<int>& outline,
                  double h, double gap, int cir_res, StripFacts& facts)
{
  facts = StripFacts();
  if (outline.empty())
    return;
  StripRims rims;
  ReadStripRims(Vuv, outline, rims);
  const int n = static_cast<int>(rims.lower.rows());
  const Eigen::MatrixX2d middle = (rims.lower + rims.upper) / 2 / 10; // cm
  // Steps count, not rungs: 73 rungs at 36 samples per turn give 72 / 36 = 2 turns.
  facts.turns = static_cast<double>(n - 1) / cir_res;
  for (int j = 0; j + 1 < n; ++j)
    facts.length += (middle.row(j + 1) - middle.row(j)).norm();
  // Width at rung j: how near the upper rim comes to its lower point. The
  // nearest upper point is near rung j, so walk the upper rim from there
  // while the distance falls.
  const auto distance_to_segment = [&](const Eigen::Vector2d& p, int k) {
    const Eigen::Vector2d a = rims.upper.row(k), b = rims.upper.row(k + 1);
    const Eigen::Vector2d d = b - a;
    const double t = d.squaredNorm() > 0 ? std::clamp((p - a).dot(d) / d.squaredNorm(), 0.0, 1.0) : 0.0;
    return (a + t * d - p).norm() / 10;
  };
  const auto width_at = [&](int j) {
    const Eigen::Vector2d p = rims.lower.row(j);
    int k = std::min(j, n - 2);
    double best = distance_to_segment(p, k);
    for (int step : {-1, 1})
      for (int m = k + step; m >= 0 && m + 1 < n; m += step) {
        const double d = distance_to_segment(p, m);
        if (d > best)
          break;
        best = d;
      }
    return best;
  };
  const double top = h - gap - 1e-9 * h;
  bool any = false;
  double least = INFINITY, greatest = 0;
  // The second pass runs only when no rung lay between the ends, and then takes all but the first
  // and last; with fewer than three rungs both widths stay 0.
  for (int pass = 0; pass < 2 && !any; ++pass)
    for (int j = 1; j + 1 < n; ++j) {
      const bool between = V(rims.lower_rows[j], 1) > 0 && V(rims.upper_rows[j], 1) < top;
      if (pass == 0 && !between)
        continue;
      const double w = width_at(j);
      least = std::min(least, w);
      greatest = std::max(greatest, w);
      any = true;
    }
  if (any) {
    facts.least_width = least;
    facts.greatest_width = greatest;
  }
}
