// The estimate follows the layout's own choices from afar: pieces cut across
// at rungs as long as they fit a box (the page, or rows of it), in a few
// turns instead of the layout's many; the boxes they take over the page's
// fit area; tiles, overlapping as the layout's do, for what is wider than a
// page; nesting, which about halves the pages of few pieces; and shelves by
// the pieces' outlines.
#include "SheetEstimate.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "PieceMarks.h"
#include "Pi.h"
#include "SheetGeometry.h"

namespace {

constexpr int kTurns = 8; // turns of a piece tried, over half a turn
// Shares of the fit area's side that the layout cuts rows of pieces to.
constexpr double kParts[] = {1.0 / 2, 1.0 / 3, 1.0 / 4};
constexpr int kBoxes = 1 + 2 * 3;   // the whole fit area, and rows each way
constexpr double kTileOverlap = 10; // mm, or the glue width if larger, as the tiles overlap
constexpr double kMostNested = 60;  // pieces the layout nests by their outlines
constexpr double kLeastSide = 1;    // mm: a fit area is never taken as smaller
// Pieces in shelves by their outlines take about this many times their
// area, and at best this share of the pages their boxes take.
constexpr double kProfiledArea = 1.6, kProfiledGain = 3;

using Reach = Eigen::Array<double, kTurns, 1>;

// A walk along the strip that cuts it into pieces that fit one box.
struct Walk {
  Eigen::Vector2d box = Eigen::Vector2d::Zero();
  Reach low, high;    // how far the piece so far reaches along each tried turn
  bool holds = false; // the piece so far fits the box in some turn
  int turn = 0;       // the turn it fitted in last, tried first next
  double boxes = 0;   // mm^2, of the pieces closed
  double pieces = 0;
  bool fits = true; // every step that fits the page fits the box
};

// The least area (mm^2) of a box round what reaches from `low` to `high`
// in one of the tried turns that fits `box` (either way round) with `glue`
// (mm) round it; 0 when none does.
double LeastFit(const Reach& low, const Reach& high, const Eigen::Vector2d& box, double glue)
{
  const Reach extent = high - low + glue;
  double best = 0;
  for (int k = 0; k < kTurns; ++k) {
    // Turn k + kTurns/2 lies across turn k.
    const double along = extent[k], across = extent[(k + kTurns / 2) % kTurns];
    if ((along <= box.x() && across <= box.y()) || (along <= box.y() && across <= box.x()))
      best = best == 0 ? along * across : std::min(best, along * across);
  }
  return best;
}

// Whether what reaches from `low` to `high` fits `box` with `glue` round it
// in some tried turn, trying `turn` first and leaving there the one that
// fits: a piece that grows mostly fits in the turn it fitted in before.
bool FitsSomeTurn(const Reach& low, const Reach& high, const Eigen::Vector2d& box, double glue, int& turn)
{
  for (int i = 0; i < kTurns; ++i) {
    const int k = (turn + i) % kTurns;
    const double along = high[k] - low[k] + glue;
    const int across_turn = (k + kTurns / 2) % kTurns;
    const double across = high[across_turn] - low[across_turn] + glue;
    if ((along <= box.x() && across <= box.y()) || (along <= box.y() && across <= box.x())) {
      turn = k;
      return true;
    }
  }
  return false;
}

// Area (mm^2) of the triangle `a`, `b`, `c`.
double TriangleArea(const Eigen::Vector2d& a, const Eigen::Vector2d& b, const Eigen::Vector2d& c)
{
  const Eigen::Vector2d u = b - a, v = c - a;
  return std::abs(u.x() * v.y() - u.y() * v.x()) / 2;
}

// Tiles of `tile` (mm) that a region of `area` (mm^2) bounded by lines
// `length` long (mm) meets, on average over where the grid falls: its area
// in tiles, and the tiles its edges cross.
double TilesMet(double area, double length, const Eigen::Vector2d& tile)
{
  const double cell = tile.x() * tile.y();
  return area / cell + length * (tile.x() + tile.y()) / (kPi * cell);
}

// The boxes the layout cuts pieces for on a fit area `fit`: the fit area
// itself first, then rows of each share across and along.
std::array<Walk, kBoxes> StartWalks(const Eigen::Vector2d& fit)
{
  std::array<Walk, kBoxes> walks;
  walks[0].box = fit;
  int w = 1;
  for (double part : kParts) {
    walks[w++].box = Eigen::Vector2d(fit.x(), fit.y() * part);
    walks[w++].box = Eigen::Vector2d(fit.x() * part, fit.y());
  }
  return walks;
}

// Closes the piece `walk` holds, if it fits its box, with the least box it
// fits in.
void ClosePiece(Walk& walk, double glue)
{
  if (walk.holds) {
    walk.boxes += LeastFit(walk.low, walk.high, walk.box, glue);
    walk.pieces += 1;
  }
}

} // namespace

void EstimateSheets(const Eigen::MatrixXd& Vuv, const std::vector<int>& outline, const SheetOptions& options,
                    SheetEstimate& estimate)
{
  estimate = SheetEstimate();
  if (outline.empty())
    return;
  StripRims rims;
  ReadStripRims(Vuv, outline, rims);
  const Eigen::Index n = rims.lower.rows();
  const double glue = options.glue;
  const Eigen::Vector2d fit = Eigen::Vector2d(options.paper_width - 2 * options.margin,
                                              options.paper_height - 2 * options.margin - TextBand(options))
                                  .cwiseMax(kLeastSide);
  const Eigen::Vector2d tile = (fit.array() - std::max(kTileOverlap, glue)).cwiseMax(kLeastSide).matrix();
  const double page = fit.x() * fit.y();

  Reach cosines, sines;
  for (int k = 0; k < kTurns; ++k) {
    cosines[k] = std::cos(k * kPi / kTurns);
    sines[k] = std::sin(k * kPi / kTurns);
  }
  // How far rung j reaches along each tried turn: one pass over the turns
  // for both ends, with no product to set up at every rung.
  const double *lx = rims.lower.col(0).data(), *ly = rims.lower.col(1).data(), *ux = rims.upper.col(0).data(),
               *uy = rims.upper.col(1).data();
  const auto reach_of_rung = [&](Eigen::Index j, Reach& low, Reach& high) {
    const Reach a = lx[j] * cosines + ly[j] * sines, b = ux[j] * cosines + uy[j] * sines;
    low = a.min(b);
    high = a.max(b);
  };

  std::array<Walk, kBoxes> walks = StartWalks(fit);
  Reach low0, high0, low1, high1;
  reach_of_rung(0, low0, high0);
  for (Walk& walk : walks) {
    walk.low = low0;
    walk.high = high0;
  }
  double area = 0, rims_length = 0;      // of the whole strip, glue flaps in the area
  double tiled_area = 0, tiled_rims = 0; // of the steps wider than a page
  double greatest_width = 0;
  int step_turn = 0;
  for (Eigen::Index j = 1; j < n; ++j) {
    reach_of_rung(j, low1, high1);
    const Eigen::Vector2d a = rims.lower.row(j - 1), b = rims.lower.row(j);
    const Eigen::Vector2d c = rims.upper.row(j - 1), d = rims.upper.row(j);
    // Rung j-1 across the step's middle line.
    const Eigen::Vector2d along = (b + d - a - c) / 2, rung = c - a;
    // The width is worked out only where it may be the greatest yet: its
    // square against the greatest's, with room for rounding, spares the
    // root and the division at almost every step.
    const double cross = along.x() * rung.y() - along.y() * rung.x(), squared = along.squaredNorm();
    if (squared > 0 && cross * cross >= greatest_width * greatest_width * (1 - 1e-9) * squared)
      greatest_width = std::max(greatest_width, std::abs(cross) / along.norm());
    const double upper_length = (d - c).norm();
    const double step_area = TriangleArea(a, b, c) + TriangleArea(b, d, c) + glue * upper_length;
    const double step_rims = (b - a).norm() + upper_length;
    area += step_area;
    rims_length += step_rims;
    const Reach step_low = low0.min(low1), step_high = high0.max(high1);
    const bool step_fits = FitsSomeTurn(step_low, step_high, fit, glue, step_turn);
    if (!step_fits) {
      tiled_area += step_area;
      tiled_rims += step_rims;
    }
    for (Walk& walk : walks) {
      // Rows are cut only when every step fits: a walk that failed once, or
      // any but the first on a strip with tiles, has no say any more.
      if (&walk != &walks[0] && (!walk.fits || tiled_area > 0))
        continue;
      const Reach low = walk.low.min(low1), high = walk.high.max(high1);
      if (step_fits && FitsSomeTurn(low, high, walk.box, glue, walk.turn)) {
        walk.low = low;
        walk.high = high;
        walk.holds = true;
        continue;
      }
      // The piece ends at rung j-1; the next starts there, or after a step
      // that goes to the tiles.
      ClosePiece(walk, glue);
      walk.low = step_fits ? step_low : low1;
      walk.high = step_fits ? step_high : high1;
      walk.holds = step_fits && FitsSomeTurn(step_low, step_high, walk.box, glue, walk.turn);
      walk.fits = walk.fits && (!step_fits || walk.holds);
    }
    low0 = low1;
    high0 = high1;
  }
  for (Walk& walk : walks)
    ClosePiece(walk, glue);

  // Rows are cut only when every step fits the page, and never into more
  // than twice the fewest pieces: joins cost gluing.
  const bool tiled = tiled_area > 0;
  const Walk* best = &walks[0];
  for (const Walk& walk : walks)
    if (!tiled && walk.fits && walk.pieces <= 2 * walks[0].pieces && walk.boxes < best->boxes)
      best = &walk;
  const double tiles = tiled ? TilesMet(tiled_area, tiled_rims, tile) : 0;
  double pages = best->boxes / page + tiles;
  double pieces = best->pieces + tiles;
  // A strip nearly a page wide may go on fewer pages as tiles of pieces
  // longer than a page, which the layout tries too.
  const double widest = (rims.upper - rims.lower).rowwise().norm().maxCoeff();
  if (tiled || widest + glue > fit.minCoeff() / 2) {
    const Eigen::Vector2d first = rims.upper.row(0) - rims.lower.row(0);
    const Eigen::Vector2d last = rims.upper.row(n - 1) - rims.lower.row(n - 1);
    const double all_tiles = TilesMet(area, rims_length + first.norm() + last.norm(), tile);
    if (all_tiles < pages) {
      pages = all_tiles;
      pieces = all_tiles;
    }
  }
  if (pieces <= kMostNested)
    pages = std::min(pages, std::max(2 * area / page, pages / 2));
  // Shelves that keep to the pieces' outlines stand long curved pieces in
  // each other's hollows, whatever their number: boxes overstate them.
  pages = std::min(pages, std::max(kProfiledArea * area / page, pages / kProfiledGain));
  estimate.tiled = tiled;
  estimate.greatest_width = greatest_width;
  estimate.pages = std::ceil(std::max({1.0, area / page, pages}));
  estimate.pieces = std::ceil(std::max(pieces, estimate.pages));
}
