#include "StripCuts.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "InRanges.h"
#include "Pi.h"

namespace {

// Rungs a growing piece holds back before folding their points into its
// reach: two fine blocks', so that a piece that ends within a fine block
// of its first whole one folds once, where its end is found.
constexpr int kMostHeldRungs = 2 * kSupportFine;
// Rungs whose points one hull takes: those held, and one more.
constexpr int kMostSmallRungs = kMostHeldRungs + 2;
constexpr int kMostSmall = 3 * kMostSmallRungs + 2; // both rims, each flap's edge, a tab
// The strip's headings are taken side by side only on threads standing by:
// a long strip's are a few hundred microseconds.
constexpr int kHeadingsPerRange = 512;

double CrossZ(const Eigen::Vector2d& o, const Eigen::Vector2d& a, const Eigen::Vector2d& b)
{
  return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

// The outer edge of the flap at upper rim point j, at its full width.
Eigen::Vector2d FlapEdge(const StripRims& rims, const StripGlue& glue, int j)
{
  return Eigen::Vector2d(rims.upper.row(j)) + glue.width * Eigen::Vector2d(glue.upper_normal.row(j));
}

// Points of rungs [s, e]: both rims, and each flap's outer edge at its full
// width (tapers ignored, so a little more), appended to `p` from `n`;
// returns the new count.
int GatherRungs(const StripRims& rims, const StripGlue& glue, int s, int e, Eigen::Vector2d* p, int n)
{
  for (int j = s; j <= e; ++j) {
    p[n++] = rims.lower.row(j);
    p[n++] = rims.upper.row(j);
    if (glue.width > 0 && glue.flap[j])
      p[n++] = FlapEdge(rims, glue, j);
  }
  return n;
}

// Most p . direction over the points of the `runs` runs of rungs
// [from[r], to[r]], in strip order (as GatherRungs gathers them), into
// `reach`: their hull, then one walk round it as the direction turns, so
// the cost is the points plus the directions rather than their product.
// A growing piece's two held runs take one hull and one walk between them.
void RungsSupport(const StripRims& rims, const StripGlue& glue, const StripSupport& support, const int* from,
                  const int* to, int runs, Eigen::Ref<Support> reach)
{
  assert(runs >= 1);
  int rungs = 0;
  for (int r = 0; r < runs; ++r) {
    assert(from[r] <= to[r] && (r == 0 || to[r - 1] < from[r]));
    rungs += to[r] - from[r] + 1;
  }
  assert(rungs <= kMostSmallRungs);
  const int s = from[0], e = to[runs - 1];
  // The monotone chain takes its points in lexicographic order in any
  // turned frame: along the chord from the first rung's lower end to the
  // last point of the last rung, then across it, so that points level along
  // the chord (the two ends of a rung across it, a pointed end's coinciding
  // points) are ordered across it; left in any order, they would make a
  // hull that is not convex, whose walk below stops short of the farthest
  // point.
  const bool last_flap = glue.width > 0 && glue.flap[e];
  Eigen::Vector2d along = (last_flap ? FlapEdge(rims, glue, e) : Eigen::Vector2d(rims.upper.row(e))) -
                          Eigen::Vector2d(rims.lower.row(s));
  along = along.squaredNorm() > 0 ? Eigen::Vector2d(along.normalized()) : Eigen::Vector2d(1, 0);
  const Eigen::Vector2d across(-along.y(), along.x());
  // Each rim on its own, and the flaps' edges, come nearly in order along
  // the chord, so each is sorted by insertion in near linear time and the
  // three are merged. Gathered rung by rung instead, a slanted cut's rungs
  // reach far along the chord and the sort turns quadratic.
  struct Point {
    double key, tie; // along the chord and across it
    Eigen::Vector2d p;
  };
  const auto before = [](const Point& a, const Point& b) {
    return a.key < b.key || (a.key == b.key && a.tie < b.tie);
  };
  Point sorted[3][kMostSmallRungs];
  int sizes[3] = {0, 0, 0};
  const auto add = [&](int run, const Eigen::Vector2d& q) {
    Point* r = sorted[run];
    const Point point{q.dot(along), q.dot(across), q};
    int k = sizes[run]++;
    for (; k > 0 && before(point, r[k - 1]); --k)
      r[k] = r[k - 1];
    r[k] = point;
  };
  for (int r = 0; r < runs; ++r)
    for (int j = from[r]; j <= to[r]; ++j)
      add(0, rims.lower.row(j));
  for (int r = 0; r < runs; ++r)
    for (int j = from[r]; j <= to[r]; ++j)
      add(1, rims.upper.row(j));
  if (glue.width > 0)
    for (int r = 0; r < runs; ++r)
      for (int j = from[r]; j <= to[r]; ++j)
        if (glue.flap[j])
          add(2, FlapEdge(rims, glue, j));
  // Without flaps the two rims' merge is all there is: not copied again.
  Point both[2 * kMostSmallRungs], all[kMostSmall];
  Point* const end_both =
      std::merge(sorted[0], sorted[0] + sizes[0], sorted[1], sorted[1] + sizes[1], both, before);
  const Point* merged = both;
  int n = static_cast<int>(end_both - both);
  if (sizes[2] > 0) {
    merged = all;
    n = static_cast<int>(std::merge(both, end_both, sorted[2], sorted[2] + sizes[2], all, before) - all);
  }
  // Points a hair apart, as the rim's samples at a pointed end are, would
  // give the hull edges of no length, on which the walk below stalls: one
  // of them stands for all.
  Eigen::Vector2d p[kMostSmall];
  int kept = 1;
  p[0] = merged[0].p;
  for (int i = 1; i < n; ++i)
    if ((merged[i].p - p[kept - 1]).squaredNorm() > 1e-18)
      p[kept++] = merged[i].p;
  n = kept;
  Eigen::Vector2d hull[2 * kMostSmall];
  int m = 0;
  for (int i = 0; i < n; ++i) {
    while (m >= 2 && CrossZ(hull[m - 2], hull[m - 1], p[i]) <= 0)
      --m;
    hull[m++] = p[i];
  }
  const int lower = m + 1;
  for (int i = n - 2; i >= 0; --i) {
    while (m >= lower && CrossZ(hull[m - 2], hull[m - 1], p[i]) <= 0)
      --m;
    hull[m++] = p[i];
  }
  m = n == 1 ? 1 : std::max(m - 1, 1);
  // Counter-clockwise, so the farthest vertex advances as the direction turns.
  int at = 0;
  for (int i = 1; i < m; ++i)
    if (hull[i].dot(support.directions.col(0)) > hull[at].dot(support.directions.col(0)))
      at = i;
  for (int k = 0; k < 2 * kSupportTurns; ++k) {
    const Eigen::Vector2d u = support.directions.col(k);
    double best = hull[at].dot(u);
    for (int steps = 0; steps < m; ++steps) {
      const int next = at + 1 == m ? 0 : at + 1;
      const double ahead = hull[next].dot(u);
      if (ahead <= best)
        break;
      at = next;
      best = ahead;
    }
    reach(k) = best;
  }
}

// Reach of rung j alone, into `reach`: projections, no hull.
void RungSupport(const StripRims& rims, const StripGlue& glue, const StripSupport& support, int j,
                 Support& reach)
{
  Eigen::Matrix<double, 2, 3> p;
  p.col(0) = rims.lower.row(j);
  p.col(1) = rims.upper.row(j);
  p.col(2) = glue.width > 0 && glue.flap[j]
                 ? Eigen::Vector2d(Eigen::Vector2d(rims.upper.row(j)) +
                                   glue.width * Eigen::Vector2d(glue.upper_normal.row(j)))
                 : Eigen::Vector2d(rims.upper.row(j));
  const Eigen::Matrix<double, 2 * kSupportTurns, 3> along = support.directions.transpose() * p;
  reach = along.rowwise().maxCoeff();
}

void AwaitRungs(const StripSupport& support, int a, int b);

// Reach of rungs [a, b] into `reach`: rung by rung up to a block's start,
// whole coarse and fine blocks, then rung by rung again.
void RangeSupport(const StripRims& rims, const StripGlue& glue, const StripSupport& support, int a, int b,
                  Support& reach)
{
  AwaitRungs(support, a, b);
  Support more;
  RungSupport(rims, glue, support, a, reach);
  int j = a + 1;
  while (j <= b) {
    if (j % kSupportCoarse == 0 && j + kSupportCoarse - 1 <= b &&
        j / kSupportCoarse < support.coarse.cols()) {
      reach = reach.cwiseMax(support.coarse.col(j / kSupportCoarse));
      j += kSupportCoarse;
    } else if (j % kSupportFine == 0 && j + kSupportFine - 1 <= b && j / kSupportFine < support.fine.cols()) {
      reach = reach.cwiseMax(support.fine.col(j / kSupportFine));
      j += kSupportFine;
    } else {
      RungSupport(rims, glue, support, j, more);
      reach = reach.cwiseMax(more);
      ++j;
    }
  }
}

// `reach` of a piece ending at rung b with its join tab there when `tab`:
// at every rung but the strip's last, and there too when the strip's ends
// are one seam.
Support WithTab(const StripRims& rims, const StripGlue& glue, const StripSupport& support, int b, bool tab,
                const Support& reach)
{
  if (!tab || glue.width <= 0)
    return reach;
  Eigen::Matrix2d ends;
  ends.col(0) = Eigen::Vector2d(rims.lower.row(b)) + glue.width * Eigen::Vector2d(glue.forward.row(b));
  ends.col(1) = Eigen::Vector2d(rims.upper.row(b)) + glue.width * Eigen::Vector2d(glue.forward.row(b));
  const Eigen::Matrix<double, 2 * kSupportTurns, 2> along = support.directions.transpose() * ends;
  return reach.cwiseMax(along.rowwise().maxCoeff());
}

// The turn onto a sampled direction that fits the box with the least area,
// or, when none fits, the least area of all, into `fit`; whether it fits.
bool FitSupport(const Support& reach, double box_width, double box_height, BoxFit& fit)
{
  constexpr int d = kSupportTurns;
  bool best_fits = false;
  double best_area = INFINITY;
  int best = 0;
  for (int k = 0; k < d; ++k) {
    const int across = (k + d / 2) % d;
    const Eigen::Vector2d size(reach(k) + reach(k + d), reach(across) + reach(across + d));
    const bool fits = RectangleFits(size, box_width, box_height);
    const double area = size.x() * size.y();
    if ((fits && !best_fits) || (fits == best_fits && area < best_area)) {
      best_fits = fits;
      best_area = area;
      best = k;
    }
  }
  // Turned by -angle, x runs along direction k and y along k + d/2.
  const int across = best + d / 2;
  fit = BoxFit();
  fit.turn.angle = -best * kPi / d;
  fit.low = Eigen::Vector2d(-reach(best + d), -reach((across + d) % (2 * d)));
  fit.size = Eigen::Vector2d(reach(best) + reach(best + d), reach(across) + reach((across + d) % (2 * d)));
  return best_fits;
}

bool SupportFits(const Support& reach, double box_width, double box_height)
{
  constexpr int d = kSupportTurns;
  for (int k = 0; k < d; ++k) {
    const int across = (k + d / 2) % d;
    const double x = reach(k) + reach(k + d), y = reach(across) + reach(across + d);
    if ((x <= box_width && y <= box_height) || (y <= box_width && x <= box_height))
      return true;
  }
  return false;
}

// The length of the strip's middle over the step from rung j - 1 to j.
double MiddleStep(const StripRims& rims, int j)
{
  return ((rims.lower.row(j) + rims.upper.row(j)) - (rims.lower.row(j - 1) + rims.upper.row(j - 1))).norm() /
         2;
}

// The strip's width at rung j.
double RungWidth(const StripRims& rims, int j)
{
  return (rims.upper.row(j) - rims.lower.row(j)).norm();
}

// Length of the strip's middle from rung a to rung b.
double MiddleLength(const StripRims& rims, int a, int b)
{
  double length = 0;
  for (int j = a; j < b; ++j)
    length += MiddleStep(rims, j + 1);
  return length;
}

// Whether rungs [a, b] with the join tab at b (unless b is the strip's
// last rung) fit the box.
bool RangeFits(const StripRims& rims, const StripGlue& glue, const StripSupport& support, int a, int b,
               double box_width, double box_height)
{
  if (PieceTurning(support, a, b) > kMostPieceTurning)
    return false;
  Support reach;
  RangeSupport(rims, glue, support, a, b, reach);
  const int last = static_cast<int>(rims.lower.rows()) - 1;
  return SupportFits(WithTab(rims, glue, support, b, b < last || rims.seam, reach), box_width, box_height);
}

// When the last of `cuts` is much shorter than the one before, the cut
// between them moves back toward where it shares their length evenly, as
// far as the last still fits: a short end piece has no room for its texts.
// So it does when the last lies where the strip tapers to its end, nowhere
// as wide as kEndRoom, and the piece before is wider: then it moves back
// past the last rung that wide by as much again along the strip, should
// that be farther. Only the two pieces' rungs are walked.
void ShareTheEnd(const StripRims& rims, const StripGlue& glue, const StripSupport& support, double box_width,
                 double box_height, std::vector<PieceCut>& cuts)
{
  if (cuts.size() < 2)
    return;
  PieceCut &before = cuts[cuts.size() - 2], &end = cuts.back();
  if (end.b - end.a < 1 || before.b - before.a < 2 || !RectangleFits(end.fit.size, box_width, box_height) ||
      !RectangleFits(before.fit.size, box_width, box_height))
    return;
  const double first = MiddleLength(rims, before.a, before.b), second = MiddleLength(rims, end.a, end.b);
  double widest = 0;
  for (int j = end.a; j <= end.b; ++j)
    widest = std::max(widest, RungWidth(rims, j));
  // The last rung before the end piece as wide as kEndRoom, if any.
  int wide = end.a - 1;
  while (widest < kEndRoom && wide > before.a && RungWidth(rims, wide) < kEndRoom)
    --wide;
  const bool tapers = widest < kEndRoom && wide > before.a;
  if (second >= first / 2 && !tapers)
    return;
  // The rung nearest the even share, then bisection toward the old cut
  // (where the end fits) for the farthest back that still fits.
  int even = before.a + 1;
  for (double length = 0; even < before.b; ++even) {
    length += MiddleStep(rims, even);
    if (length >= (first + second) / 2)
      break;
  }
  if (tapers) {
    for (double length = 0; wide > before.a + 1 && length < kEndRoom; --wide)
      length += MiddleStep(rims, wide);
    even = std::min(even, wide);
  }
  int fits = before.b, fails = even - 1;
  if (RangeFits(rims, glue, support, even, end.b, box_width, box_height))
    fits = even;
  else
    while (fits - fails > 1) {
      const int mid = fails + (fits - fails) / 2;
      (RangeFits(rims, glue, support, mid, end.b, box_width, box_height) ? fits : fails) = mid;
    }
  if (fits == before.b)
    return;
  const int last = static_cast<int>(rims.lower.rows()) - 1;
  Support reach;
  before.b = end.a = fits;
  RangeSupport(rims, glue, support, before.a, before.b, reach);
  FitSupport(WithTab(rims, glue, support, before.b, true, reach), box_width, box_height, before.fit);
  RangeSupport(rims, glue, support, end.a, end.b, reach);
  FitSupport(WithTab(rims, glue, support, end.b, end.b < last || rims.seam, reach), box_width, box_height,
             end.fit);
}

} // namespace

void MakeStripGlue(const StripRims& rims, double top, double width, StripGlue& glue)
{
  const int n = static_cast<int>(rims.lower.rows());
  glue = StripGlue();
  glue.width = width;
  // Without glue there are no flaps or tabs to make.
  if (n == 0 || width <= 0)
    return;
  glue.upper_normal = Eigen::MatrixX2d::Zero(n, 2);
  glue.forward = Eigen::MatrixX2d::Zero(n, 2);
  glue.flap.assign(n, 0);
  glue.upper_distance = Eigen::VectorXd::Zero(n);
  glue.flap_most = Eigen::VectorXd::Constant(n, width);
  // Walking the polygon, the strip lies to the left when its area is positive;
  // the upper rim is walked backwards.
  const double side = StripArea(rims) >= 0 ? 1 : -1;
  for (int j = 0; j < n; ++j) {
    const Eigen::Vector2d t = rims.upper.row(std::min(j + 1, n - 1)) - rims.upper.row(std::max(j - 1, 0));
    const double length = t.norm();
    if (length > 0)
      glue.upper_normal.row(j) = side * Eigen::Vector2d(-t.y(), t.x()) / length;
    if (j > 0)
      glue.upper_distance(j) =
          glue.upper_distance(j - 1) + (rims.upper.row(j) - rims.upper.row(j - 1)).norm();
    glue.flap[j] = rims.upper_height(j) < top;
    if (j > 0 && j + 1 < n) {
      // The circle through this point and its neighbours, when its centre
      // lies on the flap's side.
      const Eigen::Vector2d in = rims.upper.row(j) - rims.upper.row(j - 1),
                            out = rims.upper.row(j + 1) - rims.upper.row(j);
      const double turn = side * (in.x() * out.y() - in.y() * out.x());
      if (turn > 0)
        glue.flap_most(j) = std::min(width, in.norm() * out.norm() * (in + out).norm() / (2 * turn) / 2);
    }
    const Eigen::Vector2d rung = rims.upper.row(j) - rims.lower.row(j);
    const Eigen::Vector2d middle_ahead =
        (rims.upper.row(std::min(j + 1, n - 1)) + rims.lower.row(std::min(j + 1, n - 1))) / 2;
    const Eigen::Vector2d middle_behind =
        (rims.upper.row(std::max(j - 1, 0)) + rims.lower.row(std::max(j - 1, 0))) / 2;
    Eigen::Vector2d across(rung.y(), -rung.x());
    if (across.norm() == 0)
      across = middle_ahead - middle_behind;
    if (across.norm() > 0) {
      across.normalize();
      if (across.dot(middle_ahead - middle_behind) < 0)
        across = -across;
      glue.forward.row(j) = across;
    }
  }
}

namespace {

// The directions of `support`, and room for the blocks of a strip of `n`
// rungs; returns how many groups of fine blocks, one to a coarse block, it
// has (the last may be short of one).
int PrepareSupport(int n, StripSupport& support)
{
  for (int k = 0; k < 2 * kSupportTurns; ++k)
    support.directions.col(k) =
        Eigen::Vector2d(std::cos(k * kPi / kSupportTurns), std::sin(k * kPi / kSupportTurns));
  const int fine = n / kSupportFine, per = kSupportCoarse / kSupportFine;
  support.fine.resize(2 * kSupportTurns, fine);
  support.coarse.resize(2 * kSupportTurns, n / kSupportCoarse);
  return (fine + per - 1) / per;
}

// The fine blocks of groups [begin, end) of `support`, each one's reach
// straight into its column, and each group's coarse block gathered while
// its fine ones are at hand. No group reads another.
void MakeGroups(const StripRims& rims, const StripGlue& glue, int begin, int end, StripSupport& support)
{
  const int fine = static_cast<int>(support.fine.cols()), per = kSupportCoarse / kSupportFine;
  for (int i = begin * per; i < std::min(fine, end * per); ++i) {
    const int from = i * kSupportFine, to = from + kSupportFine - 1;
    RungsSupport(rims, glue, support, &from, &to, 1, support.fine.col(i));
    const int c = i / per;
    if (c < support.coarse.cols()) {
      if (i % per == 0)
        support.coarse.col(c) = support.fine.col(i);
      else
        support.coarse.col(c) = support.coarse.col(c).cwiseMax(support.fine.col(i));
    }
  }
}

// The headings of `support`, of `rims`: the middle's chord over each
// kHeadingRungs rungs, its angle counted on from the last, since the strip
// turns far less than half a turn in so few. The widest rung is measured
// in the same pass over the rungs.
void MakeHeadings(const StripRims& rims, StripSupport& support, Workers* workers)
{
  const int n = static_cast<int>(rims.lower.rows());
  const int blocks = std::max(1, (n - 1 + kHeadingRungs - 1) / kHeadingRungs);
  support.heading.resize(blocks);
  const auto middle = [&](int j) {
    return Eigen::Vector2d((rims.lower.row(j) + rims.upper.row(j)).transpose() / 2);
  };
  // The chords' angles side by side (NaN for a chord of no length, which
  // keeps the last), then counted on in order.
  std::atomic<double> widest(0);
  InRanges(
      blocks, workers ? kHeadingsPerRange : INT_MAX,
      [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
          const Eigen::Vector2d chord =
              middle(std::min(n - 1, (i + 1) * kHeadingRungs)) - middle(std::min(n - 1, i * kHeadingRungs));
          support.heading(i) = chord.squaredNorm() > 0 ? std::atan2(chord.y(), chord.x()) : NAN;
        }
        // The rungs from this range's first chord's to the next range's.
        const int from = std::min(n, begin * kHeadingRungs), to = end == blocks ? n : end * kHeadingRungs;
        double most = 0;
        for (int j = from; j < to; ++j)
          most = std::max(most, (rims.upper.row(j) - rims.lower.row(j)).norm());
        double seen = widest.load();
        while (most > seen && !widest.compare_exchange_weak(seen, most)) {
        }
      },
      workers);
  support.widest = widest.load();
  // A chord within 3 radians of the one before it is counted on by as
  // many whole turns as that one: the quotient that would round to them
  // lies less than a half from them, whatever the rounding. So most take
  // no division and rounding chained to the chord before.
  double last = 0, before = NAN, turns = 0;
  for (int i = 0; i < blocks; ++i) {
    const double own = support.heading(i);
    double angle;
    if (!std::isnan(own) && !std::isnan(before) && std::abs(own - before) <= 3) {
      angle = own + 2 * kPi * turns;
    } else {
      angle = std::isnan(own) ? last : own;
      turns = std::round((last - angle) / (2 * kPi));
      angle += 2 * kPi * turns;
    }
    before = own;
    support.heading(i) = last = angle;
  }
}

// Claims the next chunk of `making` and makes it; false when none is left.
bool MakeOneChunk(SupportMaking& making)
{
  if (making.next.load(std::memory_order_relaxed) >= making.chunks)
    return false;
  const int chunk = making.next.fetch_add(1, std::memory_order_relaxed);
  if (chunk >= making.chunks)
    return false;
  MakeGroups(*making.rims, *making.glue, chunk * kSupportChunk,
             std::min(making.groups, (chunk + 1) * kSupportChunk), *making.support);
  making.made[chunk].store(true, std::memory_order_release);
  return true;
}

// Returns once the blocks of rungs [a, b] of `support` are made, when
// they are still being made: chunks are claimed in order, so while one is
// not made, either a chunk not yet claimed comes before it or is it, and
// is made here, or another thread is making it.
void AwaitRungs(const StripSupport& support, int a, int b)
{
  if (!support.making)
    return;
  SupportMaking& making = *support.making;
  if (making.chunks == 0)
    return;
  const int last = std::min(b / kSupportCoarse, making.groups - 1) / kSupportChunk;
  for (int chunk = a / kSupportCoarse / kSupportChunk; chunk <= last; ++chunk)
    while (!making.made[chunk].load(std::memory_order_acquire))
      if (!MakeOneChunk(making)) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
      }
}

} // namespace

void MakeStripSupport(const StripRims& rims, const StripGlue& glue, StripSupport& support, Workers* workers)
{
  support.making = nullptr;
  const int groups = PrepareSupport(static_cast<int>(rims.lower.rows()), support);
  InRanges(
      groups, 64, [&](int begin, int end) { MakeGroups(rims, glue, begin, end, support); }, workers);
  MakeHeadings(rims, support, workers);
}

void StartStripSupport(const StripRims& rims, const StripGlue& glue, StripSupport& support,
                       SupportMaking& making, Workers* workers)
{
  const int groups = PrepareSupport(static_cast<int>(rims.lower.rows()), support);
  MakeHeadings(rims, support, workers);
  making.rims = &rims;
  making.glue = &glue;
  making.support = &support;
  making.groups = groups;
  making.chunks = (groups + kSupportChunk - 1) / kSupportChunk;
  making.next.store(0);
  making.made.reset(new std::atomic<bool>[static_cast<size_t>(making.chunks)]());
  support.making = &making;
}

void MakeSupportChunks(SupportMaking& making)
{
  while (MakeOneChunk(making)) {
  }
}

void FinishStripSupport(StripSupport& support)
{
  if (!support.making)
    return;
  MakeSupportChunks(*support.making);
  for (int chunk = 0; chunk < support.making->chunks; ++chunk)
    assert(support.making->made[chunk].load());
  support.making = nullptr;
}

double PieceTurning(const StripSupport& support, int a, int b)
{
  const Eigen::Index last = support.heading.size() - 1;
  if (last < 0)
    return 0;
  const Eigen::Index from = std::min<Eigen::Index>(a / kHeadingRungs, last),
                     to = std::min<Eigen::Index>(b / kHeadingRungs, last);
  return std::abs(support.heading(to) - support.heading(from));
}

namespace {

// A piece being grown: the reach of its rungs so far, less the points of
// its first and last few rungs, which are held back until there are
// kMostHeldRungs; and the sampled direction it last fitted along. Whether it still
// fits is asked first along that direction alone, from those points
// directly, and only when that fails along every direction: as a piece
// grows it keeps fitting the way it did. The held points' reach along that
// direction and the three others of its box is kept as they come, so that
// asking again costs only the points new to the question.
struct Growing {
  Support reach;
  Eigen::Vector2d held[kMostSmall];
  int count = 0;
  // The held points' rungs: one run from the piece's start to the first
  // whole block, and one from where whole blocks stop fitting.
  int runs = 0;
  int run_from[2] = {0, 0}, run_to[2] = {0, 0};
  int along = 0;
  double along_most[4] = {0, 0, 0, 0};
};

int HeldRungs(const Growing& piece)
{
  int rungs = 0;
  for (int r = 0; r < piece.runs; ++r)
    rungs += piece.run_to[r] - piece.run_from[r] + 1;
  return rungs;
}

// The four directions of the box turned onto direction k: along it, back,
// across it and back.
void BoxDirections(int k, int (&directions)[4])
{
  constexpr int d = kSupportTurns;
  const int across = (k + d / 2) % d;
  directions[0] = k;
  directions[1] = k + d;
  directions[2] = across;
  directions[3] = across + d;
}

// The held points' most reach along the piece's box directions, afresh.
void MeasureHeld(const StripSupport& support, Growing& piece)
{
  int directions[4];
  BoxDirections(piece.along, directions);
  for (int c = 0; c < 4; ++c) {
    const Eigen::Vector2d u = support.directions.col(directions[c]);
    double most = -INFINITY;
    for (int i = 0; i < piece.count; ++i)
      most = std::max(most, piece.held[i].dot(u));
    piece.along_most[c] = most;
  }
}

// Holds back the points of rung j, which the piece now reaches to.
void Hold(const StripRims& rims, const StripGlue& glue, const StripSupport& support, int j, Growing& piece)
{
  const int from = piece.count;
  piece.count = GatherRungs(rims, glue, j, j, piece.held, piece.count);
  if (piece.runs > 0 && piece.run_to[piece.runs - 1] == j - 1) {
    piece.run_to[piece.runs - 1] = j;
  } else {
    assert(piece.runs < 2);
    piece.run_from[piece.runs] = piece.run_to[piece.runs] = j;
    ++piece.runs;
  }
  int directions[4];
  BoxDirections(piece.along, directions);
  for (int c = 0; c < 4; ++c) {
    const Eigen::Vector2d u = support.directions.col(directions[c]);
    for (int i = from; i < piece.count; ++i)
      piece.along_most[c] = std::max(piece.along_most[c], piece.held[i].dot(u));
  }
}

// A piece of rung a alone, held; it keeps the direction the last one fitted
// along, which the next piece mostly fits along too.
void StartPiece(const StripRims& rims, const StripGlue& glue, const StripSupport& support, int a,
                Growing& piece)
{
  piece.reach.setConstant(-INFINITY);
  piece.count = piece.runs = 0;
  std::fill(std::begin(piece.along_most), std::end(piece.along_most), -INFINITY);
  Hold(rims, glue, support, a, piece);
}

// The held points folded into the piece's reach, none held after.
void FoldIn(const StripRims& rims, const StripGlue& glue, const StripSupport& support, Growing& piece)
{
  if (piece.runs > 0) {
    Support more;
    RungsSupport(rims, glue, support, piece.run_from, piece.run_to, piece.runs, more);
    piece.reach = piece.reach.cwiseMax(more);
  }
  piece.count = piece.runs = 0;
  std::fill(std::begin(piece.along_most), std::end(piece.along_most), -INFINITY);
}

// The tab's outer corners at rung b when it has a tab, into `tab`.
int TabPoints(const StripRims& rims, const StripGlue& glue, int b, bool tab, Eigen::Vector2d* p)
{
  if (!tab || glue.width <= 0)
    return 0;
  p[0] = Eigen::Vector2d(rims.lower.row(b)) + glue.width * Eigen::Vector2d(glue.forward.row(b));
  p[1] = Eigen::Vector2d(rims.upper.row(b)) + glue.width * Eigen::Vector2d(glue.forward.row(b));
  return 2;
}

// Whether `reach` with the held points and `extra` fits the box turned
// onto direction k.
bool FitsAlong(const StripSupport& support, const Support& reach, const double* block, const Growing& piece,
               const Eigen::Vector2d* extra, int extras, int k, double box_width, double box_height)
{
  int directions[4];
  BoxDirections(k, directions);
  double most[4];
  for (int c = 0; c < 4; ++c) {
    const Eigen::Vector2d u = support.directions.col(directions[c]);
    most[c] = reach(directions[c]);
    if (block)
      most[c] = std::max(most[c], block[directions[c]]);
    if (k == piece.along)
      most[c] = std::max(most[c], piece.along_most[c]);
    else
      for (int i = 0; i < piece.count; ++i)
        most[c] = std::max(most[c], piece.held[i].dot(u));
    for (int i = 0; i < extras; ++i)
      most[c] = std::max(most[c], extra[i].dot(u));
  }
  const double x = most[0] + most[1], y = most[2] + most[3];
  return (x <= box_width && y <= box_height) || (y <= box_width && x <= box_height);
}

// Whether the piece, and `extra`, fits the box along some direction; the
// one found becomes the piece's. The directions along which its reaches
// alone do not fit are passed over; for the others the held points are
// folded in first, so that each asks only about `extra`.
bool StillFits(const StripRims& rims, const StripGlue& glue, const StripSupport& support,
               const Eigen::Vector2d* extra, int extras, double box_width, double box_height, Growing& piece)
{
  if (FitsAlong(support, piece.reach, nullptr, piece, extra, extras, piece.along, box_width, box_height))
    return true;
  if (piece.count > 0)
    FoldIn(rims, glue, support, piece);
  constexpr int d = kSupportTurns;
  const Support& reach = piece.reach;
  for (int k = 0; k < d; ++k) {
    const int across = (k + d / 2) % d;
    const double x = reach(k) + reach(k + d), y = reach(across) + reach(across + d);
    if (!((x <= box_width && y <= box_height) || (y <= box_width && x <= box_height)))
      continue;
    if (k != piece.along &&
        FitsAlong(support, reach, nullptr, piece, extra, extras, k, box_width, box_height)) {
      piece.along = k;
      MeasureHeld(support, piece);
      return true;
    }
  }
  return false;
}

} // namespace

void CutStrip(const StripRims& rims, const StripGlue& glue, const StripSupport& support, double box_width,
              double box_height, std::vector<PieceCut>& cuts, const std::atomic<bool>* stop)
{
  CutStretch(rims, glue, support, box_width, box_height, 0, static_cast<int>(rims.lower.rows()) - 1, cuts,
             stop);
  if (stop && stop->load(std::memory_order_relaxed))
    return;
  ShareTheEnd(rims, glue, support, box_width, box_height, cuts);
}

void CutStretch(const StripRims& rims, const StripGlue& glue, const StripSupport& support, double box_width,
                double box_height, int first, int last, std::vector<PieceCut>& cuts,
                const std::atomic<bool>* stop)
{
  cuts.clear();
  const int strip_last = static_cast<int>(rims.lower.rows()) - 1;
  assert(0 <= first && first <= last && last <= strip_last);
  const auto tab_at = [&](int b) { return b < strip_last || rims.seam; };
  int a = first;
  Growing piece;
  Eigen::Vector2d extra[5], start_tabs[2 * kSupportFine];
  while (a < last) {
    if (stop && stop->load(std::memory_order_relaxed))
      return;
    StartPiece(rims, glue, support, a, piece);
    int b = a; // the piece so far: rungs [a, b], fitting once b > a
    // Its rungs up to the first whole fine block are asked about at once,
    // with the tab each of them would carry as the piece's end: almost
    // every piece is longer, and should they not all fit, the rungs are
    // asked one by one. Fit only grows with the points, so the end found
    // is the same.
    const int t = std::min(last, (a / kSupportFine + 1) * kSupportFine - 1);
    if (t > a + 1) {
      bool turns = false;
      int tabs = 0;
      for (int j = a + 1; j <= t; ++j) {
        if (j == t || j % kHeadingRungs == 0)
          turns |= PieceTurning(support, a, j) > kMostPieceTurning;
        Hold(rims, glue, support, j, piece);
        tabs += TabPoints(rims, glue, j, tab_at(j), start_tabs + tabs);
      }
      if (!turns && FitsAlong(support, piece.reach, nullptr, piece, start_tabs, tabs, piece.along, box_width,
                              box_height)) {
        b = t;
      } else {
        StartPiece(rims, glue, support, a, piece);
      }
    }
    bool coarse = true;
    while (b < last) {
      const int s = b + 1;
      const bool whole_coarse = coarse && s % kSupportCoarse == 0 && s + kSupportCoarse - 1 <= last;
      const bool whole_fine = s % kSupportFine == 0 && s + kSupportFine - 1 <= last;
      if (whole_coarse || whole_fine) {
        const int e = whole_coarse ? s + kSupportCoarse - 1 : s + kSupportFine - 1;
        // Read in place: a block's column is a kilobyte, and most blocks
        // are asked about along four directions only.
        AwaitRungs(support, s, e);
        const double* block = whole_coarse ? support.coarse.col(s / kSupportCoarse).data()
                                           : support.fine.col(s / kSupportFine).data();
        const int tabs = TabPoints(rims, glue, e, tab_at(e), extra);
        // A block is asked along the piece's direction alone: should the
        // piece fit only turned another way, the rungs find it, and the
        // end they find is the same.
        if (PieceTurning(support, a, e) <= kMostPieceTurning &&
            FitsAlong(support, piece.reach, block, piece, extra, tabs, piece.along, box_width, box_height)) {
          piece.reach = piece.reach.cwiseMax(Eigen::Map<const Support>(block));
          b = e;
          continue;
        }
        if (whole_coarse) {
          coarse = false; // the end lies in this block
          continue;
        }
      }
      // The end lies in this fine block or before the next: rung by rung,
      // its points held back while there is room for them.
      int n = GatherRungs(rims, glue, s, s, extra, 0);
      n += TabPoints(rims, glue, s, tab_at(s), extra + n);
      if (PieceTurning(support, a, s) > kMostPieceTurning ||
          !StillFits(rims, glue, support, extra, n, box_width, box_height, piece))
        break;
      // A third run, or more rungs than are held, are folded in first.
      if (HeldRungs(piece) >= kMostHeldRungs || (piece.runs == 2 && piece.run_to[1] != s - 1))
        FoldIn(rims, glue, support, piece);
      Hold(rims, glue, support, s, piece);
      b = s;
    }
    if (b == a) {
      // Not even one step fits: one step, tiled later.
      Hold(rims, glue, support, a + 1, piece);
      b = a + 1;
    }
    PieceCut cut;
    cut.a = a;
    cut.b = b;
    FoldIn(rims, glue, support, piece);
    FitSupport(WithTab(rims, glue, support, b, tab_at(b), piece.reach), box_width, box_height, cut.fit);
    cuts.push_back(cut);
    a = b;
  }
}

void CutStrip(const StripRims& rims, const StripGlue& glue, double box_width, double box_height,
              std::vector<PieceCut>& cuts)
{
  StripSupport support;
  MakeStripSupport(rims, glue, support);
  CutStrip(rims, glue, support, box_width, box_height, cuts);
}

void CutStripForTiles(const StripRims& rims, const StripGlue& glue, const StripSupport& support,
                      double box_width, double box_height, double overlap, int across,
                      std::vector<PieceCut>& cuts)
{
  assert(across >= 1 && overlap < std::min(box_width, box_height));
  const double width = across * box_width - (across - 1) * overlap;
  const double height = across * box_height - (across - 1) * overlap;
  CutStrip(rims, glue, support, width, height, cuts);
}

void ShareTotals(const StripRims& rims, EvenShare share, Eigen::VectorXd& totals)
{
  const int last = static_cast<int>(rims.lower.rows()) - 1;
  totals.resize(std::max(last + 1, 0));
  if (last < 0)
    return;
  totals(0) = 0;
  for (int j = 0; j < last; ++j) {
    double more;
    if (share == EvenShare::kArea) {
      // The quad between rungs j and j + 1.
      const Eigen::Vector2d d1 = rims.upper.row(j + 1) - rims.lower.row(j),
                            d2 = rims.upper.row(j) - rims.lower.row(j + 1);
      more = std::abs(d1.x() * d2.y() - d1.y() * d2.x()) / 2;
    } else {
      more = MiddleStep(rims, j + 1);
    }
    totals(j + 1) = totals(j) + more;
  }
}

bool CutStripEvenly(const StripRims& rims, const StripGlue& glue, const StripSupport& support,
                    const Eigen::VectorXd& totals, double box_width, double box_height, int pieces,
                    std::vector<PieceCut>& cuts)
{
  cuts.clear();
  const int last = static_cast<int>(rims.lower.rows()) - 1;
  if (pieces < 1 || pieces > last)
    return false;
  assert(totals.size() == last + 1);
  int a = 0;
  Support reach;
  for (int k = 1; k <= pieces; ++k) {
    int b = last;
    if (k < pieces) {
      const double share = totals(last) * k / pieces;
      b = static_cast<int>(std::lower_bound(totals.data(), totals.data() + last + 1, share) - totals.data());
      b = std::clamp(b, a + 1, last - (pieces - k));
    }
    if (PieceTurning(support, a, b) > kMostPieceTurning)
      return false;
    RangeSupport(rims, glue, support, a, b, reach);
    PieceCut cut;
    cut.a = a;
    cut.b = b;
    if (!FitSupport(WithTab(rims, glue, support, b, b < last || rims.seam, reach), box_width, box_height,
                    cut.fit))
      return false;
    cuts.push_back(cut);
    a = b;
  }
  return true;
}
