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

double SegmentBoxDistance(const Eigen::Vector2d& p, const Eigen::Vector2d& q, const OrientedBox& box)
{
  const Eigen::Vector2d a = InBox(box, p), b = InBox(box, q);
  if (MeetsGrownBox(box, 0, a, b))
    return 0;
  double least = std::min(PointBoxDistance(box, a), PointBoxDistance(box, b));
  const Eigen::Matrix<double, 4, 2> corners = BoxCorners(box);
  for (int k = 0; k < 4; ++k)
    least = std::min(least, PointSegmentDistance(corners.row(k).transpose(), p, q));
  return least;
}

// Corner k of the stretch's polygon: the lower rim forward, then the upper
// rim back.
Eigen::Vector2d Corner(const StripStretch& stretch, int k)
{
  const int n = stretch.b - stretch.a + 1;
  return k < n ? Eigen::Vector2d(stretch.rims->lower.row(stretch.a + k).transpose())
               : Eigen::Vector2d(stretch.rims->upper.row(stretch.b - (k - n)).transpose());
}

// Whether `p` lies inside the stretch, by the crossings of a ray from it.
bool InsideStretch(const StripStretch& stretch, const Eigen::Vector2d& p)
{
  bool inside = false;
  const int n = 2 * (stretch.b - stretch.a + 1);
  Eigen::Vector2d b = Corner(stretch, n - 1);
  for (int k = 0; k < n; ++k) {
    const Eigen::Vector2d a = Corner(stretch, k);
    if ((a.y() > p.y()) != (b.y() > p.y()) &&
        p.x() < a.x() + (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y()))
      inside = !inside;
    b = a;
  }
  return inside;
}

// Whether the boxes round `lo`-`hi` and round segment a-b lie farther
// apart than `reach`.
bool FarApart(const Eigen::Vector2d& lo, const Eigen::Vector2d& hi, const Eigen::Vector2d& a,
              const Eigen::Vector2d& b, double reach)
{
  return std::min(a.x(), b.x()) > hi.x() + reach || std::max(a.x(), b.x()) < lo.x() - reach ||
         std::min(a.y(), b.y()) > hi.y() + reach || std::max(a.y(), b.y()) < lo.y() - reach;
}

// Whether every edge of the stretch keeps `clearance` from `box`, tested
// against the box grown by it with square corners.
bool EdgesClear(const StripStretch& stretch, const OrientedBox& box, double clearance)
{
  const Eigen::Matrix<double, 4, 2> corners = BoxCorners(box);
  const Eigen::Vector2d lo = corners.colwise().minCoeff(), hi = corners.colwise().maxCoeff();
  const int n = 2 * (stretch.b - stretch.a + 1);
  Eigen::Vector2d b = Corner(stretch, n - 1);
  for (int k = 0; k < n; ++k) {
    const Eigen::Vector2d a = Corner(stretch, k);
    if (!FarApart(lo, hi, a, b, clearance) && MeetsGrownBox(box, clearance, InBox(box, a), InBox(box, b)))
      return false;
    b = a;
  }
  return true;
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

bool BoxesApart(const OrientedBox& a, const OrientedBox& b, double spacing)
{
  // Separated along one of the four sides' normals by the spacing: the
  // boxes' true distance is at least that.
  const Eigen::Matrix<double, 4, 2> ca = BoxCorners(a), cb = BoxCorners(b);
  for (const Eigen::Vector2d& axis : {a.along, a.up, b.along, b.up}) {
    const Eigen::Vector4d pa = ca * axis, pb = cb * axis;
    if (pa.minCoeff() >= pb.maxCoeff() + spacing || pb.minCoeff() >= pa.maxCoeff() + spacing)
      return true;
  }
  return false;
}

bool SegmentApart(const Eigen::Vector2d& p, const Eigen::Vector2d& q, const OrientedBox& box, double spacing)
{
  const Eigen::Matrix<double, 4, 2> corners = BoxCorners(box);
  if (FarApart(corners.colwise().minCoeff(), corners.colwise().maxCoeff(), p, q, spacing))
    return true;
  return SegmentBoxDistance(p, q, box) >= spacing;
}

bool BoxInside(const StripStretch& stretch, const OrientedBox& box, double clearance)
{
  const Eigen::Vector2d centre = box.origin + box.along * (box.length / 2) + box.up * (box.height / 2);
  return InsideStretch(stretch, centre) && EdgesClear(stretch, box, clearance);
}

bool LineInside(const StripStretch& stretch, const Eigen::MatrixX2d& line, double clearance)
{
  if (line.rows() == 0 || !InsideStretch(stretch, line.row(0).transpose()))
    return false;
  const Eigen::Vector2d lo = line.colwise().minCoeff(), hi = line.colwise().maxCoeff();
  const int n = 2 * (stretch.b - stretch.a + 1);
  Eigen::Vector2d b = Corner(stretch, n - 1);
  for (int k = 0; k < n; ++k) {
    const Eigen::Vector2d a = Corner(stretch, k);
    if (!FarApart(lo, hi, a, b, clearance)) {
      for (Eigen::Index i = 0; i + 1 < line.rows(); ++i)
        if (SegmentDistance(a, b, line.row(i).transpose(), line.row(i + 1).transpose()) < clearance)
          return false;
      if (line.rows() == 1 && PointSegmentDistance(line.row(0).transpose(), a, b) < clearance)
        return false;
    }
    b = a;
  }
  return true;
}
