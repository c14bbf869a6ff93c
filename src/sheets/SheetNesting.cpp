#include "SheetNesting.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "Pi.h"
#include "PolygonClipping.h"

namespace {

constexpr double kCell = 0.5; // mm: fine enough that the grid wastes little of a page
constexpr double kSlack = 1e-9;
constexpr int kHoleStride = 2; // cells between the places tried below what rests on the skyline

// One outline in one quarter turn, as grid cells.
struct Shape {
  Rigid turn; // from the outline's frame, its low corner to the origin
  Eigen::Vector2d size = Eigen::Vector2d::Zero();
  int cols = 0, rows = 0, words = 0;
  std::vector<uint64_t> bits; // cells it touches, `words` per row
  std::vector<int> top;       // per column the first row it touches, `rows` where none
  int grow = 0;               // cells the grown outline may add on every side
  std::vector<char> grown;    // cells within the spacing, (cols + 2 grow) x (rows + 2 grow), column-major
  int cells = 0;              // cells it touches
};

struct Page {
  std::vector<uint64_t> bits; // cells taken or within the spacing of a piece
  std::vector<int> sky;       // per column the row below the lowest taken cell
  int free = 0;
};

// Marks the cells of `cols` x `rows` (column-major in `cells`, which holds
// them already) that the closed polygon `P` touches: those its edges pass
// through and those whose middles lie inside it. `P` lies in [0, cols] x
// [0, rows] cells, or partly beyond, which is left out.
void MarkPolygon(const Eigen::MatrixX2d& P, int cols, int rows, std::vector<char>& cells)
{
  const auto mark = [&](int i, int j) {
    if (i >= 0 && i < cols && j >= 0 && j < rows)
      cells[static_cast<size_t>(i) * rows + j] = 1;
  };
  const Eigen::Index n = P.rows();
  std::vector<std::pair<int, double>> crossings; // row, and where an edge crosses its middle line
  for (Eigen::Index e = 0; e < n; ++e) {
    const Eigen::Vector2d p = P.row(e) / kCell, q = P.row((e + 1) % n) / kCell;
    const double x0 = std::min(p.x(), q.x()), x1 = std::max(p.x(), q.x());
    for (int i = static_cast<int>(std::floor(x0)); i <= static_cast<int>(std::floor(x1)); ++i) {
      double ya = std::min(p.y(), q.y()), yb = std::max(p.y(), q.y());
      if (x1 - x0 > 1e-12) {
        const double xa = std::max(x0, static_cast<double>(i)), xb = std::min(x1, i + 1.0);
        const double y_at_a = p.y() + (q.y() - p.y()) * (xa - p.x()) / (q.x() - p.x());
        const double y_at_b = p.y() + (q.y() - p.y()) * (xb - p.x()) / (q.x() - p.x());
        ya = std::min(y_at_a, y_at_b);
        yb = std::max(y_at_a, y_at_b);
      }
      for (int j = static_cast<int>(std::floor(ya)); j <= static_cast<int>(std::floor(yb)); ++j)
        mark(i, j);
    }
    const int j0 = std::max(0, static_cast<int>(std::floor(std::min(p.y(), q.y()) - 0.5)));
    const int j1 = std::min(rows - 1, static_cast<int>(std::ceil(std::max(p.y(), q.y()))));
    for (int j = j0; j <= j1; ++j) {
      const double y = j + 0.5;
      if ((p.y() <= y) != (q.y() <= y))
        crossings.emplace_back(j, p.x() + (q.x() - p.x()) * (y - p.y()) / (q.y() - p.y()));
    }
  }
  std::sort(crossings.begin(), crossings.end());
  for (size_t k = 0; k + 1 < crossings.size(); ++k) {
    const auto [j, from] = crossings[k];
    // Middle lines cross the outline an even number of times: in pairs.
    if (crossings[k + 1].first != j)
      continue;
    const int first = std::max(0, static_cast<int>(std::ceil(from - 0.5)));
    const int last = std::min(cols - 1, static_cast<int>(std::floor(crossings[k + 1].second - 0.5)));
    for (int i = first; i <= last; ++i)
      cells[static_cast<size_t>(i) * rows + j] = 1;
    ++k;
  }
}

// `outline` turned by `angle` (radians) with its low corner moved to the
// origin, as cells, into `shape`; `grown`, the outline grown by the
// spacing in its own frame, turned and moved alike, gives the cells within
// the spacing.
void MakeShape(const Eigen::MatrixX2d& outline, const std::vector<Eigen::MatrixX2d>& grown, double angle,
               double spacing, Shape& shape)
{
  shape = Shape();
  Eigen::MatrixX2d turned;
  MoveRigid(outline, Rigid{angle, Eigen::Vector2d::Zero()}, turned);
  const Eigen::Vector2d low = turned.colwise().minCoeff();
  shape.turn = Rigid{angle, -low};
  turned.rowwise() -= low.transpose();
  shape.size = turned.colwise().maxCoeff();
  shape.cols = static_cast<int>(std::floor(shape.size.x() / kCell)) + 1;
  shape.rows = static_cast<int>(std::floor(shape.size.y() / kCell)) + 1;
  shape.words = (shape.cols + 63) / 64;
  std::vector<char> cells(static_cast<size_t>(shape.cols) * shape.rows, 0);
  MarkPolygon(turned, shape.cols, shape.rows, cells);
  shape.bits.assign(static_cast<size_t>(shape.rows) * shape.words, 0);
  shape.top.assign(shape.cols, shape.rows);
  // Locals, since the cells are chars, through which the compiler must
  // assume any member could change.
  const int cols = shape.cols, rows = shape.rows, words = shape.words;
  uint64_t* bits = shape.bits.data();
  int* top = shape.top.data();
  int touched = 0;
  for (int i = 0; i < cols; ++i) {
    const char* column = cells.data() + static_cast<size_t>(i) * rows;
    const uint64_t bit = uint64_t{1} << (i % 64);
    for (int j = 0; j < rows; ++j)
      if (column[j]) {
        bits[static_cast<size_t>(j) * words + i / 64] |= bit;
        top[i] = std::min(top[i], j);
        ++touched;
      }
  }
  shape.cells = touched;
  // The grown outline reaches at most this many cells past the shape's box
  // on every side; a cell any of it touches holds a point within the
  // spacing, so placements are safe by construction.
  const int g = static_cast<int>(std::ceil((spacing + 2 * kGrowthOvershoot) / kCell));
  shape.grow = g;
  const int gc = shape.cols + 2 * g, gr = shape.rows + 2 * g;
  shape.grown.assign(static_cast<size_t>(gc) * gr, 0);
  const Rigid into_grid = ComposeRigid(shape.turn, Rigid{0, Eigen::Vector2d(g * kCell, g * kCell)});
  for (const Eigen::MatrixX2d& part : grown) {
    Eigen::MatrixX2d placed;
    MoveRigid(part, into_grid, placed);
    MarkPolygon(placed, gc, gr, shape.grown);
  }
}

struct Grid {
  int cols = 0, rows = 0, words = 0;
  double width = 0, height = 0;
};

Page EmptyPage(const Grid& grid)
{
  Page page;
  page.bits.assign(static_cast<size_t>(grid.rows) * grid.words, 0);
  page.sky.assign(grid.cols, 0);
  page.free = grid.cols * grid.rows;
  return page;
}

// Whether `shape` with its low corner at cell (x, y) touches a taken cell.
bool Collides(const Grid& grid, const Page& page, const Shape& shape, int x, int y)
{
  const int s = x % 64;
  for (int r = 0; r < shape.rows; ++r) {
    const uint64_t* row = &page.bits[static_cast<size_t>(y + r) * grid.words + x / 64];
    const uint64_t* mine = &shape.bits[static_cast<size_t>(r) * shape.words];
    for (int q = 0; q < shape.words; ++q) {
      const uint64_t b = mine[q];
      if (b && ((row[q] & (b << s)) || (s && (row[q + 1] & (b >> (64 - s))))))
        return true;
    }
  }
  return false;
}

// Takes the cells of `shape` at (x, y) and those within the spacing.
void Take(const Grid& grid, const Shape& shape, int x, int y, Page& page)
{
  const int gc = shape.cols + 2 * shape.grow, gr = shape.rows + 2 * shape.grow;
  for (int i = 0; i < gc; ++i) {
    const int col = x - shape.grow + i;
    if (col < 0 || col >= grid.cols)
      continue;
    for (int j = 0; j < gr; ++j) {
      const int row = y - shape.grow + j;
      if (row < 0 || row >= grid.rows || !shape.grown[static_cast<size_t>(i) * gr + j])
        continue;
      uint64_t& word = page.bits[static_cast<size_t>(row) * grid.words + col / 64];
      const uint64_t bit = uint64_t{1} << (col % 64);
      page.free -= (word & bit) ? 0 : 1;
      word |= bit;
      page.sky[col] = std::max(page.sky[col], row + 1);
    }
  }
}

struct Spot {
  bool found = false;
  int shape = 0, x = 0, y = 0;
  double bottom = INFINITY, left = INFINITY; // mm: how low it reaches (with what it leaves empty when snug)
};

bool Lower(double bottom, double left, const Spot& than)
{
  return bottom < than.bottom - kSlack || (bottom < than.bottom + kSlack && left < than.left - kSlack);
}

// How a piece's place on a page is chosen: the lowest, then leftmost; or
// where it lies snug against what is placed, its bottom counted as low as
// it reaches plus the empty band it leaves above it on average, so that a
// curved piece settles into the hollow of the one before rather than beside
// it.
enum class Choice { kLowest, kSnug };

// The best free place on `page` for `shape` (number `index`) by `choice`,
// when better than `best`, into `best`. Resting on the skyline always
// fits; below it, holes are searched on a coarser lattice.
void FindSpot(const Grid& grid, const Page& page, const Shape& shape, int index, Choice choice, Spot& best)
{
  const int x_most = std::min(grid.cols - shape.cols,
                              static_cast<int>(std::floor((grid.width - shape.size.x()) / kCell + kSlack)));
  const int y_most = std::min(grid.rows - shape.rows,
                              static_cast<int>(std::floor((grid.height - shape.size.y()) / kCell + kSlack)));
  if (x_most < 0 || y_most < 0)
    return;
  const auto consider = [&](int x, int y) {
    const double bottom = y * kCell + shape.size.y(), left = x * kCell;
    if (Lower(bottom, left, best))
      best = Spot{true, index, x, y, bottom, left};
  };
  for (int x = 0; x <= x_most; ++x) {
    int y = 0;
    for (int i = 0; i < shape.cols; ++i)
      if (shape.top[i] < shape.rows)
        y = std::max(y, page.sky[x + i] - shape.top[i]);
    if (y > y_most)
      continue;
    if (choice == Choice::kLowest) {
      consider(x, y);
      continue;
    }
    long long empty = 0; // cells between the skyline and the piece
    for (int i = 0; i < shape.cols; ++i)
      if (shape.top[i] < shape.rows)
        empty += y + shape.top[i] - page.sky[x + i];
    const double bottom =
        y * kCell + shape.size.y() + static_cast<double>(empty) * kCell * kCell / shape.size.x();
    if (Lower(bottom, x * kCell, best))
      best = Spot{true, index, x, y, bottom, x * kCell};
  }
  for (int x = 0; x <= x_most; x += kHoleStride) {
    const int y_limit = std::min(y_most, static_cast<int>(std::ceil((best.bottom - shape.size.y()) / kCell)));
    for (int y = 0; y <= y_limit; y += kHoleStride)
      if (!Collides(grid, page, shape, x, y)) {
        while (y > 0 && !Collides(grid, page, shape, x, y - 1))
          --y;
        consider(x, y);
        break;
      }
  }
}

} // namespace

namespace {

// The outlines in the order `order`, each on the first page where it fits
// at its best place by `choice` in any of its quarter turns `shapes` (four
// per outline), into `placements`; the pages, or -1 as NestOutlines.
int Nest(const Grid& grid, const std::vector<std::array<Shape, 4>>& shapes, const std::vector<int>& order,
         Choice choice, int most_pages, std::vector<NestPlacement>& placements)
{
  placements.assign(shapes.size(), NestPlacement());
  std::vector<Page> pages;
  for (int i : order) {
    Spot spot;
    int page = 0;
    for (; page <= static_cast<int>(pages.size()) && !spot.found; ++page) {
      if (page == static_cast<int>(pages.size())) {
        if (page == most_pages)
          return -1;
        pages.push_back(EmptyPage(grid));
      }
      for (int k = 0; k < 4; ++k)
        if (shapes[i][k].cells <= pages[page].free)
          FindSpot(grid, pages[page], shapes[i][k], k, choice, spot);
      if (!spot.found && pages[page].free == grid.cols * grid.rows)
        return -1; // fits no page in any quarter turn
    }
    --page;
    const Shape& shape = shapes[i][spot.shape];
    Take(grid, shape, spot.x, spot.y, pages[page]);
    placements[i].page = page;
    placements[i].motion =
        ComposeRigid(shape.turn, Rigid{0, Eigen::Vector2d(spot.x * kCell, spot.y * kCell)});
  }
  return static_cast<int>(pages.size());
}

} // namespace

int NestOutlines(const std::vector<Eigen::MatrixX2d>& outlines, double width, double height, double spacing,
                 int most_pages, std::vector<NestPlacement>& placements)
{
  const int n = static_cast<int>(outlines.size());
  placements.assign(n, NestPlacement());
  Grid grid;
  grid.width = width;
  grid.height = height;
  grid.cols = static_cast<int>(std::floor(width / kCell)) + 1;
  grid.rows = static_cast<int>(std::floor(height / kCell)) + 1;
  grid.words = grid.cols / 64 + 2; // a spare word for shifted rows
  std::vector<std::array<Shape, 4>> shapes(n);
  std::vector<double> area(n);
  for (int i = 0; i < n; ++i) {
    area[i] = std::abs(PolygonArea(outlines[i]));
    std::vector<Eigen::MatrixX2d> grown;
    GrowPolygon(outlines[i], spacing, grown);
    for (int k = 0; k < 4; ++k)
      MakeShape(outlines[i], grown, k * kPi / 2, spacing, shapes[i][k]);
  }
  std::vector<int> largest(n), in_turn(n);
  std::iota(largest.begin(), largest.end(), 0);
  std::iota(in_turn.begin(), in_turn.end(), 0);
  std::stable_sort(largest.begin(), largest.end(), [&](int a, int b) { return area[a] > area[b]; });
  // Largest first at the lowest place; largest first and in the strip's
  // order (where like pieces follow each other) set snug against each
  // other. The fewest pages win, the first of them on a tie.
  const struct {
    const std::vector<int>* order;
    Choice choice;
  } runs[] = {{&largest, Choice::kLowest}, {&largest, Choice::kSnug}, {&in_turn, Choice::kSnug}};
  // No run can do better than the pieces' area allows.
  const double total = std::accumulate(area.begin(), area.end(), 0.0);
  const int least = std::max(1, static_cast<int>(std::ceil(total / (width * height) - 1e-12)));
  int best = -1;
  std::vector<NestPlacement> trial;
  for (const auto& run : runs) {
    if (best == least)
      break;
    const int pages = Nest(grid, shapes, *run.order, run.choice, best > 0 ? best : most_pages, trial);
    if (pages > 0 && (best < 0 || pages < best)) {
      best = pages;
      placements = trial;
    }
  }
  return best;
}
