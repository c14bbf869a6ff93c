#include "StripTrim.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <climits>
#include <cmath>

#include "InRanges.h"

namespace {

// Rungs are read, checked and copied on threads only when threads stand by
// for them: each costs a few nanoseconds, a thread started for them more.
constexpr int kRungsPerRange = 4096;

double Cross(const Eigen::Vector2d& a, const Eigen::Vector2d& b)
{
  return a.x() * b.y() - a.y() * b.x();
}

// Distance in space between rows `a` and `b` of `V`, in mm.
double SpaceDistance(const Eigen::MatrixXd& V, int a, int b)
{
  return 10 * (V.row(a) - V.row(b)).norm();
}

// The point `d1` from `p` and `d2` from `q` on the side `side` of the line
// from `p` to `q` (+1: to the left, turning from p->q counter-clockwise in
// the plane's own orientation), or `p` itself when it is no distance from
// it; `fallback` when p and q meet, so no side is known.
Eigen::Vector2d Apex(const Eigen::Vector2d& p, const Eigen::Vector2d& q, double d1, double d2, double side,
                     const Eigen::Vector2d& fallback)
{
  if (d1 == 0)
    return p;
  const double c = (q - p).norm();
  if (c == 0)
    return fallback;
  const Eigen::Vector2d u = (q - p) / c, n(-u.y(), u.x());
  const double along = (d1 * d1 - d2 * d2 + c * c) / (2 * c);
  const double across = std::sqrt(std::max(0.0, d1 * d1 - along * along));
  return p + along * u + side * across * n;
}

// `first` lowered to `j` if that is less, whoever else lowers it meanwhile.
void LowerTo(std::atomic<int>& first, int j)
{
  int seen = first.load();
  while (j < seen && !first.compare_exchange_weak(seen, j)) {
  }
}

// Which way the triangle a, b, c turns by more than rounding: +1
// counter-clockwise, -1 clockwise, 0 neither.
int Turning(const Eigen::Vector2d& a, const Eigen::Vector2d& b, const Eigen::Vector2d& c)
{
  const Eigen::Vector2d e1 = b - a, e2 = c - a;
  const double turn = Cross(e1, e2);
  if (!(turn * turn > 1e-18 * e1.squaredNorm() * e2.squaredNorm()))
    return 0;
  return turn > 0 ? 1 : -1;
}

// Whether the triangle a, b, c turns against `sign` by more than rounding.
bool Mirrored(const Eigen::Vector2d& a, const Eigen::Vector2d& b, const Eigen::Vector2d& c, double sign)
{
  return Turning(a, b, c) == (sign > 0 ? -1 : 1);
}

// After a face of no area (the fan round a pointed end, whose one corner
// stays on the axis) the unroller has no side to fold the next face away
// from, and may fold it back over the last. From the first face turned
// against the strip's others, `rims` is laid flat again from the side
// lengths in `V`, every face turned as they are: quad j holds the faces
// (lower j, lower j+1, upper j) and (upper j, lower j+1, upper j+1).
void RelayMirroredFaces(const Eigen::MatrixXd& V, StripRims& rims, Workers* workers)
{
  const int n = static_cast<int>(rims.lower.rows());
  const double sign = StripArea(rims) >= 0 ? 1 : -1;
  // The first of each range's first mirrored quad.
  std::atomic<int> found(n);
  InRanges(
      n - 1, workers ? kRungsPerRange : INT_MAX,
      [&](int begin, int end) {
        for (int j = begin; j < end; ++j) {
          const Eigen::Vector2d l0 = rims.lower.row(j), l1 = rims.lower.row(j + 1), u0 = rims.upper.row(j),
                                u1 = rims.upper.row(j + 1);
          if (Mirrored(l0, l1, u0, sign) || Mirrored(u0, l1, u1, sign)) {
            LowerTo(found, j);
            return;
          }
        }
      },
      workers);
  const int first = found.load();
  if (first == n)
    return;
  for (int j = first; j + 1 < n; ++j) {
    const int l0 = rims.lower_rows[j], l1 = rims.lower_rows[j + 1], u0 = rims.upper_rows[j],
              u1 = rims.upper_rows[j + 1];
    const Eigen::Vector2d lower = rims.lower.row(j), upper = rims.upper.row(j);
    // Face (lower j, lower j+1, upper j) turns as `sign` with its new corner
    // on the far side of lower j -> upper j; face (upper j, lower j+1,
    // upper j+1) with its new corner beyond upper j -> lower j+1.
    const Eigen::Vector2d next_lower = Apex(lower, upper, SpaceDistance(V, l1, l0), SpaceDistance(V, l1, u0),
                                            -sign, rims.lower.row(j + 1).transpose());
    rims.lower.row(j + 1) = next_lower;
    rims.upper.row(j + 1) = Apex(upper, next_lower, SpaceDistance(V, u1, u0), SpaceDistance(V, u1, l1), sign,
                                 rims.upper.row(j + 1).transpose())
                                .transpose();
  }
}

// Whether `rims` is a right-angle cut's strip: the lower rim never leaves
// the bottom end, and the upper rim lies on the top (`top` cm, the gap
// below it) from its second rung on, so every rung but the first runs
// straight from the bottom end to the top.
// The heights of rung j's two ends come from `lower_height(j)` and
// `upper_height(j)`, of `n` rungs.
template <class Lower, class Upper>
bool RightAngleStrip(int n, const Lower& lower_height, const Upper& upper_height, double top, double h)
{
  if (n < 3 || upper_height(0) >= top - 1e-9 * h)
    return false;
  for (int j = 0; j < n; ++j)
    if (lower_height(j) != 0 || (j > 0 && upper_height(j) < top - 1e-9 * h))
      return false;
  return true;
}

// The first and the last rung on the cone, of `n` whose ends' heights come
// from `lower_height(j)` and `upper_height(j)`, into `start` and `end`:
// the first whose upper end is not below the bottom, the last whose lower
// end is not above `top`. Returns whether any stretch lies on the cone.
template <class Lower, class Upper>
bool OnTheCone(int n, const Lower& lower_height, const Upper& upper_height, double top, int& start, int& end)
{
  start = 0;
  while (start < n && upper_height(start) < 0)
    ++start;
  end = n - 1;
  while (end >= 0 && lower_height(end) > top)
    --end;
  return start < n && end >= 0 && end >= start;
}

// A right-angle strip's first rung runs from the bottom at the seam to the
// upper rim's first sample, which lies on the bottom too, the gap below (the
// cut meets the top only one step on): its first quad is half a step's
// triangle short of the seam, and its first face, below the bottom, is
// folded out the other way. The first rung becomes the straight line from
// the bottom to the top at the seam, where the turn about the
// development's apex that takes rung 2 onto rung 1 takes rung 1; then the
// strip's two ends are the same line on the cone.
void CloseSeamStart(double top, StripRims& rims)
{
  const Eigen::Vector2d l1 = rims.lower.row(1), u1 = rims.upper.row(1), l2 = rims.lower.row(2),
                        u2 = rims.upper.row(2);
  const double turn = std::atan2(Cross(u2 - l2, u1 - l1), (u2 - l2).dot(u1 - l1));
  Eigen::Matrix2d R;
  R << std::cos(turn), -std::sin(turn), std::sin(turn), std::cos(turn);
  rims.lower.row(0) = (l1 + R * (l1 - l2)).transpose();
  rims.upper.row(0) = (l1 + R * (u1 - l2)).transpose();
  rims.lower_rows[0] = rims.upper_rows[0] = -1;
  rims.upper_height(0) = top;
  rims.seam = true;
}

// Rungs `first` to `last` of `from` appended to `to` from rung `k` on.
void PushRungs(const StripRims& from, int first, int last, StripRims& to, int& k, Workers* workers)
{
  const int count = last - first + 1;
  InRanges(
      count, workers ? kRungsPerRange : INT_MAX,
      [&](int begin, int end) {
        const int a = first + begin, b = k + begin, m = end - begin;
        to.lower.middleRows(b, m) = from.lower.middleRows(a, m);
        to.upper.middleRows(b, m) = from.upper.middleRows(a, m);
        to.lower_height.segment(b, m) = from.lower_height.segment(a, m);
        to.upper_height.segment(b, m) = from.upper_height.segment(a, m);
        std::copy(from.lower_rows.begin() + a, from.lower_rows.begin() + a + m, to.lower_rows.begin() + b);
        std::copy(from.upper_rows.begin() + a, from.upper_rows.begin() + a + m, to.upper_rows.begin() + b);
        std::copy(from.rungs.begin() + a, from.rungs.begin() + a + m, to.rungs.begin() + b);
      },
      workers);
  k += count;
}

// A rung of the single point `p` at height `height`, standing for the
// builder's rung `rung`, appended to `to`.
void PushPoint(const Eigen::Vector2d& p, double height, int rung, StripRims& to, int& k)
{
  to.lower.row(k) = p.transpose();
  to.upper.row(k) = p.transpose();
  to.lower_rows[k] = to.upper_rows[k] = -1;
  to.lower_height(k) = to.upper_height(k) = height;
  to.rungs[k] = rung;
  ++k;
}

void Resize(int n, StripRims& rims)
{
  rims.lower.resize(n, 2);
  rims.upper.resize(n, 2);
  rims.lower_rows.resize(n);
  rims.upper_rows.resize(n);
  rims.lower_height.resize(n);
  rims.upper_height.resize(n);
  rims.rungs.resize(n);
}

// ReadPageRims for a strip with no face to lay flat again, no seam to close
// and a stretch on the cone, as most are: its rungs read from `V` and `Vuv`
// straight into their trimmed places in `rims`, in one pass over them that
// also looks for a face turned against the others. Returns false, `rims`
// left in no particular state, for any other strip.
bool ReadTrimmedRims(const Eigen::MatrixXd& V, const Eigen::MatrixXd& Vuv, const std::vector<int>& outline,
                     double h, double gap, StripRims& rims, Workers* workers)
{
  assert(outline.size() % 4 == 0);
  const int n = static_cast<int>(outline.size() / 4) + 1;
  if (outline.empty())
    return false;
  // Rung j ends step j - 1, which continues both rims from where the step
  // before it ended.
  const auto lower_row = [&](int j) { return j == 0 ? outline[0] : outline[4 * (j - 1) + 1]; };
  const auto upper_row = [&](int j) { return j == 0 ? outline[2] : outline[4 * (j - 1) + 3]; };
  // The loop over the rungs below is the rims' whole cost: it reads and
  // writes the columns straight, each row it reads checked once, rather
  // than through the matrices' checks of every coefficient.
  assert(V.rows() == Vuv.rows() && V.cols() >= 2 && Vuv.cols() >= 2);
  const Eigen::Index vertices = Vuv.rows();
  const double *const vu = Vuv.col(0).data(), *const vv = Vuv.col(1).data(), *const heights = V.col(1).data();
  const auto height = [&](int row) {
    assert(0 <= row && row < vertices);
    return heights[row];
  };
  const auto point = [&](int row) {
    assert(0 <= row && row < vertices);
    return Eigen::Vector2d(10 * vu[row], -10 * vv[row]);
  };
  const auto lower_height = [&](int j) { return height(lower_row(j)); };
  const auto upper_height = [&](int j) { return height(upper_row(j)); };
  const double top = h - gap;
  int start = 0, end = 0;
  if (RightAngleStrip(n, lower_height, upper_height, top, h) ||
      !OnTheCone(n, lower_height, upper_height, top, start, end))
    return false;
  const bool cut_start = start > 0, cut_end = end < n - 1;
  const int shift = (cut_start ? 1 : 0) - start; // from a rung to its row of `rims`
  rims = StripRims();
  Resize(end - start + 1 + cut_start + cut_end, rims);
  // The strip's area (twice, less the closing rungs), and the first quad
  // with a face turned clockwise and the first with one turned
  // counter-clockwise: which of them is turned against the others, the
  // area's sign says.
  std::atomic<double> twice(0);
  std::atomic<int> first_clockwise(n), first_counter(n);
  double *const lower_x = rims.lower.col(0).data(), *const lower_y = rims.lower.col(1).data(),
                *const upper_x = rims.upper.col(0).data(), *const upper_y = rims.upper.col(1).data(),
                *const lower_heights = rims.lower_height.data(),
                *const upper_heights = rims.upper_height.data();
  InRanges(
      n, workers ? kRungsPerRange : INT_MAX,
      [&](int begin, int stop) {
        double sum = 0;
        int clockwise = n, counter = n;
        int lower = lower_row(begin), upper = upper_row(begin);
        Eigen::Vector2d l0 = point(lower), u0 = point(upper);
        for (int j = begin; j < stop; ++j) {
          assert(j < 2 || (outline[4 * (j - 1)] == outline[4 * (j - 2) + 1] &&
                           outline[4 * (j - 1) + 2] == outline[4 * (j - 2) + 3]));
          if (start <= j && j <= end) {
            const int k = j + shift;
            lower_x[k] = l0.x();
            lower_y[k] = l0.y();
            upper_x[k] = u0.x();
            upper_y[k] = u0.y();
            rims.lower_rows[k] = lower;
            rims.upper_rows[k] = upper;
            lower_heights[k] = height(lower);
            upper_heights[k] = height(upper);
            rims.rungs[k] = j;
          }
          if (j + 1 == n)
            break;
          // Rung j + 1 ends step j.
          lower = outline[4 * j + 1];
          upper = outline[4 * j + 3];
          const Eigen::Vector2d l1 = point(lower), u1 = point(upper);
          sum += Cross(l0, l1) - Cross(u0, u1);
          for (const int turn : {Turning(l0, l1, u0), Turning(u0, l1, u1)}) {
            if (turn < 0)
              clockwise = std::min(clockwise, j);
            if (turn > 0)
              counter = std::min(counter, j);
          }
          l0 = l1;
          u0 = u1;
        }
        double seen = twice.load();
        while (!twice.compare_exchange_weak(seen, seen + sum)) {
        }
        LowerTo(first_clockwise, clockwise);
        LowerTo(first_counter, counter);
      },
      workers);
  const double area = twice.load() + Cross(point(lower_row(n - 1)), point(upper_row(n - 1))) +
                      Cross(point(upper_row(0)), point(lower_row(0)));
  if ((area >= 0 ? first_clockwise : first_counter).load() < n)
    return false;
  int k = 0;
  if (cut_start) {
    const double t = -upper_height(start - 1) / (upper_height(start) - upper_height(start - 1));
    const Eigen::Vector2d p0 = point(upper_row(start - 1)), p1 = point(upper_row(start));
    PushPoint(p0 + t * (p1 - p0), 0, start - 1, rims, k);
  }
  k += end - start + 1;
  if (cut_end) {
    const double t = (top - lower_height(end)) / (lower_height(end + 1) - lower_height(end));
    const Eigen::Vector2d p0 = point(lower_row(end)), p1 = point(lower_row(end + 1));
    PushPoint(p0 + t * (p1 - p0), top, end + 1, rims, k);
  }
  assert(k == rims.lower.rows());
  return true;
}

} // namespace

void ReadPageRims(const Eigen::MatrixXd& V, const Eigen::MatrixXd& Vuv, const std::vector<int>& outline,
                  double h, double gap, StripRims& rims, Workers* workers)
{
  if (ReadTrimmedRims(V, Vuv, outline, h, gap, rims, workers))
    return;
  StripRims raw;
  ReadStripRims(Vuv, outline, raw, workers);
  const int n = static_cast<int>(raw.lower.rows());
  rims = StripRims();
  Resize(0, rims);
  if (n == 0)
    return;
  raw.lower_height.resize(n);
  raw.upper_height.resize(n);
  InRanges(
      n, workers ? kRungsPerRange : INT_MAX,
      [&](int begin, int end) {
        for (int j = begin; j < end; ++j) {
          raw.lower_height(j) = V(raw.lower_rows[j], 1);
          raw.upper_height(j) = V(raw.upper_rows[j], 1);
        }
      },
      workers);
  if (n >= 2)
    RelayMirroredFaces(V, raw, workers);
  const double top = h - gap;
  const auto lower_height = [&](int j) { return raw.lower_height(j); };
  const auto upper_height = [&](int j) { return raw.upper_height(j); };
  if (RightAngleStrip(n, lower_height, upper_height, top, h))
    CloseSeamStart(top, raw);

  // The upper rim rises through the bottom end between rungs start - 1 and
  // start, where the lower rim lies on it: the face between them keeps its
  // part above, a triangle from that point to lower `start` and upper
  // `start`. The lower rim rises through the top line between rungs end and
  // end + 1, where the upper rim lies on it: the face there keeps a
  // triangle from lower `end` to that point and upper `end`.
  int start = 0, end = 0;
  if (!OnTheCone(n, lower_height, upper_height, top, start, end)) {
    // No stretch lies on the cone (a gap wider than the turns rise): the
    // strip as the builder made it, for the outline check to refuse.
    rims = raw;
    return;
  }
  const bool cut_start = start > 0, cut_end = end < n - 1;
  Resize(end - start + 1 + cut_start + cut_end, rims);
  rims.seam = raw.seam;
  int k = 0;
  if (cut_start) {
    const double t = -raw.upper_height(start - 1) / (raw.upper_height(start) - raw.upper_height(start - 1));
    const Eigen::Vector2d p =
        raw.upper.row(start - 1) + t * (raw.upper.row(start) - raw.upper.row(start - 1));
    PushPoint(p, 0, raw.rungs[start - 1], rims, k);
  }
  PushRungs(raw, start, end, rims, k, workers);
  if (cut_end) {
    const double t = (top - raw.lower_height(end)) / (raw.lower_height(end + 1) - raw.lower_height(end));
    const Eigen::Vector2d p = raw.lower.row(end) + t * (raw.lower.row(end + 1) - raw.lower.row(end));
    PushPoint(p, top, raw.rungs[end + 1], rims, k);
  }
  assert(k == rims.lower.rows());
}

void PageStripUv(const Eigen::MatrixXd& V, const Eigen::MatrixXd& Vuv, const std::vector<int>& outline,
                 double h, double gap, Eigen::MatrixXd& page_uv)
{
  StripRims rims;
  ReadPageRims(V, Vuv, outline, h, gap, rims);
  page_uv = Vuv;
  // The rims are in mm with v turned down.
  const auto put = [&](const Eigen::MatrixX2d& rim, const std::vector<int>& rows) {
    for (size_t j = 0; j < rows.size(); ++j)
      if (rows[j] >= 0) {
        page_uv(rows[j], 0) = rim(static_cast<Eigen::Index>(j), 0) / 10;
        page_uv(rows[j], 1) = -rim(static_cast<Eigen::Index>(j), 1) / 10;
      }
  };
  put(rims.lower, rims.lower_rows);
  put(rims.upper, rims.upper_rows);
}
