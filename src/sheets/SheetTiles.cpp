#include "SheetTiles.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "PolygonClipping.h"
#include "SheetGeometry.h"

namespace {

constexpr double kCross = 2.5; // mm, half the arm of an alignment cross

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

// Distance from `p` to the outline of the closed polygon `P`.
double DistanceToOutline(const Eigen::MatrixX2d& P, const Eigen::Vector2d& p)
{
  double least = INFINITY;
  for (Eigen::Index i = 0; i < P.rows(); ++i) {
    const Eigen::Vector2d a = P.row(i), d = Eigen::Vector2d(P.row((i + 1) % P.rows())) - a;
    const double t = d.squaredNorm() > 0 ? std::clamp((p - a).dot(d) / d.squaredNorm(), 0.0, 1.0) : 0.0;
    least = std::min(least, (a + t * d - p).norm());
  }
  return least;
}

// Which of `regions` (closed polygons) `p` belongs to: the one that holds
// it, else the nearest.
size_t RegionOf(const std::vector<Eigen::MatrixX2d>& regions, const std::vector<ClipperLib::Path>& paths,
                const Eigen::Vector2d& p)
{
  if (regions.size() == 1)
    return 0;
  for (size_t r = 0; r < regions.size(); ++r)
    if (InsidePolygon(paths[r], p))
      return r;
  size_t nearest = 0;
  for (size_t r = 1; r < regions.size(); ++r)
    if (DistanceToOutline(regions[r], p) < DistanceToOutline(regions[nearest], p))
      nearest = r;
  return nearest;
}

// A point of the polyline `L` that tells which region it lies in: the
// middle of its first segment.
Eigen::Vector2d Witness(const Eigen::MatrixX2d& L)
{
  return L.rows() >= 2 ? Eigen::Vector2d((L.row(0) + L.row(1)) / 2) : Eigen::Vector2d(L.row(0));
}

} // namespace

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
  const ClipperLib::Path outline = ToClipperPath(piece.cut);
  const auto whole_cross_inside = [&](const Eigen::Vector2d& p) {
    for (const Eigen::Vector2d& d : {Eigen::Vector2d(kCross, 0), Eigen::Vector2d(-kCross, 0),
                                     Eigen::Vector2d(0, kCross), Eigen::Vector2d(0, -kCross)})
      if (!InsidePolygon(outline, p + d))
        return false;
    return InsidePolygon(outline, p);
  };
  crosses.erase(std::remove_if(crosses.begin(), crosses.end(),
                               [&](const Eigen::Vector2d& p) { return !whole_cross_inside(p); }),
                crosses.end());
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const double x0 = c * step_x, y0 = r * step_y, x1 = x0 + width, y1 = y0 + height;
      // A concave piece may cross the tile in several regions: each is a
      // piece of its own, cut in one pass.
      std::vector<Eigen::MatrixX2d> regions, kept;
      ClipPolygon(piece.cut, x0, y0, x1, y1, regions);
      for (const Eigen::MatrixX2d& region : regions)
        if (region.rows() >= 3 && std::abs(PolygonArea(region)) >= 1e-6)
          kept.push_back(region);
      if (kept.empty())
        continue;
      std::vector<ClipperLib::Path> paths;
      for (const Eigen::MatrixX2d& region : kept)
        paths.push_back(ToClipperPath(region));
      std::vector<SheetPiece> parts(kept.size());
      for (size_t k = 0; k < kept.size(); ++k) {
        parts[k].number = piece.number;
        parts[k].cut = kept[k];
      }
      std::vector<Eigen::MatrixX2d> lines;
      for (const Eigen::MatrixX2d& fold : piece.folds) {
        lines.clear();
        ClipPolyline(fold, x0, y0, x1, y1, lines);
        for (const Eigen::MatrixX2d& line : lines)
          parts[RegionOf(kept, paths, Witness(line))].folds.push_back(line);
      }
      for (const Eigen::MatrixX2d& mark : piece.marks) {
        lines.clear();
        ClipPolyline(mark, x0, y0, x1, y1, lines);
        for (const Eigen::MatrixX2d& line : lines)
          parts[RegionOf(kept, paths, Witness(line))].marks.push_back(line);
      }
      for (const SheetText& text : piece.texts)
        if (text.at.x() >= x0 && text.at.x() <= x1 && text.at.y() >= y0 && text.at.y() <= y1)
          parts[RegionOf(kept, paths, text.at)].texts.push_back(text);
      for (const Eigen::Vector2d& p : crosses)
        if (p.x() - kCross >= x0 && p.x() + kCross <= x1 && p.y() - kCross >= y0 && p.y() + kCross <= y1) {
          SheetPiece& part = parts[RegionOf(kept, paths, p)];
          part.marks.push_back(Segment(p - Eigen::Vector2d(kCross, 0), p + Eigen::Vector2d(kCross, 0)));
          part.marks.push_back(Segment(p - Eigen::Vector2d(0, kCross), p + Eigen::Vector2d(0, kCross)));
        }
      for (SheetPiece& tile : parts) {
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
}
