#include "SheetTiles.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "PolygonClipping.h"
#include "SheetGeometry.h"
#include "TileMarks.h"

namespace {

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
    if (!ClipSegmentToBox(Eigen::Vector2d(x0, y0), Eigen::Vector2d(x1, y1), p, q)) {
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

// A point inside the closed polygon `P`: its middle when that lies inside,
// else the middle of a chord between its corners that does.
Eigen::Vector2d InteriorPoint(const Eigen::MatrixX2d& P)
{
  const ClipperLib::Path path = ToClipperPath(P);
  const Eigen::Vector2d middle = P.colwise().mean();
  if (InsidePolygon(path, middle))
    return middle;
  for (Eigen::Index i = 0; i < P.rows(); ++i)
    for (Eigen::Index j = i + 2; j < P.rows(); ++j) {
      const Eigen::Vector2d chord = (P.row(i) + P.row(j)).transpose() / 2;
      if (InsidePolygon(path, chord))
        return chord;
    }
  return P.row(0);
}

// The name of row `r` of tiles: A to Z, then AA, AB...
std::string RowName(int r)
{
  std::string name;
  for (++r; r > 0; r = (r - 1) / 26)
    name.insert(name.begin(), static_cast<char>('A' + (r - 1) % 26));
  return name;
}

bool Within(const Eigen::MatrixX2d& P, const Eigen::Vector4d& rect)
{
  const double e = 1e-9;
  return P.col(0).minCoeff() >= rect(0) - e && P.col(0).maxCoeff() <= rect(2) + e &&
         P.col(1).minCoeff() >= rect(1) - e && P.col(1).maxCoeff() <= rect(3) + e;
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
  const auto rect = [&](int r, int c) {
    return Eigen::Vector4d(c * step_x, r * step_y, c * step_x + width, r * step_y + height);
  };
  // The regions the piece crosses each tile in: a concave piece may cross a
  // tile more than once, and each region is a piece of its own, cut in one
  // pass.
  const int tiles_count = rows * columns;
  std::vector<std::vector<Eigen::MatrixX2d>> regions(tiles_count);
  std::vector<std::vector<ClipperLib::Path>> paths(tiles_count);
  for (int t = 0; t < tiles_count; ++t) {
    const Eigen::Vector4d box = rect(t / columns, t % columns);
    std::vector<Eigen::MatrixX2d> clipped;
    ClipPolygon(piece.cut, box(0), box(1), box(2), box(3), clipped);
    for (Eigen::MatrixX2d& region : clipped)
      if (region.rows() >= 3 && std::abs(PolygonArea(region)) >= 1e-6) {
        // A corner that Clipper's grid gave may lie a millionth of a mm past
        // the tile's edge, and a tile is no larger than the page's room.
        region.col(0) = region.col(0).cwiseMax(box(0)).cwiseMin(box(2));
        region.col(1) = region.col(1).cwiseMax(box(1)).cwiseMin(box(3));
        regions[t].push_back(region);
        paths[t].push_back(ToClipperPath(region));
      }
  }
  // A region that lies wholly in the overlap with a neighbour is all there
  // in that neighbour's region too: only one of them is cut out, the larger,
  // or the later of two alike.
  const auto redundant = [&](int t, size_t k) {
    const Eigen::MatrixX2d& region = regions[t][k];
    const int r = t / columns, c = t % columns;
    const double area = std::abs(PolygonArea(region));
    for (int dr = -1; dr <= 1; ++dr)
      for (int dc = -1; dc <= 1; ++dc) {
        const int r2 = r + dr, c2 = c + dc, t2 = r2 * columns + c2;
        if ((dr == 0 && dc == 0) || r2 < 0 || r2 >= rows || c2 < 0 || c2 >= columns ||
            !Within(region, rect(r2, c2)))
          continue;
        const Eigen::Vector2d inside = InteriorPoint(region);
        for (size_t k2 = 0; k2 < regions[t2].size(); ++k2)
          if (InsidePolygon(paths[t2][k2], inside)) {
            const double other = std::abs(PolygonArea(regions[t2][k2]));
            if (other > area * (1 + 1e-9) || (other >= area * (1 - 1e-9) && t2 > t))
              return true;
          }
      }
    return false;
  };

  std::vector<TilePart> parts;
  std::vector<std::vector<size_t>> parts_of(tiles_count); // per tile, its parts
  for (int t = 0; t < tiles_count; ++t) {
    std::vector<size_t> kept;
    for (size_t k = 0; k < regions[t].size(); ++k)
      if (!redundant(t, k))
        kept.push_back(k);
    const int r = t / columns, c = t % columns;
    for (size_t n = 0; n < kept.size(); ++n) {
      TilePart part;
      part.rect = rect(r, c);
      part.piece.number = piece.number;
      part.piece.cut = regions[t][kept[n]];
      part.piece.placement = piece.placement;
      part.piece.tile = RowName(r) + std::to_string(c + 1);
      if (kept.size() > 1)
        part.piece.tile += static_cast<char>('a' + n % 26);
      parts_of[t].push_back(parts.size());
      parts.push_back(part);
    }
    if (kept.empty())
      continue;
    std::vector<Eigen::MatrixX2d> kept_regions;
    std::vector<ClipperLib::Path> kept_paths;
    for (size_t k : kept) {
      kept_regions.push_back(regions[t][k]);
      kept_paths.push_back(paths[t][k]);
    }
    const auto part_of = [&](const Eigen::Vector2d& p) -> SheetPiece& {
      return parts[parts_of[t][RegionOf(kept_regions, kept_paths, p)]].piece;
    };
    const Eigen::Vector4d box = rect(r, c);
    std::vector<Eigen::MatrixX2d> lines;
    for (const Eigen::MatrixX2d& fold : piece.folds) {
      lines.clear();
      ClipPolyline(fold, box(0), box(1), box(2), box(3), lines);
      for (const Eigen::MatrixX2d& line : lines)
        part_of(Witness(line)).folds.push_back(line);
    }
    for (const Eigen::MatrixX2d& mark : piece.marks) {
      lines.clear();
      ClipPolyline(mark, box(0), box(1), box(2), box(3), lines);
      for (const Eigen::MatrixX2d& line : lines)
        part_of(Witness(line)).marks.push_back(line);
    }
    for (const Eigen::MatrixX2d& tint : piece.tints) {
      ClipPolygon(tint, box(0), box(1), box(2), box(3), lines);
      for (const Eigen::MatrixX2d& part : lines)
        if (part.rows() >= 3 && std::abs(PolygonArea(part)) >= 1e-6)
          part_of(InteriorPoint(part)).tints.push_back(part);
    }
    // A share of the strip in a region the neighbour cuts out prints there.
    for (const Eigen::MatrixX2d& region : piece.print) {
      ClipPolygon(region, box(0), box(1), box(2), box(3), lines);
      for (const Eigen::MatrixX2d& part : lines) {
        if (part.rows() < 3 || std::abs(PolygonArea(part)) < 1e-6)
          continue;
        const Eigen::Vector2d inside = InteriorPoint(part);
        if (std::any_of(kept_paths.begin(), kept_paths.end(),
                        [&](const ClipperLib::Path& path) { return InsidePolygon(path, inside); }))
          part_of(inside).print.push_back(part);
      }
    }
  }
  ShareTexts(piece.texts, parts);

  // The overlaps: the band where two neighbouring tiles meet, marked on the
  // part of each that it lies in. Where four tiles meet, no band's marks go.
  std::vector<Eigen::Vector4d> bands;
  int number = 1;
  const auto mark = [&](int t_under, int t_top, const Eigen::Vector4d& band, bool down, double from,
                        double to) {
    bands.push_back(band);
    std::vector<Eigen::MatrixX2d> pieces;
    ClipPolygon(piece.cut, band(0), band(1), band(2), band(3), pieces);
    for (const Eigen::MatrixX2d& q : pieces) {
      if (q.rows() < 3 || std::abs(PolygonArea(q)) < 1e-6)
        continue;
      const Eigen::Vector2d inside = InteriorPoint(q);
      const auto holding = [&](int t) {
        for (size_t index : parts_of[t])
          if (InsidePolygon(parts[index].piece.cut, inside))
            return static_cast<long>(index);
        return -1L;
      };
      const long under = holding(t_under), top = holding(t_top);
      if (under < 0 || top < 0)
        continue;
      TileOverlap o;
      o.band = q;
      o.under = static_cast<size_t>(under);
      o.top = static_cast<size_t>(top);
      o.down = down;
      o.from = from;
      o.to = to;
      MarkOverlap(o, number, parts);
    }
  };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c + 1 < columns; ++c) {
      const double y0 = r * step_y, y1 = y0 + height;
      mark(r * columns + c, r * columns + c + 1,
           Eigen::Vector4d((c + 1) * step_x, y0, c * step_x + width, y1), true, r > 0 ? y0 + overlap : y0,
           r + 1 < rows ? y1 - overlap : y1);
    }
  for (int r = 0; r + 1 < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const double x0 = c * step_x, x1 = x0 + width;
      mark(r * columns + c, (r + 1) * columns + c,
           Eigen::Vector4d(x0, (r + 1) * step_y, x1, r * step_y + height), false, c > 0 ? x0 + overlap : x0,
           c + 1 < columns ? x1 - overlap : x1);
    }

  for (TilePart& part : parts) {
    LabelTile(bands, part);
    SheetPiece& tile = part.piece;
    const Eigen::RowVector2d origin(part.rect(0), part.rect(1));
    tile.cut.rowwise() -= origin;
    for (std::vector<Eigen::MatrixX2d>* lines : {&tile.folds, &tile.marks, &tile.tints, &tile.print})
      for (Eigen::MatrixX2d& line : *lines)
        line.rowwise() -= origin;
    tile.placement.shift -= origin.transpose();
    for (SheetText& text : tile.texts)
      text.at -= origin.transpose();
    tiles.push_back(tile);
  }
}
