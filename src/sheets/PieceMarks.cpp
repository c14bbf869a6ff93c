#include "PieceMarks.h"

#include <algorithm>
#include <cmath>

#include "Pi.h"
#include "SheetGeometry.h"
#include "PolygonClipping.h"

namespace {

constexpr double kMarkSize = 3;     // mm: join and piece texts
constexpr double kLeastSize = 2.5;  // mm: page texts, above 7 pt
constexpr double kCharWidth = 0.6;  // of the size, per character
constexpr double kLeastText = 2.47; // mm, 7 pt: no text smaller

double Degrees(const Eigen::Vector2d& d)
{
  return std::atan2(d.y(), d.x()) * 180 / kPi;
}

// Text centred on `centre`, running along `along` (unit).
SheetText CentredText(const std::string& text, const Eigen::Vector2d& centre, const Eigen::Vector2d& along,
                      double size)
{
  SheetText t;
  t.text = text;
  t.size = size;
  t.angle = Degrees(along);
  const Eigen::Vector2d down(-along.y(), along.x()); // below the text on a y-down page
  t.at = centre - along * (kCharWidth * size * static_cast<double>(text.size()) / 2) + down * (size / 3);
  return t;
}

// Whether text `t` lies within the closed polygon `P`: its box's corners and
// points along its edges, so a curved rim cannot cut through it unseen.
bool TextInside(const SheetText& t, const ClipperLib::Path& P)
{
  const double angle = t.angle * kPi / 180;
  const Eigen::Vector2d along(std::cos(angle), std::sin(angle)), up(along.y(), -along.x());
  const double width = kCharWidth * t.size * static_cast<double>(t.text.size());
  for (int i = 0; i <= 4; ++i)
    for (double rise : {-0.2 * t.size, 0.0, 0.7 * t.size, t.size})
      if (!InsidePolygon(P, t.at + along * (width * i / 4) + up * rise))
        return false;
  return true;
}

// The rims of rungs [`a`, `b`] on Clipper's grid, made once per piece: the
// neighbourhoods that texts are tested in are copied from them rather than
// rounded again for every try.
struct GridRims {
  int a = 0;
  ClipperLib::Path lower, upper;
};

GridRims MakeGridRims(const StripRims& rims, int a, int b)
{
  GridRims grid;
  grid.a = a;
  ToClipperPath(rims.lower.middleRows(a, b - a + 1), grid.lower);
  ToClipperPath(rims.upper.middleRows(a, b - a + 1), grid.upper);
  return grid;
}

// The strip's own polygon from rung `a` to rung `b` of `grid`, as
// StripPolygon makes it, into `path`.
void GridPolygon(const GridRims& grid, int a, int b, ClipperLib::Path& path)
{
  path.clear();
  for (int j = a; j <= b; ++j)
    path.push_back(grid.lower[static_cast<size_t>(j - grid.a)]);
  for (int j = b; j >= a; --j)
    path.push_back(grid.upper[static_cast<size_t>(j - grid.a)]);
}

// Of texts made by `make(j, size)` at rungs `rungs` (in the order
// preferred) and sizes from `size` down to 7 pt, the first inside the
// strip; the first of all when none is. Its rung into `chosen`.
// Only the strip near rung j is tried, rungs [`a`, `b`] of `grid`, a part
// of the piece, so the cost does not grow with the piece and a text inside
// it is inside the piece.
template <typename Make>
SheetText PlaceInside(const std::vector<int>& rungs, double size, const GridRims& grid, int a, int b,
                      Make make, int& chosen)
{
  constexpr int kNear = 12, kMostTried = 24;
  ClipperLib::Path path;
  for (size_t i = 0; i < rungs.size() && i < static_cast<size_t>(kMostTried); ++i) {
    const int j = rungs[i];
    GridPolygon(grid, std::max(a, j - kNear), std::min(b, j + kNear), path);
    for (double s : {size, (size + kLeastText) / 2, kLeastText}) {
      const SheetText t = make(j, s);
      if (TextInside(t, path)) {
        chosen = j;
        return t;
      }
    }
  }
  chosen = rungs.front();
  return make(chosen, size);
}

// Rungs from `from` toward `to` and then past `from` the other way, inside
// [a, b], nearest first.
std::vector<int> RungsAround(int from, int a, int b)
{
  std::vector<int> rungs;
  for (int d = 0; from - d >= a || from + d <= b; ++d) {
    if (from + d <= b)
      rungs.push_back(from + d);
    if (d > 0 && from - d >= a)
      rungs.push_back(from - d);
  }
  return rungs;
}

Eigen::Vector2d Middle(const StripRims& rims, int j)
{
  return (rims.lower.row(j) + rims.upper.row(j)).transpose() / 2;
}

// The strip's direction at rung j, toward higher rungs.
Eigen::Vector2d Along(const StripGlue& glue, int j)
{
  const Eigen::Vector2d forward = glue.forward.row(j);
  return forward.norm() > 0 ? forward : Eigen::Vector2d(1, 0);
}

// Toward the upper rim at rung j.
Eigen::Vector2d Up(const StripRims& rims, int j)
{
  const Eigen::Vector2d rung = rims.upper.row(j) - rims.lower.row(j);
  return rung.norm() > 0 ? Eigen::Vector2d(rung.normalized()) : Eigen::Vector2d(0, -1);
}

// The strip's direction at rung j, turned so that text along it stands on
// the lower rim: its top faces the upper rim, not the cut.
Eigen::Vector2d Reading(const StripRims& rims, const StripGlue& glue, int j)
{
  const Eigen::Vector2d along = Along(glue, j), up = Up(rims, j);
  return Eigen::Vector2d(along.y(), -along.x()).dot(up) >= 0 ? along : Eigen::Vector2d(-along);
}

// Mark and number of a join at rung j, reaching into the piece by `inward`
// (+1 into higher rungs), the number as near the mark as fits.
void JoinMark(const StripRims& rims, const StripGlue& glue, const GridRims& grid, int j, int inward, int join,
              int a, int b, SheetPiece& piece)
{
  const Eigen::Vector2d middle = Middle(rims, j), into = inward * Along(glue, j);
  piece.marks.push_back(Segment(middle, middle + 4 * into));
  std::vector<int> rungs;
  for (int k = j; k >= a && k <= b; k += inward)
    rungs.push_back(k);
  const std::string text = std::to_string(join);
  int chosen = 0;
  piece.texts.push_back(PlaceInside(
      rungs, kMarkSize, grid, a, b,
      [&](int k, double size) {
        const Eigen::Vector2d into_k = inward * Along(glue, k);
        const double clear = k == j ? 7 : 0; // past the mark at the join itself
        return CentredText(text, Middle(rims, k) + clear * into_k, Reading(rims, glue, k), size);
      },
      chosen));
}

} // namespace

void MakePiece(const StripRims& rims, const StripGlue& glue, int a, int b, int number, bool tab,
               SheetPiece& piece)
{
  const int last = static_cast<int>(rims.lower.rows()) - 1;
  piece = SheetPiece();
  piece.number = number;
  const double g = glue.width;
  std::vector<Eigen::Vector2d> cut;
  for (int j = a; j <= b; ++j)
    cut.push_back(rims.lower.row(j));
  if (tab && g > 0) {
    const Eigen::Vector2d lower = rims.lower.row(b), upper = rims.upper.row(b);
    const Eigen::Vector2d out = g * glue.forward.row(b);
    const double length = (upper - lower).norm();
    if (length > 2 * g) {
      const Eigen::Vector2d slant = g * (upper - lower) / length;
      cut.push_back(lower + out + slant);
      cut.push_back(upper + out - slant);
    } else {
      cut.push_back((lower + upper) / 2 + out);
    }
    piece.folds.push_back(Segment(lower, upper));
  }
  // Flaps over each run of upper rim edges that the next turn covers, their
  // width tapering to nothing within one glue width of the run's ends.
  std::vector<double> reach(b - a + 1, 0.0);
  if (g > 0) {
    int j = a;
    while (j < b) {
      if (!(glue.flap[j] || glue.flap[j + 1])) {
        ++j;
        continue;
      }
      const int start = j;
      while (j < b && (glue.flap[j] || glue.flap[j + 1]))
        ++j;
      const double from = glue.upper_distance(start), to = glue.upper_distance(j);
      for (int k = start; k <= j; ++k)
        reach[k - a] = std::min({g, glue.upper_distance(k) - from, to - glue.upper_distance(k)});
      piece.folds.push_back(rims.upper.middleRows(start, j - start + 1));
    }
  }
  for (int j = b; j >= a; --j)
    cut.push_back(Eigen::Vector2d(rims.upper.row(j)) + reach[j - a] * glue.upper_normal.row(j).transpose());
  piece.cut.resize(static_cast<Eigen::Index>(cut.size()), 2);
  for (size_t i = 0; i < cut.size(); ++i)
    piece.cut.row(static_cast<Eigen::Index>(i)) = cut[i];

  const GridRims grid = MakeGridRims(rims, a, b);
  if (a > 0)
    JoinMark(rims, glue, grid, a, 1, number - 1, a, b, piece);
  if (b < last)
    JoinMark(rims, glue, grid, b, -1, number, a, b, piece);
  const std::string name = std::to_string(number);
  int chosen = 0;
  piece.texts.push_back(PlaceInside(
      RungsAround((a + b + 1) / 2, a, b), kMarkSize + 1, grid, a, b,
      [&](int j, double size) { return CentredText(name, Middle(rims, j), Reading(rims, glue, j), size); },
      chosen));
  // The arrow points at the lower rim, which goes to the cone's bottom end;
  // it and its word go where both lie inside the piece.
  const auto arrow = [&](int j, Eigen::MatrixX2d& shaft, Eigen::MatrixX2d& head) {
    const Eigen::Vector2d lower = rims.lower.row(j), up = Up(rims, j), side(-up.y(), up.x());
    const Eigen::Vector2d tip = lower + 0.5 * up;
    shaft = Segment(lower + 4 * up, tip);
    head.resize(3, 2);
    head.row(0) = tip + 1.2 * up + 0.8 * side;
    head.row(1) = tip;
    head.row(2) = tip + 1.2 * up - 0.8 * side;
  };
  const auto bottom_at = [&](int j, double size) {
    const Eigen::Vector2d lower = rims.lower.row(j), up = Up(rims, j), along = Reading(rims, glue, j);
    SheetText t;
    t.text = "bottom";
    t.size = size;
    t.angle = Degrees(along);
    t.at = lower + 1.5 * along + (1 + 0.2 * size) * up;
    return t;
  };
  ClipperLib::Path path;
  const auto arrow_inside = [&](int j) {
    Eigen::MatrixX2d shaft, head;
    arrow(j, shaft, head);
    GridPolygon(grid, std::max(a, j - 12), std::min(b, j + 12), path);
    for (const Eigen::MatrixX2d* line : {&shaft, &head})
      for (Eigen::Index i = 0; i < line->rows(); ++i)
        if (!InsidePolygon(path, line->row(i)))
          return false;
    return true;
  };
  // A strip narrower than the arrow has no room for it anywhere: a bounded
  // number of tries keeps long pieces of it from costing a test per rung.
  std::vector<int> rungs;
  const std::vector<int> around = RungsAround(a + (b - a) / 4, a, b);
  for (size_t i = 0; i < around.size() && i < 48 && rungs.size() < 24; ++i)
    if (arrow_inside(around[i]))
      rungs.push_back(around[i]);
  if (rungs.empty())
    rungs.push_back(a + (b - a) / 4);
  int home = 0;
  const SheetText bottom = PlaceInside(rungs, kLeastSize, grid, a, b, bottom_at, home);
  Eigen::MatrixX2d shaft, head;
  arrow(home, shaft, head);
  piece.marks.push_back(shaft);
  piece.marks.push_back(head);
  piece.texts.push_back(bottom);
}

void UprightText(SheetText& t)
{
  double angle = std::remainder(t.angle, 360.0); // [-180, 180]
  if (angle > -90 && angle <= 90) {
    t.angle = angle;
    return;
  }
  const double turn = angle * kPi / 180;
  const Eigen::Vector2d along(std::cos(turn), std::sin(turn)), up(along.y(), -along.x());
  const double width = kCharWidth * t.size * static_cast<double>(t.text.size());
  // Half a turn about the middle takes the baseline's start to its far end, a
  // third of the size above.
  t.at += along * width + up * (2 * t.size / 3);
  t.angle = angle > 0 ? angle - 180 : angle + 180;
}
