/*
 * Cuts the flat strip between rungs into pieces that fit a box. MakeStripGlue works out first, for
 * each rung, which way glue flaps and join tabs stick out; PieceReach adds them to a candidate
 * piece's points, and PieceFits tries the hull of those points. CutStrip searches with it for a
 * far end from each start, and CutStripForTiles runs the same search with a box of several sheets.
 */
#include "StripCuts.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

// Whether piece [a, b] fits, and how, into `fit`.
bool PieceFits(const StripRims& rims, const StripGlue& glue, int a, int b, double box_width,
               double box_height, HullFit& fit)
{
  // No piece follows the strip's last rung, so a piece that ends there is tried without a tab.
  const int last = static_cast<int>(rims.lower.rows()) - 1;
  Eigen::MatrixX2d reach, hull;
  PieceReach(rims, glue, a, b, b < last, reach);
  ConvexHull(reach, hull);
  return FitHull(hull, box_width, box_height, fit);
}

} // namespace

void MakeStripGlue(const Eigen::MatrixXd& V, const StripRims& rims, double top, double width, StripGlue& glue)
{
  const int n = static_cast<int>(rims.lower.rows());
  glue = StripGlue();
  glue.width = width;
  glue.upper_normal = Eigen::MatrixX2d::Zero(n, 2);
  glue.forward = Eigen::MatrixX2d::Zero(n, 2);
  glue.flap.assign(n, 0);
  glue.upper_distance = Eigen::VectorXd::Zero(n);
  if (n == 0)
    return;
  Eigen::MatrixX2d whole;
  StripPolygon(rims, 0, n - 1, whole);
  // Walking the polygon, the strip lies to the left when its area is positive;
  // the upper rim is walked backwards.
  const double side = PolygonArea(whole) >= 0 ? 1 : -1;
  for (int j = 0; j < n; ++j) {
    // With the lower rim along y = 0, the upper along y = 5 and both running to +x, side is 1 and
    // the normal is (0, 1), away from the strip.
    const Eigen::Vector2d t = rims.upper.row(std::min(j + 1, n - 1)) - rims.upper.row(std::max(j - 1, 0));
    const double length = t.norm();
    if (length > 0)
      glue.upper_normal.row(j) = side * Eigen::Vector2d(-t.y(), t.x()) / length;
    if (j > 0)
      glue.upper_distance(j) =
          glue.upper_distance(j - 1) + (rims.upper.row(j) - rims.upper.row(j - 1)).norm();
    glue.flap[j] = V(rims.upper_rows[j], 1) < top;
    const Eigen::Vector2d rung = rims.upper.row(j) - rims.lower.row(j);
    const Eigen::Vector2d middle_ahead =
        (rims.upper.row(std::min(j + 1, n - 1)) + rims.lower.row(std::min(j + 1, n - 1))) / 2;
    const Eigen::Vector2d middle_behind =
        (rims.upper.row(std::max(j - 1, 0)) + rims.lower.row(std::max(j - 1, 0))) / 2;
    // Square to the rung and turned the way the strip runs; where the rung has no length, the
    // middle line's direction serves instead.
    Eigen::Vector2d across(rung.y(), -rung.x());
    if (across.norm() == 0)
      across = middle_ahead - middle_behind;
    if (across.norm() > 0) {
      across.normalize();
      if (across.dot(middle_ahead - middle_behind) < 0)
        across = -across;
      glue.forward.row(j) = across;
    }
  }
}

void PieceReach(const StripRims& rims, const StripGlue& glue, int a, int b, bool tab, Eigen::MatrixX2d& P)
{
  const int k = b - a + 1;
  const bool flaps = glue.width > 0;
  // A rung without a flap repeats its rim point, so the count depends on k alone: a = 3, b = 5
  // with glue and a tab gives 3 * 3 + 2 = 11 rows.
  P.resize(k * (flaps ? 3 : 2) + (flaps && tab ? 2 : 0), 2);
  P.topRows(k) = rims.lower.middleRows(a, k);
  P.middleRows(k, k) = rims.upper.middleRows(a, k);
  if (!flaps)
    return;
  for (int j = a; j <= b; ++j)
    P.row(2 * k + j - a) = rims.upper.row(j) + (glue.flap[j] ? glue.width : 0) * glue.upper_normal.row(j);
  if (tab) {
    P.row(3 * k) = rims.lower.row(b) + glue.width * glue.forward.row(b);
    P.row(3 * k + 1) = rims.upper.row(b) + glue.width * glue.forward.row(b);
  }
}

void CutStrip(const StripRims& rims, const StripGlue& glue, double box_width, double box_height,
              std::vector<PieceCut>& cuts)
{
  cuts.clear();
  const int last = static_cast<int>(rims.lower.rows()) - 1;
  int a = 0;
  while (a < last) {
    PieceCut cut;
    cut.a = a;
    HullFit fit;
    // One step is the shortest piece possible, so it is kept even when it does not fit, and the
    // loop still moves on.
    if (!PieceFits(rims, glue, a, a + 1, box_width, box_height, fit)) {
      cut.b = a + 1;
      cut.fit = fit;
      cuts.push_back(cut);
      a = cut.b;
      continue;
    }
    // good fits; find the first that does not, doubling the length.
    int good = a + 1, bad = -1;
    HullFit good_fit = fit;
    for (int length = 2; bad < 0; length *= 2) {
      const int b = std::min(a + length, last);
      if (PieceFits(rims, glue, a, b, box_width, box_height, fit)) {
        good = b;
        good_fit = fit;
        if (b == last)
          break;
      } else {
        bad = b;
      }
    }
    // good has fitted and bad has not, until they are neighbours: with 4 good and 8 bad, 6 is
    // tried, then 5 or 7. If the strip's end fitted, bad is still -1 and nothing is left to
    // search.
    while (bad > good + 1) {
      const int b = good + (bad - good) / 2;
      if (PieceFits(rims, glue, a, b, box_width, box_height, fit)) {
        good = b;
        good_fit = fit;
      } else {
        bad = b;
      }
    }
    cut.b = good;
    cut.fit = good_fit;
    cuts.push_back(cut);
    a = good;
  }
}

void CutStripForTiles(const StripRims& rims, const StripGlue& glue, double box_width, double box_height,
                      double overlap, int across, std::vector<PieceCut>& cuts)
{
  assert(across >= 1 && overlap < std::min(box_width, box_height));
  // Each further sheet adds its size less the overlap: 2 sheets of 190 overlapping by 10 span 370.
  const double width = across * box_width - (across - 1) * overlap;
  const double height = across * box_height - (across - 1) * overlap;
  CutStrip(rims, glue, width, height, cuts);
}
