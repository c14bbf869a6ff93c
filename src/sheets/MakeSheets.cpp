// The entry points of the sheet layout: options checked, the strip cut in
// several ways and the way with fewest pages (then fewest joins) laid out.
#include "MakeSheets.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <climits>
#include <cmath>
#include <memory>
#include <numeric>
#include <utility>

#include "InRanges.h"
#include "PieceMarks.h"
#include "ProfilePacking.h"
#include "Pi.h"
#include "SheetGeometry.h"
#include "SheetNesting.h"
#include "SheetPacking.h"
#include "SheetTiles.h"
#include "SmallStackThread.h"
#include "StripCuts.h"
#include "StripTrim.h"
#include "Workers.h"

namespace {

constexpr double kLargestPaper = 10000; // mm
constexpr double kLeastPrintWidth = 80; // mm: the check line, its label and the page count
constexpr double kLeastFitHeight = 30;  // mm left for pieces above the text band
constexpr double kSpacing = 1;          // mm between pieces on a page
constexpr double kTileOverlap = 10;     // mm, or the glue width if larger
// Rows of the fit area that shorter pieces are cut to, so that rows of them
// stack. Each is a pass over the whole strip.
constexpr std::array<int, 3> kParts = {2, 3, 4};
// A strip of this many longest pieces or more is cut to the row boxes that
// three stretches of so many pieces each show to be best, and to those
// within a share of them.
// A strip narrow enough for more rows than this across the fit area is cut
// to rows of about its width first.
constexpr int kManyRows = 6;
constexpr int kSampledAbove = 90;
constexpr int kSampledPieces = 12;
constexpr double kSampledSlack = 0.03;
constexpr int kSampledPages = 6, kMostSampleRepeats = 16; // sampled pieces packed onto so many pages
constexpr int kMostTilesAcross = 4;
// Pieces of one area or one length, from one fewer than the fewest that
// cuts as long as fit allow to this many more.
constexpr int kMoreEvenPieces = 6;
// A pass over fewer rungs than this costs less than starting a thread.
constexpr int kRungsPerThread = 5000;
// A strip of this many rungs keeps threads standing by through its layout.
constexpr int kRungsForWorkers = 30000;
// Pages of this many pieces are freed beside the work.
constexpr int kManyPiecesToFree = 200;
// Pieces moved onto their pages by a thread: each a microsecond.
constexpr int kMovesPerThread = 100;
// Fewer pieces are marked before they are packed, on one thread.
constexpr int kPiecesSideBySide = 100;
// Pieces drawn and measured side by side, each a few microseconds.
constexpr int kPiecesMeasuredPerThread = 100;
constexpr int kMostNested = 60; // pieces: nesting more would cost more than the strip's unrolling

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
  bool nested = false; // `nest` places the pieces by their outlines, not `placements`
  std::vector<NestPlacement> nest;
  std::vector<Eigen::Vector2i> spans; // rungs of each piece number, as in Sheets
  bool numbered = true;               // every piece carries its number: none is a sliver
};

// Pages a layout whose every piece carries its number may take for each
// page of one with a piece too small for it. Cut to rows, a strip cut flat
// ends in a taper too narrow for any number over a piece's length, at both
// ends; cuts that number those pieces can take several times the paper.
constexpr double kNumberedPages = 1.25;

bool Better(const Layout& a, const Layout& b)
{
  if (a.numbered != b.numbered) {
    const Layout& numbered = a.numbered ? a : b;
    const Layout& other = a.numbered ? b : a;
    return (numbered.pages <= kNumberedPages * other.pages) == a.numbered;
  }
  // Boxes, one per piece, are all an estimate has.
  return a.pages < b.pages || (a.pages == b.pages && a.sizes.rows() < b.sizes.rows());
}

// The joins of piece `i` (from 0) of `count` cut from a strip whose ends
// are one seam when `seam`: join k joins pieces k and k + 1, and the seam,
// when there is one, is join `count`, from the last piece back to the first.
PieceJoins JoinsOf(int i, int count, bool seam)
{
  PieceJoins joins;
  joins.start = i > 0 ? i : (seam ? count : 0);
  joins.end = i + 1 < count ? i + 1 : (seam ? count : 0);
  joins.tab = i + 1 < count || seam;
  return joins;
}

// The motion that turns piece `cut` into its frame, from the origin.
Rigid FrameOf(const PieceCut& cut)
{
  Rigid frame = cut.fit.turn;
  frame.shift -= cut.fit.low;
  return frame;
}

// Pieces of `cuts`, each moved into its frame (tiled when it does not fit),
// packed onto pages with fit area `fit`, into `layout`; nested by their
// outlines when `most_nested` or fewer and when that could give a layout
// better than `to_beat` (when given) and than the shelves.
void LayOut(const StripRims& rims, const StripGlue& glue, const std::vector<PieceCut>& cuts,
            const Eigen::Vector2d& fit, double overlap, const Layout* to_beat, int most_nested,
            Workers* workers, Layout& layout)
{
  layout = Layout();
  const int count = static_cast<int>(cuts.size());
  // A piece whole on a page gets its texts and marks while its outline is
  // made and the pages are packed, which read only outlines. A piece to be
  // tiled needs them first.
  struct Waiting {
    int cut = 0, piece = 0;
    Rigid frame;
  };
  std::vector<Waiting> waiting;
  waiting.reserve(cuts.size());
  for (int i = 0; i < count; ++i)
    if (RectangleFits(cuts[i].fit.size, fit.x(), fit.y()))
      waiting.push_back(Waiting{i, 0, FrameOf(cuts[i])});
  // Each waiting piece's texts and marks, in a piece of their own moved as
  // its outline is.
  std::vector<SheetPiece> marks(waiting.size());
  bool numbered = true;
  const auto mark = [&]() {
    for (size_t k = 0; k < waiting.size(); ++k) {
      const PieceCut& cut = cuts[waiting[k].cut];
      numbered &= MarkPiece(rims, cut.a, cut.b, waiting[k].cut + 1, JoinsOf(waiting[k].cut, count, rims.seam),
                            marks[k]);
      MovePiece(waiting[k].frame, marks[k]);
    }
  };
  // Without glue, a whole piece's outlines are the strip's own polygon, of a
  // size known at once: room for them is made here and they are drawn on
  // the threads, which then allocate nothing (memory fresh to a thread
  // costs it more than the drawing). With glue the flaps decide the size.
  const bool drawn_apart = glue.width <= 0;
  const auto draw = [&](const PieceCut& cut, const Rigid& frame, SheetPiece& piece) {
    PieceOutline(rims, glue, cut.a, cut.b, JoinsOf(piece.number - 1, count, rims.seam).tab, piece);
    if (glue.width > 0 || piece.cut.rows() != 2 * (cut.b - cut.a + 1)) {
      StripPolygon(rims, cut.a, cut.b, piece.print[0]);
      MovePiece(frame, piece);
      return;
    }
    // Without glue and with no point repeated, the cut outline is the
    // strip's polygon that is printed: turned once, and copied.
    std::vector<Eigen::MatrixX2d> print;
    print.swap(piece.print);
    MovePiece(frame, piece);
    piece.print.swap(print);
    piece.print[0] = piece.cut;
  };
  int n = 0;
  std::vector<double> areas;
  std::vector<UprightStand> stands;
  // The pieces, each with its box, area and upright stand on shelves.
  const auto make = [&]() {
    layout.pieces.reserve(cuts.size());
    for (int i = 0, k = 0; i < count; ++i) {
      const PieceCut& cut = cuts[i];
      layout.spans.push_back(Eigen::Vector2i(rims.rungs[cut.a], rims.rungs[cut.b]));
      SheetPiece piece;
      piece.number = i + 1;
      piece.print.resize(1);
      if (k < static_cast<int>(waiting.size()) && waiting[k].cut == i) {
        waiting[k].piece = static_cast<int>(layout.pieces.size());
        if (drawn_apart) {
          const Eigen::Index points = 2 * (cut.b - cut.a + 1);
          piece.cut.resize(points, 2);
          piece.print[0].resize(points, 2);
        } else {
          draw(cut, waiting[k].frame, piece);
        }
        layout.pieces.push_back(std::move(piece));
        ++k;
        continue;
      }
      layout.numbered &= MarkPiece(rims, cut.a, cut.b, i + 1, JoinsOf(i, count, rims.seam), piece);
      draw(cut, FrameOf(cut), piece);
      layout.tiled = true;
      std::vector<SheetPiece> tiles;
      TilePiece(piece, cut.fit.size, fit.x(), fit.y(), overlap, tiles);
      layout.pieces.insert(layout.pieces.end(), tiles.begin(), tiles.end());
    }
    // Side by side, each outline drawn first when room was made for it, and
    // read while at hand.
    n = static_cast<int>(layout.pieces.size());
    std::vector<int> drawn_from(n, -1); // the waiting piece drawn there
    if (drawn_apart)
      for (size_t k = 0; k < waiting.size(); ++k)
        drawn_from[waiting[k].piece] = static_cast<int>(k);
    layout.sizes.resize(n, 2);
    areas.resize(n);
    stands.resize(n);
    InRanges(
        n, kPiecesMeasuredPerThread,
        [&](int begin, int end) {
          for (int i = begin; i < end; ++i) {
            if (drawn_from[i] >= 0) {
              const Waiting& w = waiting[drawn_from[i]];
              draw(cuts[w.cut], w.frame, layout.pieces[i]);
            }
            const Eigen::MatrixX2d& cut = layout.pieces[i].cut;
            assert(cut.minCoeff() > -1e-6);
            layout.sizes.row(i) = cut.colwise().maxCoeff();
            areas[i] = std::abs(PolygonArea(cut));
            StandUpright(cut, fit.x(), fit.y(), kSpacing, stands[i]);
          }
        },
        workers);
  };
  int boxed_pages = 0;
  // The pages of the pieces' boxes, then of their outlines when those could
  // do better, for pieces that all carry their numbers when `all_numbered`.
  const auto pack = [&](bool all_numbered) {
    double area = 0;
    for (int i = 0; i < n; ++i)
      area += areas[i];
    const int least = static_cast<int>(std::ceil(area / (fit.x() * fit.y())));
    // Pages that would make this layout better than `to_beat`; a way with
    // a sliver is kept only should no way be without one.
    int beat = INT_MAX;
    if (to_beat && to_beat->numbered == all_numbered)
      beat = n < static_cast<int>(to_beat->pieces.size()) ? to_beat->pages : to_beat->pages - 1;
    const bool shelves = (all_numbered || !to_beat || !to_beat->numbered) && least <= beat;
    // Pages that would make this layout better than the boxes too, once
    // their pages are known: 0 when it cannot be.
    std::atomic<int> most(beat);
    const auto boxes = [&]() {
      layout.pages = boxed_pages =
          PackRectangles(layout.sizes, fit.x(), fit.y(), kSpacing, layout.placements);
      const int better = std::min(beat, layout.pages - 1);
      most.store(least > better ? 0 : better);
    };
    if (!shelves) {
      boxes();
      return;
    }
    // Curved pieces waste the corners of their boxes: in shelves by their
    // outlines, the long arcs of a narrow strip stand in each other's
    // hollows; and few pieces nest.
    // The pieces lend their cut outlines to the packing and take them back:
    // a copy would be every point of the strip once more.
    std::vector<Eigen::MatrixX2d> outlines(n);
    for (int i = 0; i < n; ++i)
      outlines[i].swap(layout.pieces[i].cut);
    std::vector<NestPlacement> profiled;
    int shelved = -1;
    const auto shelve = [&](Workers* threads) {
      shelved = PackProfiles(outlines, stands, fit.x(), fit.y(), kSpacing, beat, profiled, threads, &most);
    };
    // With threads standing by, the boxes are packed beside the shelves,
    // which stop once past the pages the boxes leave them to beat.
    if (workers) {
      InRanges(2, 1, [&](int begin, int end) {
        for (int k = begin; k < end; ++k)
          k == 0 ? shelve(workers) : boxes();
      });
    } else {
      boxes();
      if (most.load() > 0)
        shelve(nullptr);
    }
    int better = most.load();
    if (better > 0 && shelved > 0 && shelved <= better) {
      layout.pages = shelved;
      layout.nested = true;
      layout.nest = std::move(profiled);
      better = shelved - 1;
    }
    if (n <= most_nested && better > 0 && least <= better) {
      std::vector<NestPlacement> nest;
      const int pages = NestOutlines(outlines, fit.x(), fit.y(), kSpacing, better, nest);
      if (pages > 0 && pages < layout.pages) {
        layout.pages = pages;
        layout.nested = true;
        layout.nest = nest;
      }
    }
    for (int i = 0; i < n; ++i)
      outlines[i].swap(layout.pieces[i].cut);
  };
  // Many pieces are marked while they are made and packed, the packing as
  // though every piece had its number: when one has not and that decides,
  // the packing by outlines is dropped as it would not have been made.
  if (count >= kPiecesSideBySide && (!to_beat || to_beat->numbered)) {
    InRanges(2, 1, [&](int begin, int end) {
      for (int k = begin; k < end; ++k)
        if (k == 0) {
          make();
          pack(true);
        } else {
          mark();
        }
    });
    layout.numbered &= numbered;
    if (!layout.numbered && to_beat && to_beat->numbered) {
      layout.pages = boxed_pages;
      layout.nested = false;
      layout.nest.clear();
    }
  } else {
    mark();
    make();
    layout.numbered &= numbered;
    pack(layout.numbered);
  }
  for (size_t k = 0; k < waiting.size(); ++k) {
    SheetPiece& piece = layout.pieces[waiting[k].piece];
    piece.texts = std::move(marks[k].texts);
    piece.marks = std::move(marks[k].marks);
  }
  // The stands' bands were made on the threads; freed one by one here, far
  // from where they were made, they would cost a fifth of making them.
  InRanges(
      n, kPiecesMeasuredPerThread,
      [&](int begin, int end) {
        for (int i = begin; i < end; ++i)
          stands[i] = UprightStand();
      },
      workers);
}

// The boxes of `cuts`, one row each.
Eigen::MatrixX2d CutBoxes(const std::vector<PieceCut>& cuts)
{
  Eigen::MatrixX2d sizes(static_cast<Eigen::Index>(cuts.size()), 2);
  for (size_t i = 0; i < cuts.size(); ++i)
    sizes.row(static_cast<Eigen::Index>(i)) = cuts[i].fit.size;
  return sizes;
}

bool AllFit(const std::vector<PieceCut>& cuts, const Eigen::Vector2d& fit)
{
  return std::all_of(cuts.begin(), cuts.end(),
                     [&](const PieceCut& c) { return RectangleFits(c.fit.size, fit.x(), fit.y()); });
}

bool SameCuts(const std::vector<PieceCut>& a, const std::vector<PieceCut>& b)
{
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](const PieceCut& x, const PieceCut& y) { return x.b == y.b; });
}

// Boxes that pieces are cut to fit besides the whole fit area: rows of the
// fit area across and down, in halves, thirds and quarters (`parts`), or
// as many rows as the strip's width (its longest rung `widest` and glue)
// leaves room for, so that short pieces of a long strip stack.
std::vector<Eigen::Vector2d> RowBoxes(double widest, const StripGlue& glue, const Eigen::Vector2d& fit,
                                      bool parts)
{
  std::vector<Eigen::Vector2d> boxes;
  const auto add = [&](int rows_across, int rows_down) {
    for (const Eigen::Vector2d& box :
         {Eigen::Vector2d(fit.x(), (fit.y() + kSpacing) / rows_across - kSpacing),
          Eigen::Vector2d((fit.x() + kSpacing) / rows_down - kSpacing, fit.y())})
      if (std::none_of(boxes.begin(), boxes.end(),
                       [&](const Eigen::Vector2d& b) { return (b - box).norm() < 1e-9; }))
        boxes.push_back(box);
  };
  // A piece lies across its box at least as wide as the strip: no more rows
  // than that leaves.
  const double width = widest + glue.width;
  const int across = width > 0 ? static_cast<int>(std::floor((fit.y() + kSpacing) / (width + kSpacing))) : 1;
  const int down = width > 0 ? static_cast<int>(std::floor((fit.x() + kSpacing) / (width + kSpacing))) : 1;
  if (parts) {
    for (const int share : kParts)
      if (share <= std::max(across, down))
        add(std::min(share, std::max(1, across)), std::min(share, std::max(1, down)));
    return boxes;
  }
  // A strip that leaves room for many rows stacks best in about as many,
  // and fewer would only cost passes over the strip.
  if (std::min(across, down) <= kManyRows)
    for (const int share : kParts)
      add(share, share);
  for (int extra = 0; extra < 2; ++extra)
    if (std::min(across, down) - extra > kParts.back())
      add(std::max(1, across - extra), std::max(1, down - extra));
  return boxes;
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

namespace {

// Pages and pieces cutting the whole strip to `box` would give, as
// stretches of it show: three, at its start, middle and end, each as long
// as kSampledPieces of the longest pieces `longest`. Their pieces (the last
// of each, cut short where the stretch ends, left out) are packed again and
// again onto several pages to see how many a page holds, unless they are
// more than `most_pieces`. Both are infinite when a step of a stretch fits
// neither the box nor, as cut for it, a page: the whole way would not be
// kept.
void SampledWay(const StripRims& rims, const StripGlue& glue, const StripSupport& support,
                const Eigen::Vector2d& fit, const std::vector<PieceCut>& longest, const Eigen::Vector2d& box,
                double most_pieces, double& pages, double& pieces)
{
  const int n = static_cast<int>(longest.size());
  std::vector<PieceCut> sample, part;
  int rungs = 0;
  for (const int from : {0, (n - kSampledPieces) / 2, n - kSampledPieces}) {
    const int first = longest[from].a, last = longest[from + kSampledPieces - 1].b;
    CutStretch(rims, glue, support, box.x(), box.y(), first, last, part);
    if (part.size() > 1)
      part.pop_back();
    rungs += part.back().b - first;
    sample.insert(sample.end(), part.begin(), part.end());
  }
  if (!AllFit(sample, fit)) {
    pages = pieces = INFINITY;
    return;
  }
  pieces = static_cast<double>(sample.size()) * (static_cast<double>(rims.lower.rows()) - 1) / rungs;
  // A way of too many pieces is passed over whatever its pages.
  if (pieces > most_pieces) {
    pages = INFINITY;
    return;
  }
  // Only the boxes are packed: sampled ways are weighed side by side, and
  // memory fresh to their threads is best kept small.
  Eigen::MatrixX2d sizes(static_cast<Eigen::Index>(sample.size()) * kMostSampleRepeats, 2);
  std::vector<Placement> placements;
  int repeats = 0, packed_pages = 0;
  while (repeats < kMostSampleRepeats && packed_pages < kSampledPages) {
    for (size_t i = 0; i < sample.size(); ++i)
      sizes.row(static_cast<Eigen::Index>(repeats * sample.size() + i)) = sample[i].fit.size;
    ++repeats;
    packed_pages = PackRectangles(sizes.topRows(static_cast<Eigen::Index>(repeats * sample.size())), fit.x(),
                                  fit.y(), kSpacing, placements);
  }
  // The last page is half full on the whole.
  pages = (packed_pages - 0.5) / repeats * pieces / static_cast<double>(sample.size());
}

// Of `boxes`, those that stretches of the strip show cut it onto fewest
// pages (then pieces), and any within a little of them.
std::vector<Eigen::Vector2d> BestBoxes(const StripRims& rims, const StripGlue& glue,
                                       const StripSupport& support, const Eigen::Vector2d& fit,
                                       const std::vector<PieceCut>& longest,
                                       const std::vector<Eigen::Vector2d>& boxes, Workers* workers)
{
  // Joins cost gluing: never more than twice the fewest pieces, with room
  // for the estimate to err.
  const double most_pieces = 2 * (1 - kSampledSlack) * static_cast<double>(longest.size());
  std::vector<double> pages(boxes.size()), pieces(boxes.size());
  double least = INFINITY;
  InRanges(
      static_cast<int>(boxes.size()), rims.lower.rows() >= kRungsPerThread ? 1 : INT_MAX,
      [&](int begin, int end) {
        for (int k = begin; k < end; ++k)
          SampledWay(rims, glue, support, fit, longest, boxes[k], most_pieces, pages[k], pieces[k]);
      },
      workers);
  for (size_t k = 0; k < boxes.size(); ++k)
    if (pieces[k] <= most_pieces)
      least = std::min(least, pages[k]);
  std::vector<Eigen::Vector2d> best;
  for (size_t k = 0; k < boxes.size(); ++k)
    if (pieces[k] <= most_pieces && pages[k] <= least * (1 + kSampledSlack))
      best.push_back(boxes[k]);
  return best;
}

// Threads for the passes side by side over a strip long enough to have
// them: started once, not for every pass. A shorter strip's few passes
// worth threads start their own: the threads standing by would cost more.
std::unique_ptr<Workers> LongStripWorkers(const std::vector<int>& outline)
{
  // A rung ends each step of the outline's four rim edges.
  if (outline.size() / 4 + 1 < kRungsForWorkers)
    return nullptr;
  return std::make_unique<Workers>(Cores() - 1);
}

// Many pieces' outlines, texts and marks take as long to free as a pass
// over their strip: the last pages a caller's Sheets held are let go on a
// thread of their own while the new ones are made, and waited for at the
// end (or should making them throw), so that nothing outlives the call.
struct LetGo {
  explicit LetGo(Sheets& sheets)
  {
    if (sheets.pieces >= kManyPiecesToFree) {
      try {
        freeing = SmallStackThread([old = std::move(sheets)]() mutable { old = Sheets(); });
      } catch (...) {
        // No thread to be had: they are freed here.
      }
    }
    sheets = Sheets();
  }
  ~LetGo()
  {
    if (freeing.joinable())
      freeing.join();
  }
  LetGo(const LetGo&) = delete;
  LetGo& operator=(const LetGo&) = delete;
  SmallStackThread freeing;
};

// How hard the search tries: MakeSheets passes over ways whose boxes show
// they cannot win and nests few pieces only; the yardstick lays out and
// nests every way in full.
struct Effort {
  bool prune = true;
  int most_nested = kMostNested;
};

// The strip of `rims` with `glue` cut in every way tried and the best
// layout of them for `options`, into `best`.
void Search(const StripRims& rims, const StripGlue& glue, const SheetOptions& options, const Effort& effort,
            Workers* workers, Layout& best)
{
  const Eigen::Vector2d fit = FitArea(options);
  const double overlap = std::max(kTileOverlap, options.glue);
  // Longest pieces first; then pieces short enough to stack in rows, which
  // waste less of their boxes when the strip curves.
  // With threads standing by, the support's blocks are made beside the
  // passes below, which wait for few of them: each pass is slower over the
  // strip than a few threads making them.
  StripSupport support;
  SupportMaking making;
  if (workers)
    StartStripSupport(rims, glue, support, making, workers);
  else
    MakeStripSupport(rims, glue, support);
  std::vector<PieceCut> cuts;
  std::vector<std::vector<PieceCut>> ways(1);
  // Of `boxes`, those a long strip is cut whole to: the ones that stretches
  // of the first way show to be best, each pass over it costing as much as
  // the others; on `threads` when given.
  const auto best_of = [&](const std::vector<Eigen::Vector2d>& boxes, Workers* threads) {
    return effort.prune && static_cast<int>(ways[0].size()) >= kSampledAbove
               ? BestBoxes(rims, glue, support, fit, ways[0], boxes, threads)
               : boxes;
  };
  // With threads standing by, the passes to rows of about the strip's
  // width, which need nothing of the first, start beside it; once its
  // stretches show which rows are best, the passes to the others stop.
  const double widest = support.widest;
  const std::vector<Eigen::Vector2d> rows = RowBoxes(widest, glue, fit, false);
  std::vector<std::vector<PieceCut>> row_cuts(workers ? rows.size() : 0);
  std::vector<Eigen::Vector2d> kept_rows;
  const std::unique_ptr<std::atomic<bool>[]> dropped(new std::atomic<bool>[rows.size()]());
  // The strip's area, a chain of sums as long as the strip, is taken beside
  // them too; the threads the passes leave make the support's blocks, and
  // so does the one that takes the area once it has.
  double area = 0;
  const int passes = 1 + static_cast<int>(row_cuts.size());
  const int makers = workers ? std::max(0, Cores() - passes - 1) : 0;
  InRanges(
      passes + (workers ? 1 : 0) + makers, 1,
      [&](int begin, int end) {
        for (int k = begin; k < end; ++k) {
          if (k > passes) {
            MakeSupportChunks(making);
            continue;
          }
          if (k == passes) {
            area = StripArea(rims);
            MakeSupportChunks(making);
            continue;
          }
          if (k > 0) {
            CutStrip(rims, glue, support, rows[k - 1].x(), rows[k - 1].y(), row_cuts[k - 1], &dropped[k - 1]);
            continue;
          }
          CutStrip(rims, glue, support, fit.x(), fit.y(), ways[0]);
          if (row_cuts.empty())
            continue;
          // The threads are taken: the stretches start their own.
          if (AllFit(ways[0], fit))
            kept_rows = best_of(rows, nullptr);
          for (size_t r = 0; r < rows.size(); ++r)
            if (std::find(kept_rows.begin(), kept_rows.end(), rows[r]) == kept_rows.end())
              dropped[r] = true;
        }
      },
      workers);
  FinishStripSupport(support);
  if (!workers)
    area = StripArea(rims);
  const bool all_fit = AllFit(ways[0], fit);
  const int fewest = static_cast<int>(ways[0].size());
  const auto add_way = [&]() {
    // Joins cost gluing: never more than twice the fewest pieces.
    if (!AllFit(cuts, fit) || static_cast<int>(cuts.size()) > 2 * fewest)
      return;
    for (const std::vector<PieceCut>& way : ways)
      if (SameCuts(way, cuts))
        return;
    ways.push_back(cuts);
  };
  if (all_fit) {
    const size_t before = ways.size();
    for (const bool parts : {false, true}) {
      // A narrow strip that curves hard fits no row about as wide as
      // itself: then halves, thirds and quarters of the fit area.
      if (parts && ways.size() > before)
        break;
      const std::vector<Eigen::Vector2d> boxes = parts ? best_of(RowBoxes(widest, glue, fit, parts), workers)
                                                 : row_cuts.empty() ? best_of(rows, workers)
                                                                    : kept_rows;
      std::vector<std::vector<PieceCut>> cut(boxes.size());
      if (!parts && !row_cuts.empty()) {
        // The boxes kept come in the order of the rows.
        for (size_t k = 0, r = 0; k < boxes.size(); ++k, ++r) {
          while (rows[r] != boxes[k])
            ++r;
          cut[k] = std::move(row_cuts[r]);
        }
      } else {
        // Each box's pass over the strip stands alone. Room for the most
        // pieces a way may have is made here, so that the passes need none.
        for (std::vector<PieceCut>& c : cut)
          c.reserve(2 * fewest + 1);
        InRanges(
            static_cast<int>(boxes.size()), rims.lower.rows() >= kRungsPerThread ? 1 : INT_MAX,
            [&](int begin, int end) {
              for (int k = begin; k < end; ++k)
                CutStrip(rims, glue, support, boxes[k].x(), boxes[k].y(), cut[k]);
            },
            workers);
      }
      for (std::vector<PieceCut>& c : cut) {
        cuts = std::move(c);
        add_way();
      }
    }
  }
  // Pieces of one area, and of one length, from one fewer than the fewest
  // to a few more: like pieces nest against each other, and shorter ones
  // stack. Worth it where their outlines are nested.
  if (all_fit && fewest <= effort.most_nested) {
    Eigen::VectorXd totals;
    for (const EvenShare share : {EvenShare::kArea, EvenShare::kLength}) {
      ShareTotals(rims, share, totals);
      for (int pieces = std::max(1, fewest - 1); pieces <= std::min(2 * fewest, fewest + kMoreEvenPieces);
           ++pieces)
        if (CutStripEvenly(rims, glue, support, totals, fit.x(), fit.y(), pieces, cuts))
          add_way();
      // Pieces two thirds and half as long as the longest, as many joins as
      // are allowed: a long curved piece wastes most of its box, and rows
      // of the strip's own width are more pieces still.
      for (const int pieces : {(3 * fewest + 1) / 2, 2 * fewest})
        if (pieces > fewest + kMoreEvenPieces &&
            CutStripEvenly(rims, glue, support, totals, fit.x(), fit.y(), pieces, cuts))
          add_way();
    }
  }
  // The way whose boxes pack best is laid out first; when few pieces might
  // nest onto fewer pages, the others follow while any could still win.
  // Pieces too long for a page are tiled: no boxes to estimate from.
  // An estimate is the pages and pieces packing would give for a way, from
  // its pieces' boxes alone: cheap enough to try many ways of cutting. Each
  // way's boxes are packed across the page and down it side by side, and
  // the fewer pages kept, as PackRectangles keeps them.
  std::vector<Layout> estimates(ways.size());
  std::vector<std::array<int, 2>> packed(ways.size());
  InRanges(
      2 * static_cast<int>(ways.size()), workers ? 1 : INT_MAX,
      [&](int begin, int end) {
        for (int t = begin; t < end; ++t) {
          const int k = t / 2;
          const bool down = t % 2 == 1;
          if (!AllFit(ways[k], fit))
            continue;
          Eigen::MatrixX2d sizes = CutBoxes(ways[k]);
          packed[k][down] = PackedPages(sizes, fit.x(), fit.y(), kSpacing, down);
          if (!down)
            estimates[k].sizes = std::move(sizes);
        }
      },
      workers);
  for (size_t k = 0; k < ways.size(); ++k)
    if (AllFit(ways[k], fit))
      estimates[k].pages = std::min(packed[k][0], packed[k][1]);
  std::vector<int> order(ways.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int i, int j) { return Better(estimates[i], estimates[j]); });
  LayOut(rims, glue, ways[order[0]], fit, overlap, nullptr, effort.most_nested, workers, best);
  const int least = static_cast<int>(std::ceil(std::abs(area) / (fit.x() * fit.y()) - 1e-12));
  const auto could_win = [&](size_t k) {
    const Layout& estimate = estimates[order[k]];
    const size_t pieces = ways[order[k]].size();
    if (!effort.prune || !best.numbered)
      return true;
    // Shelves give what they give; nesting only where it applies.
    const int reach = static_cast<int>(pieces) <= effort.most_nested ? least : estimate.pages;
    return reach < best.pages || (reach == best.pages && pieces < best.pieces.size());
  };
  const auto try_way = [&](const std::vector<PieceCut>& way) {
    Layout trial;
    LayOut(rims, glue, way, fit, overlap, effort.prune ? &best : nullptr, effort.most_nested, workers, trial);
    if (Better(trial, best))
      best = std::move(trial);
  };
  for (size_t k = 1; k < order.size(); ++k)
    if (could_win(k))
      try_way(ways[order[k]]);
  // A strip nearly a page wide fits only turned across a page, a few steps
  // to each; tiles of pieces longer than a page may waste less.
  if (!all_fit || widest > fit.minCoeff() / 2)
    for (int across = 2; across <= kMostTilesAcross; ++across) {
      CutStripForTiles(rims, glue, support, fit.x(), fit.y(), overlap, across, cuts);
      try_way(cuts);
    }
}

} // namespace

void MakeSheets(const Eigen::MatrixXd& V, const Eigen::MatrixXd& Vuv, const std::vector<int>& outline,
                double h, double gap, const SheetOptions& options, Sheets& sheets)
{
  assert(!SheetOptionsProblem(options));
  const LetGo last_pages(sheets);
  sheets.page_width = options.paper_width;
  sheets.page_height = options.paper_height;
  if (outline.empty())
    return;
  const std::unique_ptr<Workers> workers = LongStripWorkers(outline);
  StripRims rims;
  ReadPageRims(V, Vuv, outline, h, gap, rims, workers.get());
  StripGlue glue;
  MakeStripGlue(rims, h - gap - 1e-9 * h, options.glue, glue);
  Layout best;
  Search(rims, glue, options, Effort(), workers.get(), best);

  sheets.tiled = best.tiled;
  sheets.pieces = static_cast<int>(best.pieces.size());
  sheets.spans = best.spans;
  // Pages in the order of the lowest piece each holds: piece 1, the
  // bottom, on page 1, and each page's pieces in their order.
  std::vector<int> page_of(best.pieces.size()), first_piece(best.pages, INT_MAX);
  for (size_t i = 0; i < best.pieces.size(); ++i) {
    page_of[i] = best.nested ? best.nest[i].page : best.placements[i].page;
    first_piece[page_of[i]] = std::min(first_piece[page_of[i]], static_cast<int>(i));
  }
  std::vector<int> pages_in_order(best.pages);
  std::iota(pages_in_order.begin(), pages_in_order.end(), 0);
  std::stable_sort(pages_in_order.begin(), pages_in_order.end(),
                   [&](int p, int q) { return first_piece[p] < first_piece[q]; });
  std::vector<int> renumbered(best.pages);
  for (int k = 0; k < best.pages; ++k)
    renumbered[pages_in_order[k]] = k;
  // Each page's pieces in their order, each moved to its place, and then
  // its texts: pages side by side, each with about as many pieces as a
  // thread's share is worth.
  std::vector<std::vector<int>> on_page(best.pages);
  for (size_t i = 0; i < best.pieces.size(); ++i)
    on_page[renumbered[page_of[i]]].push_back(static_cast<int>(i));
  sheets.pages.resize(best.pages);
  const int pieces = static_cast<int>(best.pieces.size());
  // The last work side by side: the threads end as soon as it is done,
  // while the call returns.
  if (workers)
    workers->EndAfterNext();
  InRanges(
      best.pages, std::max(1, kMovesPerThread * best.pages / std::max(1, pieces)),
      [&](int begin, int end) {
        for (int page = begin; page < end; ++page) {
          SheetPage& sheet = sheets.pages[page];
          sheet.pieces.reserve(on_page[page].size());
          for (const int i : on_page[page]) {
            const Placement& place = best.placements[i];
            Rigid motion;
            if (best.nested) {
              motion = best.nest[i].motion;
            } else if (place.turned) {
              motion.angle = kPi / 2;
              motion.shift = Eigen::Vector2d(best.sizes(i, 1), 0);
            }
            const Eigen::Vector2d at = best.nested ? Eigen::Vector2d::Zero() : place.at;
            motion = ComposeRigid(motion, Rigid{0, at + Eigen::Vector2d(options.margin, options.margin)});
            MovePiece(motion, best.pieces[i]);
            for (SheetText& text : best.pieces[i].texts)
              UprightText(text);
            sheet.pieces.push_back(std::move(best.pieces[i]));
          }
          MakePageTexts(options, page + 1, best.pages, sheet);
        }
      },
      workers.get());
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

int SearchedPages(const Eigen::MatrixXd& V, const Eigen::MatrixXd& Vuv, const std::vector<int>& outline,
                  double h, double gap, const SheetOptions& options)
{
  if (outline.empty())
    return 0;
  const std::unique_ptr<Workers> workers = LongStripWorkers(outline);
  StripRims rims;
  ReadPageRims(V, Vuv, outline, h, gap, rims, workers.get());
  StripGlue glue;
  MakeStripGlue(rims, h - gap - 1e-9 * h, options.glue, glue);
  Effort effort;
  effort.prune = false;
  effort.most_nested = 4 * kMostNested;
  Layout best;
  Search(rims, glue, options, effort, workers.get(), best);
  return best.pages;
}
