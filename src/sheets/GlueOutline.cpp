#include "GlueOutline.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "PolygonClipping.h"
#include "SheetGeometry.h"
#include "SimplePolygon.h"

namespace {

// `points` as a closed polygon without a point repeated next to itself.
Eigen::MatrixX2d ClosedPolygon(const std::vector<Eigen::Vector2d>& points)
{
  Eigen::MatrixX2d P(static_cast<Eigen::Index>(points.size()), 2);
  for (size_t i = 0; i < points.size(); ++i)
    P.row(static_cast<Eigen::Index>(i)) = points[i].transpose();
  WithoutGridRepeats(P);
  return P;
}

} // namespace

void GlueOutline(const StripRims& rims, const StripGlue& glue, int a, int b, bool tab, double flap_share,
                 double tab_share, SheetPiece& piece)
{
  piece.folds.clear();
  piece.tints.clear();
  const double g = glue.width;
  std::vector<Eigen::Vector2d> cut;
  cut.reserve(static_cast<size_t>(2 * (b - a + 1) + 2));
  for (int j = a; j <= b; ++j)
    cut.push_back(rims.lower.row(j));
  if (tab && tab_share > 0) {
    const double width = tab_share * g;
    const Eigen::Vector2d lower = rims.lower.row(b), upper = rims.upper.row(b);
    const Eigen::Vector2d out = width * glue.forward.row(b);
    const double length = (upper - lower).norm();
    std::vector<Eigen::Vector2d> points = {lower};
    if (length > 2 * width) {
      const Eigen::Vector2d slant = width * (upper - lower) / length;
      points.push_back(lower + out + slant);
      points.push_back(upper + out - slant);
    } else {
      points.push_back((lower + upper) / 2 + out);
    }
    points.push_back(upper);
    cut.insert(cut.end(), points.begin() + 1, points.end() - 1);
    piece.folds.push_back(Segment(lower, upper));
    piece.tints.push_back(ClosedPolygon(points));
  }
  // Flaps over each run of upper rim edges that the next turn covers, their
  // width tapering to nothing within one glue width of the run's ends.
  std::vector<double> reach(b - a + 1, 0.0);
  int j = a;
  while (flap_share > 0 && j < b) {
    if (!(glue.flap[j] || glue.flap[j + 1])) {
      ++j;
      continue;
    }
    const int start = j;
    while (j < b && (glue.flap[j] || glue.flap[j + 1]))
      ++j;
    const double from = glue.upper_distance(start), to = glue.upper_distance(j);
    std::vector<Eigen::Vector2d> flap;
    for (int k = start; k <= j; ++k) {
      reach[k - a] = flap_share * std::min({glue.flap_most(k), glue.upper_distance(k) - from,
                                            to - glue.upper_distance(k)});
      flap.push_back(rims.upper.row(k));
    }
    for (int k = j; k >= start; --k)
      flap.push_back(Eigen::Vector2d(rims.upper.row(k)) +
                     reach[k - a] * glue.upper_normal.row(k).transpose());
    piece.folds.push_back(rims.upper.middleRows(start, j - start + 1));
    const Eigen::MatrixX2d tint = ClosedPolygon(flap);
    if (tint.rows() >= 3)
      piece.tints.push_back(tint);
  }
  for (int k = b; k >= a; --k)
    cut.push_back(Eigen::Vector2d(rims.upper.row(k)) + reach[k - a] * glue.upper_normal.row(k).transpose());
  piece.cut = ClosedPolygon(cut);
}

void SimpleGlueOutline(const StripRims& rims, const StripGlue& glue, int a, int b, bool tab,
                       SheetPiece& piece)
{
  // Shares of the flaps' and the tab's widths, widest first.
  constexpr std::pair<double, double> kShares[] = {{1, 1},   {0.5, 1},  {0.25, 1}, {0, 1},
                                                   {0, 0.5}, {0, 0.25}, {0, 0}};
  for (const auto& [flaps, tab_share] : kShares) {
    GlueOutline(rims, glue, a, b, tab, flaps, tab_share, piece);
    if (!FindOutlineFlaw(piece.cut))
      return;
  }
}
