#include "SheetTiles.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "SheetGeometry.h"

namespace {

constexpr double kCross = 2.5; // mm, half the arm of an alignment cross

// Clips against one side: keeps points with sign * (p[axis] - limit) <= 0.
std::vector<Eigen::Vector2d> ClipSide(const std::vector<Eigen::Vector2d>& in, int axis, double limit,
                                      double sign)
{
  std::vector<Eigen::Vector2d> out;
  const size_t n = in.size();
  for (size_t i = 0; i < n; ++i) {
    const Eigen::Vector2d& p = in[i];
    const Eigen::Vector2d& q = in[(i + 1) % n];
    const double dp = sign * (p[axis] - limit), dq = sign * (q[axis] - limit);
    if (dp <= 0)
      out.push_back(p);
    if ((dp < 0 && dq > 0) || (dp > 0 && dq < 0))
      out.push_back(p + (q - p) * (dp / (dp - dq)));
  }
  return out;
}

// Clips segment p-q to the box; returns whether some of it remains.
bool ClipSegment(Eigen::Vector2d& p, Eigen::Vector2d& q, double x0, double y0, double x1, double y1)
{
  double t0 = 0, t1 = 1;
  const Eigen::Vector2d d = q - p;
  const double lows[2] = {x0, y0}, highs[2] = {x1, y1};
  for (int axis = 0; axis < 2; ++axis) {
    if (d[axis] == 0) {
      if (p[axis] < lows[axis] || p[axis] > highs[axis])
        return false;
      continue;
    }
    double ta = (lows[axis] - p[axis]) / d[axis], tb = (highs[axis] - p[axis]) / d[axis];
    if (ta > tb)
      std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
  }
  if (t0 > t1)
    return false;
  const Eigen::Vector2d start = p + t0 * d, end = p + t1 * d;
  p = start;
  q = end;
  return true;
}

// The parts of polyline `L` within the box, appended to `out`.
void ClipPolyline(const Eigen::MatrixX2d& L, double x0, double y0, double x1, double y1,
                  std::vector<Eigen::MatrixX2d>& out)
{
  std::vector<Eigen::Vector2d> run;
  const auto flush = [&]() {
    if (run.size() >= 2) {
      Eigen::MatrixX2d M(static_cast<Eigen::Index>(run.size()), 2);
      for (size_t i = 0; i < run.size(); ++i)
        M.row(static_cast<Eigen::Index>(i)) = run[i];
      out.push_back(M);
    }
    run.clear();
  };
  for (Eigen::Index i = 0; i + 1 < L.rows(); ++i) {
    Eigen::Vector2d p = L.row(i), q = L.row(i + 1);
    const Eigen::Vector2d original_q = q;
    if (!ClipSegment(p, q, x0, y0, x1, y1)) {
      flush();
      continue;
    }
    if (run.empty() || (run.back() - p).norm() > 0) {
      flush();
      run.push_back(p);
    }
    run.push_back(q);
    if (q != original_q)
      flush();
  }
  flush();
}

} // namespace

void ClipPolygon(const Eigen::MatrixX2d& P, double x0, double y0, double x1, double y1, Eigen::MatrixX2d& out)
{
  std::vector<Eigen::Vector2d> points(static_cast<size_t>(P.rows()));
  for (Eigen::Index i = 0; i < P.rows(); ++i)
    points[static_cast<size_t>(i)] = P.row(i);
  points = ClipSide(points, 0, x0, -1);
  points = ClipSide(points, 0, x1, 1);
  points = ClipSide(points, 1, y0, -1);
  points = ClipSide(points, 1, y1, 1);
  out.resize(static_cast<Eigen::Index>(points.size()), 2);
  for (size_t i = 0; i < points.size(); ++i)
    out.row(static_cast<Eigen::Index>(i)) = points[i];
}

bool InsidePolygon(const Eigen::MatrixX2d& P, const Eigen::Vector2d& p)
{
  bool inside = false;
  const Eigen::Index n = P.rows();
  for (Eigen::Index i = 0, j = n - 1; i < n; j = i++) {
    const double yi = P(i, 1), yj = P(j, 1);
    if ((yi > p.y()) != (yj > p.y()) && p.x() < (P(j, 0) - P(i, 0)) * (p.y() - yi) / (yj - yi) + P(i, 0))
      inside = !inside;
  }
  return inside;
}

void TilePiece(const SheetPiece& piece, const Eigen::Vector2d& extent, double width, double height,
               double overlap, std::vector<SheetPiece>& tiles)
{
  assert(overlap < width && overlap < height);
  tiles.clear();
  const double step_x = width - overlap, step_y = height - overlap;
  const int columns = std::max(1, static_cast<int>(std::ceil((extent.x() - overlap) / step_x - 1e-9)));
  const int rows = std::max(1, static_cast<int>(std::ceil((extent.y() - overlap) / step_y - 1e-9)));
  // Crosses on the middle lines of the overlaps, where the piece is.
  std::vector<Eigen::Vector2d> crosses;
  const double spacing = 40;
  for (int c = 1; c < columns; ++c) {
    const double x = c * step_x + overlap / 2;
    for (double y = spacing / 2; y < extent.y(); y += spacing)
      crosses.push_back(Eigen::Vector2d(x, y));
  }
  for (int r = 1; r < rows; ++r) {
    const double y = r * step_y + overlap / 2;
    for (double x = spacing / 2; x < extent.x(); x += spacing)
      crosses.push_back(Eigen::Vector2d(x, y));
  }
  const auto whole_cross_inside = [&](const Eigen::Vector2d& p) {
    for (const Eigen::Vector2d& d : {Eigen::Vector2d(kCross, 0), Eigen::Vector2d(-kCross, 0),
                                     Eigen::Vector2d(0, kCross), Eigen::Vector2d(0, -kCross)})
      if (!InsidePolygon(piece.cut, p + d))
        return false;
    return InsidePolygon(piece.cut, p);
  };
  crosses.erase(std::remove_if(crosses.begin(), crosses.end(),
                               [&](const Eigen::Vector2d& p) { return !whole_cross_inside(p); }),
                crosses.end());
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const double x0 = c * step_x, y0 = r * step_y, x1 = x0 + width, y1 = y0 + height;
      SheetPiece tile;
      tile.number = piece.number;
      ClipPolygon(piece.cut, x0, y0, x1, y1, tile.cut);
      if (tile.cut.rows() < 3 || std::abs(PolygonArea(tile.cut)) < 1e-6)
        continue;
      for (const Eigen::MatrixX2d& fold : piece.folds)
        ClipPolyline(fold, x0, y0, x1, y1, tile.folds);
      for (const Eigen::MatrixX2d& mark : piece.marks)
        ClipPolyline(mark, x0, y0, x1, y1, tile.marks);
      for (const SheetText& text : piece.texts)
        if (text.at.x() >= x0 && text.at.x() <= x1 && text.at.y() >= y0 && text.at.y() <= y1)
          tile.texts.push_back(text);
      for (const Eigen::Vector2d& p : crosses)
        if (p.x() - kCross >= x0 && p.x() + kCross <= x1 && p.y() - kCross >= y0 && p.y() + kCross <= y1) {
          tile.marks.push_back(Segment(p - Eigen::Vector2d(kCross, 0), p + Eigen::Vector2d(kCross, 0)));
          tile.marks.push_back(Segment(p - Eigen::Vector2d(0, kCross), p + Eigen::Vector2d(0, kCross)));
        }
      tile.cut.rowwise() -= Eigen::RowVector2d(x0, y0);
      for (Eigen::MatrixX2d& fold : tile.folds)
        fold.rowwise() -= Eigen::RowVector2d(x0, y0);
      for (Eigen::MatrixX2d& mark : tile.marks)
        mark.rowwise() -= Eigen::RowVector2d(x0, y0);
      for (SheetText& text : tile.texts)
        text.at -= Eigen::Vector2d(x0, y0);
      tiles.push_back(tile);
    }
}
