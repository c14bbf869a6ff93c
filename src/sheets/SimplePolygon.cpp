#include "SimplePolygon.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <vector>

#include "PolygonClipping.h"

namespace {

using Point = ClipperLib::IntPoint;
using Wide = __int128;

bool Before(const Point& a, const Point& b)
{
  return a.X < b.X || (a.X == b.X && a.Y < b.Y);
}

bool Same(const Point& a, const Point& b)
{
  return a.X == b.X && a.Y == b.Y;
}

// The sign of the turn a -> b -> c, exactly: grid coordinates of some metres
// need more than 64 bits for their products.
int Orient(const Point& a, const Point& b, const Point& c)
{
  const Wide turn = static_cast<Wide>(b.X - a.X) * (c.Y - a.Y) - static_cast<Wide>(b.Y - a.Y) * (c.X - a.X);
  return (turn > 0) - (turn < 0);
}

// Whether `p`, on the line through a and b, lies within the segment.
bool Within(const Point& a, const Point& b, const Point& p)
{
  return std::min(a.X, b.X) <= p.X && p.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= p.Y &&
         p.Y <= std::max(a.Y, b.Y);
}

// Whether segments a-b and c-d share any point.
bool Meet(const Point& a, const Point& b, const Point& c, const Point& d)
{
  const int d1 = Orient(c, d, a), d2 = Orient(c, d, b), d3 = Orient(a, b, c), d4 = Orient(a, b, d);
  if (d1 * d2 < 0 && d3 * d4 < 0)
    return true;
  return (d1 == 0 && Within(c, d, a)) || (d2 == 0 && Within(c, d, b)) || (d3 == 0 && Within(a, b, c)) ||
         (d4 == 0 && Within(a, b, d));
}

// Edge e runs from corner e to corner e + 1, held by its left (lesser) and
// right ends.
struct Edges {
  std::vector<Point> left, right;
  size_t n = 0;
  bool Neighbours(size_t a, size_t b) const { return (a + 1) % n == b || (b + 1) % n == a; }
};

// The order of the edges that the sweep line crosses, bottom to top. The set
// only ever compares the edge being inserted with edges already in it, each
// of which spans the new edge's left end, so the new edge's side of the
// other's line decides; an edge that lies along the other's line compares
// equal, which the caller takes for a crossing.
struct Below {
  const Edges* edges;
  const size_t* inserting;
  // Which side of edge `line` edge `e` lies on near e's left end.
  int Side(size_t e, size_t line) const
  {
    const Point &a = edges->left[line], &b = edges->right[line];
    const int side = Orient(a, b, edges->left[e]);
    return side != 0 ? side : Orient(a, b, edges->right[e]);
  }
  bool operator()(size_t a, size_t b) const
  {
    if (a == b)
      return false;
    if (a == *inserting)
      return Side(a, b) < 0;
    return Side(b, a) > 0;
  }
};

} // namespace

OutlineFlaw FindOutlineFlaw(const Eigen::MatrixX2d& P)
{
  OutlineFlaw flaw;
  const size_t n = static_cast<size_t>(P.rows());
  if (n < 3) {
    flaw.fault = OutlineFault::kTooFewCorners;
    if (n > 0)
      flaw.at = P.row(0).transpose();
    return flaw;
  }
  const ClipperLib::Path grid = ToClipperPath(P);
  const auto found = [&](OutlineFault fault, size_t corner) {
    flaw.fault = fault;
    flaw.at = P.row(static_cast<Eigen::Index>(corner)).transpose();
    return flaw;
  };

  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return Before(grid[a], grid[b]); });
  for (size_t k = 0; k + 1 < n; ++k)
    if (Same(grid[order[k]], grid[order[k + 1]]))
      return found(OutlineFault::kRepeatedCorner, std::min(order[k], order[k + 1]));
  for (size_t i = 0; i < n; ++i) {
    const Point &a = grid[(i + n - 1) % n], &b = grid[i], &c = grid[(i + 1) % n];
    const Wide along =
        static_cast<Wide>(b.X - a.X) * (c.X - b.X) + static_cast<Wide>(b.Y - a.Y) * (c.Y - b.Y);
    if (Orient(a, b, c) == 0 && along < 0)
      return found(OutlineFault::kSpike, i);
  }

  Edges edges;
  edges.n = n;
  edges.left.resize(n);
  edges.right.resize(n);
  for (size_t e = 0; e < n; ++e) {
    const Point &p = grid[e], &q = grid[(e + 1) % n];
    edges.left[e] = Before(p, q) ? p : q;
    edges.right[e] = Before(p, q) ? q : p;
  }
  // Each corner is the left or right end of its two edges; corners are
  // distinct, so the events at one point are that corner's. Leaving edges
  // go first, so an edge never meets its own neighbour at their corner.
  struct Event {
    size_t corner, edge;
    bool enters;
  };
  std::vector<Event> events;
  events.reserve(2 * n);
  for (size_t e = 0; e < n; ++e) {
    const bool starts_left = Before(grid[e], grid[(e + 1) % n]);
    events.push_back({e, e, starts_left});
    events.push_back({(e + 1) % n, e, !starts_left});
  }
  std::sort(events.begin(), events.end(), [&](const Event& a, const Event& b) {
    if (a.corner != b.corner)
      return Before(grid[a.corner], grid[b.corner]);
    return !a.enters && b.enters;
  });

  size_t inserting = n;
  std::set<size_t, Below> sweep(Below{&edges, &inserting});
  std::vector<std::set<size_t, Below>::iterator> where(n, sweep.end());
  const auto crossing = [&](size_t a, size_t b) {
    return !edges.Neighbours(a, b) && Meet(edges.left[a], edges.right[a], edges.left[b], edges.right[b]);
  };
  const auto report = [&](size_t a, size_t b) {
    // The corner of the two edges nearest the other edge's line.
    return found(OutlineFault::kCrossing, std::min(a, b));
  };
  for (const Event& event : events) {
    const size_t e = event.edge;
    if (event.enters) {
      inserting = e;
      const auto [it, fresh] = sweep.insert(e);
      inserting = n;
      if (!fresh)
        return report(e, *it); // along the other's line, over part of it
      where[e] = it;
      if (it != sweep.begin() && crossing(e, *std::prev(it)))
        return report(e, *std::prev(it));
      if (std::next(it) != sweep.end() && crossing(e, *std::next(it)))
        return report(e, *std::next(it));
    } else {
      const auto it = where[e];
      if (it != sweep.begin() && std::next(it) != sweep.end() && crossing(*std::prev(it), *std::next(it)))
        return report(*std::prev(it), *std::next(it));
      sweep.erase(it);
      where[e] = sweep.end();
    }
  }
  return flaw;
}
