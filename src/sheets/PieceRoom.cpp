#include "PieceRoom.h"

#include <algorithm>
#include <cmath>

#include "Pi.h"

namespace {

// Glyph extents over the font size: advance per character at most 0.64
// (the model's 0.6 plus the digits' excess, 0.04 either side), ascent 0.8.
// UprightText turns a text half a turn about (0.3 n size, size / 3) of its
// own frame; these extents are symmetric about that point.
constexpr double kLeft = -0.04, kRight = 0.64; // per character
constexpr double kBelow = -2.0 / 15, kAbove = 0.8;

// `p` in the frame of `box`: along its length and its height.
Eigen::Vector2d InBox(const OrientedBox& box, const Eigen::Vector2d& p)
{
  const Eigen::Vector2d d = p - box.origin;
  return Eigen::Vector2d(d.dot(box.along), d.dot(box.up));
}

// Whether the segment p-q (in the box's frame) meets the box grown by
// `grow` on every side: the segment clipped in turn to its four sides.
bool MeetsGrownBox(const OrientedBox& box, double grow, Eigen::Vector2d p, Eigen::Vector2d q)
{
  return ClipSegmentToBox(Eigen::Vector2d(-grow, -grow),
                          Eigen::Vector2d(box.length + grow, box.height + grow), p, q);
}

double Cross(const Eigen::Vector2d& a, const Eigen::Vector2d& b)
{
  return a.x() * b.y() - a.y() * b.x();
}

double PointSegmentDistance(const Eigen::Vector2d& p, const Eigen::Vector2d& a, const Eigen::Vector2d& b)
{
  const Eigen::Vector2d d = b - a;
  const double t = d.squaredNorm() > 0 ? std::clamp((p - a).dot(d) / d.squaredNorm(), 0.0, 1.0) : 0.0;
  return (a + t * d - p).norm();
}

double SegmentDistance(const Eigen::Vector2d& a, const Eigen::Vector2d& b, const Eigen::Vector2d& c,
                       const Eigen::Vector2d& d)
{
  const double d1 = Cross(b - a, c - a), d2 = Cross(b - a, d - a), d3 = Cross(d - c, a - c),
               d4 = Cross(d - c, b - c);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
    return 0;
  return std::min({PointSegmentDistance(a, c, d), PointSegmentDistance(b, c, d),
                   PointSegmentDistance(c, a, b), PointSegmentDistance(d, a, b)});
}

// Distance from `p` (in the box's frame) to the box [0, length] x [0, height].
double PointBoxDistance(const OrientedBox& box, const Eigen::Vector2d& p)
{
  const double dx = std::max({0.0, -p.x(), p.x() - box.length});
  const double dy = std::max({0.0, -p.y(), p.y() - box.height});
  return std::hypot(dx, dy);
}

double SegmentBoxDistance(const Eigen::Vector2d& p, const Eigen::Vector2d& q, const CorneredBox& box)
{
  const Eigen::Vector2d a = InBox(box.box, p), b = InBox(box.box, q);
  if (MeetsGrownBox(box.box, 0, a, b))
    return 0;
  double least = std::min(PointBoxDistance(box.box, a), PointBoxDistance(box.box, b));
  for (int k = 0; k < 4; ++k)
    least = std::min(least, PointSegmentDistance(box.corners.row(k).transpose(), p, q));
  return least;
}

// Whether `edge(a, b)` holds for every edge of the stretch's polygon, from
// corner b to corner a: the lower rim forward, then the upper rim back, the
// first edge closing the polygon from its last corner. Stops at the first
// edge that fails.
template <typename Edge> bool EveryEdge(const StripStretch& stretch, Edge edge)
{
  const Eigen::MatrixX2d &lower = stretch.rims->lower, &upper = stretch.rims->upper;
  Eigen::Vector2d b(upper(stretch.a, 0), upper(stretch.a, 1));
  for (int j = stretch.a; j <= stretch.b; ++j) {
    const Eigen::Vector2d a(lower(j, 0), lower(j, 1));
    if (!edge(a, b))
      return false;
    b = a;
  }
  for (int j = stretch.b; j >= stretch.a; --j) {
    const Eigen::Vector2d a(upper(j, 0), upper(j, 1));
    if (!edge(a, b))
      return false;
    b = a;
  }
  return true;
}

// Whether `p` lies inside the stretch, by the crossings of a ray from it.
bool InsideStretch(const StripStretch& stretch, const Eigen::Vector2d& p)
{
  bool inside = false;
  EveryEdge(stretch, [&](const Eigen::Vector2d& a, const Eigen::Vector2d& b) {
    if ((a.y() > p.y()) != (b.y() > p.y()) &&
        p.x() < a.x() + (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y()))
      inside = !inside;
    return true;
  });
  return inside;
}

// The box round `lo`-`hi` grown by `reach`, and whether a segment's box
// lies wholly outside it.
struct GrownBounds {
  double left, right, top, bottom;
  GrownBounds(const Eigen::Vector2d& lo, const Eigen::Vector2d& hi, double reach)
      : left(lo.x() - reach), right(hi.x() + reach), top(lo.y() - reach), bottom(hi.y() + reach)
  {
  }
  bool FarFrom(const Eigen::Vector2d& a, const Eigen::Vector2d& b) const
  {
    return std::min(a.x(), b.x()) > right || std::max(a.x(), b.x()) < left ||
           std::min(a.y(), b.y()) > bottom || std::max(a.y(), b.y()) < top;
  }
};

// Whether the boxes round `lo`-`hi` and round segment a-b lie farther
// apart than `reach`.
bool FarApart(const Eigen::Vector2d& lo, const Eigen::Vector2d& hi, const Eigen::Vector2d& a,
              const Eigen::Vector2d& b, double reach)
{
  return GrownBounds(lo, hi, reach).FarFrom(a, b);
}

// Whether every edge of the stretch keeps `clearance` from `box`, tested
// against the box grown by it with square corners.
bool EdgesClear(const StripStretch& stretch, const CorneredBox& box, double clearance)
{
  const GrownBounds near(box.lo, box.hi, clearance);
  return EveryEdge(stretch, [&](const Eigen::Vector2d& a, const Eigen::Vector2d& b) {
    return near.FarFrom(a, b) || !MeetsGrownBox(box.box, clearance, InBox(box.box, a), InBox(box.box, b));
  });
}

} // namespace

OrientedBox TextBox(const SheetText& text)
{
  const double angle = text.angle * kPi / 180;
  const double n = static_cast<double>(text.text.size()), s = text.size;
  OrientedBox box;
  box.along = Eigen::Vector2d(std::cos(angle), std::sin(angle));
  box.up = Eigen::Vector2d(box.along.y(), -box.along.x());
  box.origin = text.at + box.along * (kLeft * s * n) + box.up * (kBelow * s);
  box.length = (kRight - kLeft) * s * n;
  box.height = (kAbove - kBelow) * s;
  return box;
}

Eigen::Matrix<double, 4, 2> BoxCorners(const OrientedBox& box)
{
  Eigen::Matrix<double, 4, 2> corners;
  corners.row(0) = box.origin.transpose();
  corners.row(1) = (box.origin + box.length * box.along).transpose();
  corners.row(2) = (box.origin + box.length * box.along + box.height * box.up).transpose();
  corners.row(3) = (box.origin + box.height * box.up).transpose();
  return corners;
}

CorneredBox WithCorners(const OrientedBox& box)
{
  CorneredBox c;
  c.box = box;
  c.corners = BoxCorners(box);
  c.lo = c.corners.colwise().minCoeff();
  c.hi = c.corners.colwise().maxCoeff();
  return c;
}

bool BoxesApart(const OrientedBox& a, const OrientedBox& b, double spacing)
{
  return BoxesApart(WithCorners(a), WithCorners(b), spacing);
}

bool BoxesApart(const CorneredBox& a, const CorneredBox& b, double spacing)
{
  // Separated along one of the four sides' normals by the spacing: the
  // boxes' true distance is at least that.
  for (const Eigen::Vector2d& axis : {a.box.along, a.box.up, b.box.along, b.box.up}) {
    const Eigen::Vector4d pa = a.corners * axis, pb = b.corners * axis;
    if (pa.minCoeff() >= pb.maxCoeff() + spacing || pb.minCoeff() >= pa.maxCoeff() + spacing)
      return true;
  }
  return false;
}

bool SegmentApart(const Eigen::Vector2d& p, const Eigen::Vector2d& q, const OrientedBox& box, double spacing)
{
  return SegmentApart(p, q, WithCorners(box), spacing);
}

bool SegmentApart(const Eigen::Vector2d& p, const Eigen::Vector2d& q, const CorneredBox& box, double spacing)
{
  if (FarApart(box.lo, box.hi, p, q, spacing))
    return true;
  return SegmentBoxDistance(p, q, box) >= spacing;
}

bool BoxInside(const StripStretch& stretch, const CorneredBox& box, double clearance)
{
  const OrientedBox& b = box.box;
  const Eigen::Vector2d centre = b.origin + b.along * (b.length / 2) + b.up * (b.height / 2);
  return InsideStretch(stretch, centre) && EdgesClear(stretch, box, clearance);
}

bool LineInside(const StripStretch& stretch, const Eigen::MatrixX2d& line, double clearance)
{
  if (line.rows() == 0 || !InsideStretch(stretch, line.row(0).transpose()))
    return false;
  const GrownBounds near(line.colwise().minCoeff(), line.colwise().maxCoeff(), clearance);
  return EveryEdge(stretch, [&](const Eigen::Vector2d& a, const Eigen::Vector2d& b) {
    if (near.FarFrom(a, b))
      return true;
    for (Eigen::Index i = 0; i + 1 < line.rows(); ++i)
      if (SegmentDistance(a, b, line.row(i).transpose(), line.row(i + 1).transpose()) < clearance)
        return false;
    return line.rows() != 1 || !(PointSegmentDistance(line.row(0).transpose(), a, b) < clearance);
  });
}
