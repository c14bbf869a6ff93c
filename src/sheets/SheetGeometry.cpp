#include "SheetGeometry.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>

#include "InRanges.h"
#include "Pi.h"

Eigen::Matrix2d Turn(double angle)
{
  Eigen::Matrix2d R;
  R << std::cos(angle), -std::sin(angle), std::sin(angle), std::cos(angle);
  return R;
}

double MainAxisAngle(const Eigen::MatrixX2d& P)
{
  // Sums in one pass over the columns: the matrix product of the centred
  // points took a general product's setup, several times the sums, for
  // every piece a page packs.
  const Eigen::Index n = P.rows();
  const double *x = P.col(0).data(), *y = P.col(1).data();
  double mx = 0, my = 0;
  for (Eigen::Index i = 0; i < n; ++i) {
    mx += x[i];
    my += y[i];
  }
  mx /= static_cast<double>(n);
  my /= static_cast<double>(n);
  double xx = 0, xy = 0, yy = 0;
  for (Eigen::Index i = 0; i < n; ++i) {
    const double u = x[i] - mx, v = y[i] - my;
    xx += u * u;
    xy += u * v;
    yy += v * v;
  }
  return 0.5 * std::atan2(2 * xy, xx - yy);
}

namespace {

// Rungs are read on threads only when threads stand by for them: each
// costs a few nanoseconds, a thread started for them more.
constexpr int kRungsPerRange = 4096;

// The points `P` turned by `R` and shifted by `shift`, into `out`, which may
// be `P` itself: each row is read before it is written, so no temporary is
// needed. The sums are those of (P * R^T).rowwise() + shift^T, term by term.
// The columns and the motion's terms are read once, not at every point.
void TurnRows(const Eigen::MatrixX2d& P, const Eigen::Matrix2d& R, const Eigen::Vector2d& shift,
              Eigen::MatrixX2d& out)
{
  const Eigen::Index n = P.rows();
  out.resize(n, 2);
  const double r00 = R(0, 0), r01 = R(0, 1), r10 = R(1, 0), r11 = R(1, 1), sx = shift.x(), sy = shift.y();
  const double *x = P.col(0).data(), *y = P.col(1).data();
  double *u = out.col(0).data(), *v = out.col(1).data();
  for (Eigen::Index i = 0; i < n; ++i) {
    const double xi = x[i], yi = y[i];
    u[i] = (xi * r00 + yi * r01) + sx;
    v[i] = (xi * r10 + yi * r11) + sy;
  }
}

} // namespace

void ReadStripRims(const Eigen::MatrixXd& Vuv, const std::vector<int>& outline, StripRims& rims,
                   Workers* workers)
{
  assert(outline.size() % 4 == 0);
  const int steps = static_cast<int>(outline.size() / 4);
  rims = StripRims();
  if (steps == 0) {
    rims.lower.resize(0, 2);
    rims.upper.resize(0, 2);
    return;
  }
  rims.lower_rows.resize(steps + 1);
  rims.upper_rows.resize(steps + 1);
  rims.lower.resize(steps + 1, 2);
  rims.upper.resize(steps + 1, 2);
  rims.rungs.resize(steps + 1);
  InRanges(
      steps + 1, workers ? kRungsPerRange : INT_MAX,
      [&](int begin, int end) {
        for (int j = begin; j < end; ++j) {
          // Rung j ends step j - 1, which continues both rims from where
          // the step before it ended.
          assert(j < 2 || (outline[4 * (j - 1)] == outline[4 * (j - 2) + 1] &&
                           outline[4 * (j - 1) + 2] == outline[4 * (j - 2) + 3]));
          const int lower = rims.lower_rows[j] = j == 0 ? outline[0] : outline[4 * (j - 1) + 1];
          const int upper = rims.upper_rows[j] = j == 0 ? outline[2] : outline[4 * (j - 1) + 3];
          rims.rungs[j] = j;
          rims.lower.row(j) << 10 * Vuv(lower, 0), -10 * Vuv(lower, 1);
          rims.upper.row(j) << 10 * Vuv(upper, 0), -10 * Vuv(upper, 1);
        }
      },
      workers);
}

Eigen::MatrixX2d Segment(const Eigen::Vector2d& p, const Eigen::Vector2d& q)
{
  Eigen::MatrixX2d s(2, 2);
  s.row(0) = p;
  s.row(1) = q;
  return s;
}

bool ClipSegmentToBox(const Eigen::Vector2d& low, const Eigen::Vector2d& high, Eigen::Vector2d& p,
                      Eigen::Vector2d& q)
{
  // The shares of the way from `p` to `q` still inside, narrowed axis by axis. From (-5, 5) to
  // (15, 5) in a box from 0 to 10, x leaves 0.25 to 0.75, so (0, 5) to (10, 5). Touching at one
  // point counts as inside.
  double t0 = 0, t1 = 1;
  const Eigen::Vector2d d = q - p;
  for (int axis = 0; axis < 2; ++axis) {
    if (d[axis] == 0) {
      if (p[axis] < low[axis] || p[axis] > high[axis])
        return false;
      continue;
    }
    double ta = (low[axis] - p[axis]) / d[axis], tb = (high[axis] - p[axis]) / d[axis];
    if (ta > tb)
      std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1)
      return false;
  }
  // Both ends are measured from the old `p`, so both must be known before it is overwritten.
  const Eigen::Vector2d start = p + t0 * d, end = p + t1 * d;
  p = start;
  q = end;
  return true;
}

double PolygonArea(const Eigen::MatrixX2d& P)
{
  double twice = 0;
  const Eigen::Index n = P.rows();
  for (Eigen::Index i = 0; i < n; ++i) {
    const Eigen::Index j = (i + 1) % n;
    twice += P(i, 0) * P(j, 1) - P(j, 0) * P(i, 1);
  }
  return twice / 2;
}

void StripPolygon(const StripRims& rims, int a, int b, Eigen::MatrixX2d& P)
{
  assert(0 <= a && a <= b && b < rims.lower.rows());
  const int k = b - a + 1;
  P.resize(2 * k, 2);
  P.topRows(k) = rims.lower.middleRows(a, k);
  // Column by column: each is one run of memory, reversed far faster than
  // rows of the whole matrix are.
  for (int c = 0; c < 2; ++c)
    P.col(c).tail(k) = rims.upper.col(c).segment(a, k).reverse();
}

double StripArea(const StripRims& rims)
{
  // The shoelace sum over the lower rim forward, the last rung, the upper
  // rim backward and the first rung.
  const Eigen::Index n = rims.lower.rows();
  if (n == 0)
    return 0;
  const auto cross = [](const auto& p, const auto& q) { return p(0) * q(1) - q(0) * p(1); };
  // The upper rim is walked backward, which flips the sign of its terms.
  double twice = 0;
  for (Eigen::Index j = 0; j + 1 < n; ++j)
    twice +=
        cross(rims.lower.row(j), rims.lower.row(j + 1)) - cross(rims.upper.row(j), rims.upper.row(j + 1));
  twice += cross(rims.lower.row(n - 1), rims.upper.row(n - 1)) + cross(rims.upper.row(0), rims.lower.row(0));
  return twice / 2;
}

Rigid ComposeRigid(const Rigid& first, const Rigid& second)
{
  Rigid both;
  both.angle = first.angle + second.angle;
  // The second turn also swings the first shift: (1, 0), then a quarter turn and shift (0, 2),
  // gives (0, 3).
  both.shift = Turn(second.angle) * first.shift + second.shift;
  return both;
}

void MoveRigid(const Eigen::MatrixX2d& P, const Rigid& motion, Eigen::MatrixX2d& out)
{
  TurnRows(P, Turn(motion.angle), motion.shift, out);
}

void MovePiece(const Rigid& motion, SheetPiece& piece)
{
  const Eigen::Matrix2d R = Turn(motion.angle);
  TurnRows(piece.cut, R, motion.shift, piece.cut);
  for (Eigen::MatrixX2d& fold : piece.folds)
    TurnRows(fold, R, motion.shift, fold);
  for (Eigen::MatrixX2d& mark : piece.marks)
    TurnRows(mark, R, motion.shift, mark);
  for (Eigen::MatrixX2d& tint : piece.tints)
    TurnRows(tint, R, motion.shift, tint);
  for (Eigen::MatrixX2d& region : piece.print)
    TurnRows(region, R, motion.shift, region);
  piece.placement = ComposeRigid(piece.placement, motion);
  for (SheetText& text : piece.texts) {
    text.at = R * text.at + motion.shift;
    text.angle += motion.angle * 180 / kPi;
  }
}
