#include "PolygonClipping.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <map>

#include "SheetGeometry.h"

namespace {

// Points nearer the last one kept than two units of Clipper's grid would
// meet there: no outline keeps both.
constexpr double kSame = 2 / kClipperScale;

// The nearest grid unit; texts test points by the thousand, so this rounds
// inline rather than through llround.
inline ClipperLib::cInt Round(double x)
{
  return static_cast<ClipperLib::cInt>(std::floor(x * kClipperScale + 0.5));
}

inline ClipperLib::IntPoint ToGrid(const Eigen::Vector2d& p)
{
  return ClipperLib::IntPoint(Round(p.x()), Round(p.y()));
}

Eigen::Vector2d FromGrid(const ClipperLib::IntPoint& p)
{
  return Eigen::Vector2d(static_cast<double>(p.X) / kClipperScale, static_cast<double>(p.Y) / kClipperScale);
}

// A corner of a clipped region as exact doubles, and where it lies along
// the outline of the polygon it came from: corner i at i, a crossing on the
// edge from corner i at i plus the share of that edge; a corner of the box
// lies nowhere along it.
struct Corner {
  Eigen::Vector2d at;
  double along = std::numeric_limits<double>::infinity();
};

// Where the edge from `p` to `q`, clipped in turn against the box's four
// sides as a polygon clipper takes them, enters and leaves the box, appended
// to `crossings` with `along` from edge index `i`. The same sums, in the
// same order, as clipping the whole polygon side by side would make.
void EdgeCrossings(const Eigen::Vector2d& p, const Eigen::Vector2d& q, int i, const double low[2],
                   const double high[2], std::vector<Corner>& crossings)
{
  Eigen::Vector2d a = p, b = q;
  bool a_moved = false, b_moved = false;
  for (int side = 0; side < 4; ++side) {
    const int axis = side / 2;
    const double limit = side % 2 == 0 ? low[axis] : high[axis];
    const double sign = side % 2 == 0 ? -1 : 1;
    const double da = sign * (a[axis] - limit), db = sign * (b[axis] - limit);
    if (da > 0 && db > 0)
      return; // wholly outside this side
    if (da < 0 && db > 0) {
      b = a + (b - a) * (da / (da - db));
      b_moved = true;
    } else if (da > 0 && db < 0) {
      a = a + (b - a) * (da / (da - db));
      a_moved = true;
    }
  }
  const double length = (q - p).norm();
  const auto share = [&](const Eigen::Vector2d& x) { return length > 0 ? (x - p).norm() / length : 0.0; };
  if (a_moved)
    crossings.push_back({a, i + share(a)});
  if (b_moved)
    crossings.push_back({b, i + share(b)});
}

bool SameGridPoint(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b)
{
  return a.X == b.X && a.Y == b.Y;
}

// The corner of `P`, the box or the crossings that region point `v` stands
// for; Clipper's own rounding of a crossing may put it a few grid units
// from ours.
Corner Exact(const ClipperLib::IntPoint& v, const std::map<std::pair<long long, long long>, int>& corners,
             const Eigen::MatrixX2d& P, const std::vector<Corner>& box, const std::vector<Corner>& crossings)
{
  const auto found = corners.find({v.X, v.Y});
  if (found != corners.end())
    return {P.row(found->second).transpose(), static_cast<double>(found->second)};
  for (const Corner& c : box)
    if (SameGridPoint(ToGrid(c.at), v))
      return c;
  double nearest = std::numeric_limits<double>::infinity();
  Corner best{FromGrid(v)};
  for (const Corner& c : crossings) {
    const ClipperLib::IntPoint g = ToGrid(c.at);
    const double d = std::hypot(static_cast<double>(g.X - v.X), static_cast<double>(g.Y - v.Y));
    if (d < nearest) {
      nearest = d;
      best = c;
    }
  }
  // Farther than rounding explains: a point of Clipper's own, where the
  // polygon crosses itself, which lies on no edge we could name.
  if (nearest > 16)
    best = Corner{FromGrid(v)};
  return best;
}

} // namespace

ClipperLib::Path ToClipperPath(const Eigen::MatrixX2d& P)
{
  ClipperLib::Path path;
  ToClipperPath(P, path);
  return path;
}

void ToClipperPath(const Eigen::MatrixX2d& P, ClipperLib::Path& path)
{
  path.resize(static_cast<size_t>(P.rows()));
  for (Eigen::Index i = 0; i < P.rows(); ++i)
    path[static_cast<size_t>(i)] = ClipperLib::IntPoint(Round(P(i, 0)), Round(P(i, 1)));
}

bool InsidePolygon(const ClipperLib::Path& path, const Eigen::Vector2d& p)
{
  return ClipperLib::PointInPolygon(ToGrid(p), path) != 0;
}

bool InsidePolygon(const Eigen::MatrixX2d& P, const Eigen::Vector2d& p)
{
  return InsidePolygon(ToClipperPath(P), p);
}

void ClipPolygon(const Eigen::MatrixX2d& P, double x0, double y0, double x1, double y1,
                 std::vector<Eigen::MatrixX2d>& regions)
{
  regions.clear();
  const Eigen::Index n = P.rows();
  if (n < 3)
    return;
  const std::vector<Corner> box = {{Eigen::Vector2d(x0, y0)},
                                   {Eigen::Vector2d(x1, y0)},
                                   {Eigen::Vector2d(x1, y1)},
                                   {Eigen::Vector2d(x0, y1)}};
  ClipperLib::Path rectangle;
  for (const Corner& c : box)
    rectangle.push_back(ToGrid(c.at));
  ClipperLib::Clipper clipper;
  // Corners of the strip that happen to line up stay corners of the cut.
  clipper.PreserveCollinear(true);
  clipper.AddPath(ToClipperPath(P), ClipperLib::ptSubject, true);
  clipper.AddPath(rectangle, ClipperLib::ptClip, true);
  ClipperLib::Paths solution;
  clipper.Execute(ClipperLib::ctIntersection, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);

  std::map<std::pair<long long, long long>, int> corners;
  for (Eigen::Index i = n - 1; i >= 0; --i) {
    const ClipperLib::IntPoint g = ToGrid(P.row(i).transpose());
    corners[{g.X, g.Y}] = static_cast<int>(i); // the first corner of any that meet
  }
  const double low[2] = {x0, y0}, high[2] = {x1, y1};
  std::vector<Corner> crossings;
  for (Eigen::Index i = 0; i < n; ++i)
    EdgeCrossings(P.row(i).transpose(), P.row((i + 1) % n).transpose(), static_cast<int>(i), low, high,
                  crossings);

  const bool counter_clockwise = PolygonArea(P) >= 0;
  for (const ClipperLib::Path& path : solution) {
    std::vector<Corner> region;
    region.reserve(path.size());
    for (const ClipperLib::IntPoint& v : path)
      region.push_back(Exact(v, corners, P, box, crossings));
    Eigen::MatrixX2d R(static_cast<Eigen::Index>(region.size()), 2);
    for (size_t k = 0; k < region.size(); ++k)
      R.row(static_cast<Eigen::Index>(k)) = region[k].at.transpose();
    if ((PolygonArea(R) >= 0) != counter_clockwise) {
      std::reverse(region.begin(), region.end());
      R = R.colwise().reverse().eval();
    }
    const auto first = std::min_element(region.begin(), region.end(),
                                        [](const Corner& a, const Corner& b) { return a.along < b.along; });
    const Eigen::Index start = first - region.begin();
    Eigen::MatrixX2d started(R.rows(), 2);
    for (Eigen::Index k = 0; k < R.rows(); ++k)
      started.row(k) = R.row((start + k) % R.rows());
    regions.push_back(started);
  }
}

void GrowPolygon(const Eigen::MatrixX2d& P, double distance, std::vector<Eigen::MatrixX2d>& grown)
{
  grown.clear();
  ClipperLib::ClipperOffset offset;
  offset.ArcTolerance = kGrowthOvershoot * kClipperScale;
  offset.AddPath(ToClipperPath(P), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
  ClipperLib::Paths solution;
  // The round corners are chords of their circle, which fall short of it by
  // at most the arc tolerance.
  offset.Execute(solution, (distance + kGrowthOvershoot) * kClipperScale);
  for (const ClipperLib::Path& path : solution) {
    Eigen::MatrixX2d G(static_cast<Eigen::Index>(path.size()), 2);
    for (size_t k = 0; k < path.size(); ++k)
      G.row(static_cast<Eigen::Index>(k)) = FromGrid(path[k]).transpose();
    grown.push_back(G);
  }
}

void WithoutGridRepeats(Eigen::MatrixX2d& P)
{
  // Squared distances summed as squaredNorm sums a row: x, then y.
  double *x = P.col(0).data(), *y = P.col(1).data();
  const auto apart = [&](Eigen::Index i, Eigen::Index j) {
    const double dx = x[i] - x[j], dy = y[i] - y[j];
    return dx * dx + dy * dy >= kSame * kSame;
  };
  // Up to the first repeat every point stays where it is.
  Eigen::Index kept = P.rows() > 0 ? 1 : 0;
  while (kept < P.rows() && apart(kept, kept - 1))
    ++kept;
  for (Eigen::Index i = kept; i < P.rows(); ++i)
    if (apart(i, kept - 1)) {
      x[kept] = x[i];
      y[kept] = y[i];
      ++kept;
    }
  while (kept > 1 && !apart(0, kept - 1))
    --kept;
  P.conservativeResize(kept, Eigen::NoChange);
}
