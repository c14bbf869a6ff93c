// The entry points of the sheet layout: options checked, the strip cut in
// several ways and the way with fewest pages (then fewest joins) laid out.
#include "MakeSheets.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numeric>

#include "PieceMarks.h"
#include "Pi.h"
#include "SheetGeometry.h"
#include "SheetNesting.h"
#include "SheetPacking.h"
#include "SheetTiles.h"
#include "StripCuts.h"

namespace {

constexpr double kLargestPaper = 10000; // mm
constexpr double kLeastPrintWidth = 80; // mm: the check line, its label and the page count
constexpr double kLeastFitHeight = 30;  // mm left for pieces above the text band
constexpr double kSpacing = 1;          // mm between pieces on a page
constexpr double kTileOverlap = 10;     // mm, or the glue width if larger
// Shares of the fit area's side that shorter pieces are cut to, so that
// rows of them stack. Each is a pass over the whole strip.
constexpr double kParts[] = {1.0 / 2, 1.0 / 3, 1.0 / 4};
constexpr int kMostTilesAcross = 4;
constexpr size_t kMoreEvenPieces = 4; // beyond the fewest, cut into pieces of one area
constexpr int kMostNested = 60;       // pieces: nesting more would cost more than the strip's unrolling

// The fit area: printable area less the text band.
Eigen::Vector2d FitArea(const SheetOptions& options)
{
  return Eigen::Vector2d(options.paper_width - 2 * options.margin,
                         options.paper_height - 2 * options.margin - TextBand(options));
}

// The largest margin that still leaves room for pieces and texts.
double MarginBound(const SheetOptions& options)
{
  SheetOptions trial = options;
  trial.margin = 0;
  double bound = 0;
  // The text band grows as the margin narrows the lines; a few rounds settle it.
  for (int round = 0; round < 4; ++round) {
    bound = std::min((options.paper_width - kLeastPrintWidth) / 2,
                     (options.paper_height - kLeastFitHeight - TextBand(trial)) / 2);
    trial.margin = std::max(bound, 0.0);
  }
  return std::max(bound, 0.0);
}

struct Layout {
  std::vector<SheetPiece> pieces; // each in its own frame, from the origin
  Eigen::MatrixX2d sizes;         // of each piece's frame
  std::vector<Placement> placements;
  int pages = 0;
  bool tiled = false;
  bool nested = false; // `nest` places the pieces, not `placements`
  std::vector<NestPlacement> nest;
  std::vector<Eigen::Vector2i> spans; // rungs of each piece number, as in Sheets
};

bool Better(const Layout& a, const Layout& b)
{
  return a.pages < b.pages || (a.pages == b.pages && a.pieces.size() < b.pieces.size());
}

// Pieces of `cuts`, each moved into its frame (tiled when it does not fit),
// packed onto pages with fit area `fit`, into `layout`; nested by their
// outlines when few and when that could give a layout better than
// `to_beat` (when given) and than the shelves.
void LayOut(const StripRims& rims, const StripGlue& glue, const std::vector<PieceCut>& cuts,
            const Eigen::Vector2d& fit, double overlap, const Layout* to_beat, Layout& layout)
{
  layout = Layout();
  const int last = static_cast<int>(rims.lower.rows()) - 1;
  for (size_t i = 0; i < cuts.size(); ++i) {
    const PieceCut& cut = cuts[i];
    layout.spans.push_back(Eigen::Vector2i(cut.a, cut.b));
    SheetPiece piece;
    MakePiece(rims, glue, cut.a, cut.b, static_cast<int>(i) + 1, cut.b < last, piece);
    Rigid frame = cut.fit.turn;
    frame.shift -= cut.fit.low;
    MovePiece(frame, piece);
    if (RectangleFits(cut.fit.size, fit.x(), fit.y())) {
      layout.pieces.push_back(piece);
      continue;
    }
    layout.tiled = true;
    std::vector<SheetPiece> tiles;
    TilePiece(piece, cut.fit.size, fit.x(), fit.y(), overlap, tiles);
    layout.pieces.insert(layout.pieces.end(), tiles.begin(), tiles.end());
  }
  const int n = static_cast<int>(layout.pieces.size());
  layout.sizes.resize(n, 2);
  for (int i = 0; i < n; ++i) {
    const Eigen::MatrixX2d& cut = layout.pieces[i].cut;
    assert(cut.minCoeff() > -1e-6);
    layout.sizes.row(i) = cut.colwise().maxCoeff();
  }
  layout.pages = PackRectangles(layout.sizes, fit.x(), fit.y(), kSpacing, layout.placements);
  if (n > kMostNested)
    return;
  // Curved pieces waste the corners of their boxes; their outlines nest.
  std::vector<Eigen::MatrixX2d> outlines(n);
  double area = 0;
  for (int i = 0; i < n; ++i) {
    outlines[i] = layout.pieces[i].cut;
    area += std::abs(PolygonArea(outlines[i]));
  }
  const int least = static_cast<int>(std::ceil(area / (fit.x() * fit.y())));
  int most = layout.pages - 1;
  if (to_beat)
    most = std::min(most, n < static_cast<int>(to_beat->pieces.size()) ? to_beat->pages : to_beat->pages - 1);
  if (least > most)
    return;
  std::vector<NestPlacement> nest;
  const int pages = NestOutlines(outlines, fit.x(), fit.y(), kSpacing, most, nest);
  if (pages > 0 && pages < layout.pages) {
    layout.pages = pages;
    layout.nested = true;
    layout.nest = nest;
  }
}

// Pages and pieces packing would give for `cuts`, from their fit boxes
// alone: cheap enough to try many ways of cutting.
Layout Estimate(const std::vector<PieceCut>& cuts, const Eigen::Vector2d& fit)
{
  Layout layout;
  layout.sizes.resize(static_cast<Eigen::Index>(cuts.size()), 2);
  for (size_t i = 0; i < cuts.size(); ++i)
    layout.sizes.row(static_cast<Eigen::Index>(i)) = cuts[i].fit.size;
  layout.pieces.resize(cuts.size());
  layout.pages = PackRectangles(layout.sizes, fit.x(), fit.y(), kSpacing, layout.placements);
  return layout;
}

bool AllFit(const std::vector<PieceCut>& cuts, const Eigen::Vector2d& fit)
{
  return std::all_of(cuts.begin(), cuts.end(),
                     [&](const PieceCut& c) { return RectangleFits(c.fit.size, fit.x(), fit.y()); });
}

} // namespace

SheetProblem SheetOptionsProblem(const SheetOptions& options)
{
  const auto fault = [](SheetFault f, double limit = 0, double limit2 = 0) {
    SheetProblem problem;
    problem.fault = f;
    problem.limit = limit;
    problem.limit2 = limit2;
    return problem;
  };
  for (double side : {options.paper_width, options.paper_height})
    if (!(std::isfinite(side) && side > 0 && side <= kLargestPaper))
      return fault(SheetFault::kPaperSize, kLargestPaper);
  if (!(std::isfinite(options.margin) && options.margin >= 0))
    return fault(SheetFault::kMarginNegative);
  const double margin_bound = MarginBound(options);
  if (margin_bound <= 0)
    return fault(SheetFault::kPaperTooSmall, kLeastPrintWidth, kLeastFitHeight + TextBand(options));
  if (options.margin >= margin_bound)
    return fault(SheetFault::kMarginTooWide, std::floor(margin_bound));
  if (!(std::isfinite(options.glue) && options.glue >= 0))
    return fault(SheetFault::kGlueNegative);
  const Eigen::Vector2d fit = FitArea(options);
  const double glue_bound = fit.minCoeff() / 4;
  if (options.glue >= glue_bound)
    return fault(SheetFault::kGlueTooWide, std::floor(glue_bound));
  return SheetProblem();
}

void MakeSheets(const Eigen::MatrixXd& V, const Eigen::MatrixXd& Vuv, const std::vector<int>& outline,
                double h, double gap, const SheetOptions& options, Sheets& sheets)
{
  assert(!SheetOptionsProblem(options));
  sheets = Sheets();
  sheets.page_width = options.paper_width;
  sheets.page_height = options.paper_height;
  if (outline.empty())
    return;
  StripRims rims;
  ReadStripRims(Vuv, outline, rims);
  StripGlue glue;
  MakeStripGlue(V, rims, h - gap - 1e-9 * h, options.glue, glue);
  const Eigen::Vector2d fit = FitArea(options);
  const double overlap = std::max(kTileOverlap, options.glue);

  // Longest pieces first; then pieces short enough to stack in rows, which
  // waste less of their boxes when the strip curves.
  StripSupport support;
  MakeStripSupport(rims, glue, support);
  std::vector<PieceCut> cuts;
  std::vector<std::vector<PieceCut>> ways(1);
  CutStrip(rims, glue, support, fit.x(), fit.y(), ways[0]);
  const bool all_fit = AllFit(ways[0], fit);
  const size_t fewest = ways[0].size();
  // Pieces too long for a page are tiled: no boxes to estimate from.
  std::vector<Layout> estimates = {all_fit ? Estimate(ways[0], fit) : Layout()};
  if (all_fit)
    for (double part : kParts)
      for (const Eigen::Vector2d& box :
           {Eigen::Vector2d(fit.x(), fit.y() * part), Eigen::Vector2d(fit.x() * part, fit.y())}) {
        CutStrip(rims, glue, support, box.x(), box.y(), cuts);
        // Joins cost gluing: never more than twice the fewest pieces.
        if (!AllFit(cuts, fit) || cuts.size() > 2 * fewest)
          continue;
        ways.push_back(cuts);
        estimates.push_back(Estimate(cuts, fit));
      }
  // Pieces of one area, as many as the fewest and a few more: like pieces
  // nest against each other.
  if (all_fit && fewest <= static_cast<size_t>(kMostNested))
    for (size_t pieces = std::max<size_t>(fewest, 2);
         pieces <= std::min(2 * fewest, fewest + kMoreEvenPieces); ++pieces)
      if (CutStripEvenly(rims, glue, support, fit.x(), fit.y(), static_cast<int>(pieces), cuts)) {
        ways.push_back(cuts);
        estimates.push_back(Estimate(cuts, fit));
      }
  // The way whose boxes pack best is laid out first; when few pieces might
  // nest onto fewer pages, the others follow while any could still win.
  std::vector<int> order(ways.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int i, int j) { return Better(estimates[i], estimates[j]); });
  Layout best;
  LayOut(rims, glue, ways[order[0]], fit, overlap, nullptr, best);
  if (fewest <= static_cast<size_t>(kMostNested)) {
    Eigen::MatrixX2d strip;
    StripPolygon(rims, 0, static_cast<int>(rims.lower.rows()) - 1, strip);
    const int least = static_cast<int>(std::ceil(std::abs(PolygonArea(strip)) / (fit.x() * fit.y()) - 1e-12));
    const auto could_win = [&](size_t pieces) {
      return least < best.pages || (least == best.pages && pieces < best.pieces.size());
    };
    for (size_t k = 1; k < order.size(); ++k)
      if (could_win(ways[order[k]].size())) {
        Layout trial;
        LayOut(rims, glue, ways[order[k]], fit, overlap, &best, trial);
        if (Better(trial, best))
          best = trial;
      }
  }
  // A strip nearly a page wide fits only turned across a page, a few steps
  // to each; tiles of pieces longer than a page may waste less.
  const double widest = (rims.upper - rims.lower).rowwise().norm().maxCoeff();
  if (!all_fit || widest > fit.minCoeff() / 2)
    for (int across = 2; across <= kMostTilesAcross; ++across) {
      CutStripForTiles(rims, glue, support, fit.x(), fit.y(), overlap, across, cuts);
      Layout trial;
      LayOut(rims, glue, cuts, fit, overlap, &best, trial);
      if (Better(trial, best))
        best = trial;
    }

  sheets.tiled = best.tiled;
  sheets.pieces = static_cast<int>(best.pieces.size());
  sheets.spans = best.spans;
  sheets.pages.resize(best.pages);
  for (size_t i = 0; i < best.pieces.size(); ++i) {
    const Placement& place = best.placements[i];
    Rigid motion;
    int page = place.page;
    if (best.nested) {
      motion = best.nest[i].motion;
      page = best.nest[i].page;
    } else if (place.turned) {
      motion.angle = kPi / 2;
      motion.shift = Eigen::Vector2d(best.sizes(static_cast<Eigen::Index>(i), 1), 0);
    }
    const Eigen::Vector2d at = best.nested ? Eigen::Vector2d::Zero() : place.at;
    motion = ComposeRigid(motion, Rigid{0, at + Eigen::Vector2d(options.margin, options.margin)});
    SheetPiece piece = best.pieces[i];
    MovePiece(motion, piece);
    for (SheetText& text : piece.texts)
      UprightText(text);
    sheets.pages[page].pieces.push_back(piece);
  }
  for (int page = 0; page < best.pages; ++page)
    MakePageTexts(options, page + 1, best.pages, sheets.pages[page]);
}

int PageAreaBound(const Eigen::MatrixXd& Vuv, const std::vector<int>& outline, const SheetOptions& options)
{
  if (outline.empty())
    return 0;
  StripRims rims;
  ReadStripRims(Vuv, outline, rims);
  Eigen::MatrixX2d strip;
  StripPolygon(rims, 0, static_cast<int>(rims.lower.rows()) - 1, strip);
  const double printable =
      (options.paper_width - 2 * options.margin) * (options.paper_height - 2 * options.margin);
  return std::max(1, static_cast<int>(std::ceil(std::abs(PolygonArea(strip)) / printable - 1e-12)));
}
