/*
 * Turns the unrolled strip into page coordinates and supplies the plane geometry for placing
 * pieces: polygon, area, convex hull, rigid motions and the best turn for a box. ReadStripRims
 * comes first, as StripPolygon cuts its ranges from the rims it fills. ConvexHull yields the
 * corner order that FitHull's calipers depend on, and the motions apply the turn first, then the
 * shift.
 */
#include "SheetGeometry.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numeric>

namespace {

constexpr double kPi = 3.141592653589793;

// Twice the signed area of the triangle o, a, b: positive when b lies left of the line from o to a
// in y-up terms, zero when the three are in line.
double CrossZ(const Eigen::Vector2d& o, const Eigen::Vector2d& a, const Eigen::Vector2d& b)
{
  return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

Eigen::Matrix2d Turn(double angle)
{
  Eigen::Matrix2d R;
  R << std::cos(angle), -std::sin(angle), std::sin(angle), std::cos(angle);
  return R;
}

} // namespace

void ReadStripRims(const Eigen::MatrixXd& Vuv, const std::vector<int>& outline, StripRims& rims)
{
  assert(outline.size() % 4 == 0);
  const int steps = static_cast<int>(outline.size() / 4);
  rims = StripRims();
  if (steps == 0) {
    rims.lower.resize(0, 2);
    rims.upper.resize(0, 2);
    return;
  }
  rims.lower_rows.reserve(steps + 1);
  rims.upper_rows.reserve(steps + 1);
  rims.lower_rows.push_back(outline[0]);
  rims.upper_rows.push_back(outline[2]);
  for (int i = 0; i < steps; ++i) {
    // Each step continues both rims from where the last one ended.
    assert(outline[4 * i] == rims.lower_rows.back() && outline[4 * i + 2] == rims.upper_rows.back());
    rims.lower_rows.push_back(outline[4 * i + 1]);
    rims.upper_rows.push_back(outline[4 * i + 3]);
  }
  rims.lower.resize(steps + 1, 2);
  rims.upper.resize(steps + 1, 2);
  for (int j = 0; j <= steps; ++j) {
    // Centimetres become millimetres and y is flipped for the y-down page: (1.2, 3) turns into
    // (12, -30).
    rims.lower.row(j) << 10 * Vuv(rims.lower_rows[j], 0), -10 * Vuv(rims.lower_rows[j], 1);
    rims.upper.row(j) << 10 * Vuv(rims.upper_rows[j], 0), -10 * Vuv(rims.upper_rows[j], 1);
  }
}

double PolygonArea(const Eigen::MatrixX2d& P)
{
  double twice = 0;
  const Eigen::Index n = P.rows();
  for (Eigen::Index i = 0; i < n; ++i) {
    const Eigen::Index j = (i + 1) % n;
    // Shoelace sum, so the sign tells the direction: (0,0), (1,0), (1,1), (0,1) gives +1, and the
    // reverse order -1.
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
  // Reversed so that the outline returns along the upper rim instead of crossing itself.
  P.bottomRows(k) = rims.upper.middleRows(a, k).colwise().reverse();
}

void ConvexHull(const Eigen::MatrixX2d& P, Eigen::MatrixX2d& hull)
{
  const int n = static_cast<int>(P.rows());
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [&](int i, int j) { return P(i, 0) < P(j, 0) || (P(i, 0) == P(j, 0) && P(i, 1) < P(j, 1)); });
  // Andrew's monotone chain: lower chain left to right, upper chain back.
  std::vector<int> chain(2 * std::max(n, 1));
  int k = 0;
  for (int s = 0; s < n; ++s) {
    // Popping at zero as well drops points in line with their neighbours and repeated ones. Points
    // all on one line leave just the two ends, a case FitHull handles apart.
    while (k >= 2 && CrossZ(P.row(chain[k - 2]), P.row(chain[k - 1]), P.row(order[s])) <= 0)
      --k;
    chain[k++] = order[s];
  }
  // Keeps the upper chain from popping points of the finished lower chain.
  const int lower = k + 1;
  for (int s = n - 2; s >= 0; --s) {
    while (k >= lower && CrossZ(P.row(chain[k - 2]), P.row(chain[k - 1]), P.row(order[s])) <= 0)
      --k;
    chain[k++] = order[s];
  }
  k = n == 1 ? 1 : k - 1; // the first point closed the upper chain
  hull.resize(std::max(k, 0), 2);
  for (int i = 0; i < k; ++i)
    hull.row(i) = P.row(chain[i]);
}

Rigid ComposeRigid(const Rigid& first, const Rigid& second)
{
  Rigid both;
  both.angle = first.angle + second.angle;
  // The second motion also turns the first one's shift. A shift of (1, 0) followed by a quarter
  // turn gives (0, 1); swapping the arguments gives (1, 0).
  both.shift = Turn(second.angle) * first.shift + second.shift;
  return both;
}

void MoveRigid(const Eigen::MatrixX2d& P, const Rigid& motion, Eigen::MatrixX2d& out)
{
  const Eigen::Matrix2d R = Turn(motion.angle);
  // Points are rows, hence the transposed matrix. MovePiece passes one matrix as both input and
  // output, so the product must be complete before `out` is written.
  out = (P * R.transpose()).rowwise() + motion.shift.transpose();
}

void MovePiece(const Rigid& motion, SheetPiece& piece)
{
  MoveRigid(piece.cut, motion, piece.cut);
  for (Eigen::MatrixX2d& fold : piece.folds)
    MoveRigid(fold, motion, fold);
  for (Eigen::MatrixX2d& mark : piece.marks)
    MoveRigid(mark, motion, mark);
  const Eigen::Matrix2d R = Turn(motion.angle);
  for (SheetText& text : piece.texts) {
    text.at = R * text.at + motion.shift;
    // Text angles are in degrees, motions in radians.
    text.angle += motion.angle * 180 / kPi;
  }
}

// Also accepts a size that fits only after a further quarter turn; FitHull returns this verdict
// without adding that turn to `fit`.
bool RectangleFits(const Eigen::Vector2d& size, double box_width, double box_height)
{
  return (size.x() <= box_width && size.y() <= box_height) ||
         (size.y() <= box_width && size.x() <= box_height);
}

bool FitHull(const Eigen::MatrixX2d& hull, double box_width, double box_height, HullFit& fit)
{
  const int n = static_cast<int>(hull.rows());
  assert(n >= 1);
  fit = HullFit();
  if (n < 3) {
    // A point or a segment: lay it along x.
    const Eigen::Vector2d d = hull.row(n - 1) - hull.row(0);
    fit.turn.angle = n == 2 ? -std::atan2(d.y(), d.x()) : 0;
    Eigen::MatrixX2d turned;
    MoveRigid(hull, fit.turn, turned);
    fit.low = turned.colwise().minCoeff();
    fit.size = Eigen::Vector2d(turned.colwise().maxCoeff()) - fit.low;
    return RectangleFits(fit.size, box_width, box_height);
  }
  // The caliper indices run on past n and are wrapped here, which keeps them comparable with
  // std::max.
  const auto at = [&](int i) -> Eigen::Vector2d { return hull.row(((i % n) + n) % n); };
  // Calipers: for edge i, the points farthest along it, against it and away
  // from it advance monotonically as i goes round.
  int far_along = 1, far_back = 1, far_out = 1;
  bool best_fits = false;
  double best_area = INFINITY;
  for (int i = 0; i < n; ++i) {
    // A smallest enclosing rectangle has a side along some hull edge, so trying every edge is
    // enough. For corners (0,0), (4,0), (4,2), (0,2), edge 0 stops at points 1, 2 and 3 and
    // measures 4 by 2.
    const Eigen::Vector2d e = (at(i + 1) - at(i)).normalized();
    const Eigen::Vector2d normal(-e.y(), e.x()); // into the hull
    const auto along = [&](int j) { return e.dot(at(j) - at(i)); };
    const auto out = [&](int j) { return normal.dot(at(j) - at(i)); };
    if (i == 0) {
      far_along = far_out = 1;
    }
    while (along(far_along + 1) > along(far_along))
      ++far_along;
    far_out = std::max(far_out, far_along);
    while (out(far_out + 1) > out(far_out))
      ++far_out;
    if (i == 0)
      far_back = far_out;
    far_back = std::max(far_back, far_out);
    while (along(far_back + 1) < along(far_back))
      ++far_back;
    const Eigen::Vector2d size(along(far_along) - along(far_back), out(far_out));
    const bool fits = RectangleFits(size, box_width, box_height);
    const double area = size.x() * size.y();
    // A turn that fits beats any that does not, whatever the area; between equals the smaller area
    // wins.
    if ((fits && !best_fits) || (fits == best_fits && area < best_area)) {
      best_fits = fits;
      best_area = area;
      // Turn e onto the x axis; the hull then lies above it in y-up terms.
      fit.turn.angle = -std::atan2(e.y(), e.x());
      fit.size = size;
    }
  }
  Eigen::MatrixX2d turned;
  MoveRigid(hull, fit.turn, turned);
  // Measured on the turned points, because `low` is the box corner in that frame.
  fit.low = turned.colwise().minCoeff();
  fit.size = Eigen::Vector2d(turned.colwise().maxCoeff()) - fit.low;
  return RectangleFits(fit.size, box_width, box_height);
}
