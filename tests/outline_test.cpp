// The check that a cut outline is one a cutter can follow: fixtures of each
// flaw, and random polygons against a test of every pair of edges.
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <vector>

#include "PolygonClipping.h"
#include "SimplePolygon.h"

namespace {

Eigen::MatrixX2d Polygon(const std::vector<double>& xy)
{
  Eigen::MatrixX2d P(static_cast<Eigen::Index>(xy.size() / 2), 2);
  for (size_t i = 0; i < xy.size() / 2; ++i)
    P.row(static_cast<Eigen::Index>(i)) << xy[2 * i], xy[2 * i + 1];
  return P;
}

TEST(FindOutlineFlaw, NamesEachFlaw)
{
  const struct {
    const char* name;
    std::vector<double> xy;
    OutlineFault fault;
  } cases[] = {
      {"square", {0, 0, 10, 0, 10, 10, 0, 10}, OutlineFault::kNone},
      {"square turned the other way", {0, 0, 0, 10, 10, 10, 10, 0}, OutlineFault::kNone},
      {"corners in line along an edge", {0, 0, 5, 0, 10, 0, 10, 5, 10, 10, 0, 10}, OutlineFault::kNone},
      {"comb of vertical edges", {0, 0, 1, 0, 1, 5, 2, 5, 2, 0, 3, 0, 3, 6, 0, 6}, OutlineFault::kNone},
      {"two points", {0, 0, 1, 1}, OutlineFault::kTooFewCorners},
      {"bow tie", {0, 0, 10, 10, 10, 0, 0, 10}, OutlineFault::kCrossing},
      {"edge back over the last", {0, 0, 10, 0, 5, 0, 5, 5}, OutlineFault::kSpike},
      {"out along a rim and back", {0, 0, 10, 0, 10, 5, 10, 2, 10, 8, 0, 8}, OutlineFault::kSpike},
      {"an edge along another, not its neighbour",
       {0, 0, 6, 0, 6, 3, 4, 3, 4, 0, 2, 0, 2, 3, 0, 3},
       OutlineFault::kCrossing},
      {"a corner on another edge", {0, 0, 10, 0, 10, 10, 5, 0.0, 0, 10}, OutlineFault::kCrossing},
      {"figure of eight through one point",
       {0, 0, 2, 2, 4, 0, 4, 4, 2, 2, 0, 4},
       OutlineFault::kRepeatedCorner},
      {"an edge of no length", {0, 0, 10, 0, 10, 0, 10, 10}, OutlineFault::kRepeatedCorner},
      {"a loop round an apex",
       {0, 0, 10, 0, 10, 10, 2, 10, 2, -2, 4, -2, 4, 12, 0, 12},
       OutlineFault::kCrossing},
      {"all in one line", {0, 0, 5, 0, 10, 0}, OutlineFault::kSpike},
  };
  for (const auto& c : cases) {
    const OutlineFlaw flaw = FindOutlineFlaw(Polygon(c.xy));
    EXPECT_EQ(flaw.fault, c.fault) << c.name;
    // Reversed, and started elsewhere, the polygon has the same flaw.
    Eigen::MatrixX2d turned = Polygon(c.xy).colwise().reverse();
    EXPECT_EQ(FindOutlineFlaw(turned).fault, c.fault) << c.name << ", reversed";
    if (turned.rows() >= 3) {
      Eigen::MatrixX2d shifted(turned.rows(), 2);
      for (Eigen::Index i = 0; i < turned.rows(); ++i)
        shifted.row(i) = turned.row((i + 2) % turned.rows());
      EXPECT_EQ(FindOutlineFlaw(shifted).fault, c.fault) << c.name << ", shifted";
    }
  }
}

// The slow test: every pair of edges, on the same grid.
bool SimpleByPairs(const Eigen::MatrixX2d& P)
{
  const ClipperLib::Path g = ToClipperPath(P);
  const size_t n = g.size();
  if (n < 3)
    return false;
  using Wide = __int128;
  const auto orient = [](const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b,
                         const ClipperLib::IntPoint& c) {
    const Wide t = static_cast<Wide>(b.X - a.X) * (c.Y - a.Y) - static_cast<Wide>(b.Y - a.Y) * (c.X - a.X);
    return (t > 0) - (t < 0);
  };
  const auto on = [](const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b,
                     const ClipperLib::IntPoint& p) {
    return std::min(a.X, b.X) <= p.X && p.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= p.Y &&
           p.Y <= std::max(a.Y, b.Y);
  };
  for (size_t i = 0; i < n; ++i)
    for (size_t k = i + 1; k < n; ++k) {
      const auto &a = g[i], &b = g[(i + 1) % n], &c = g[k], &d = g[(k + 1) % n];
      const bool next = k == i + 1, wraps = i == 0 && k == n - 1;
      if (next || wraps) {
        // Neighbours meet at their shared corner only: not folded back.
        const auto &p = next ? a : c, &q = next ? b : d, &r = next ? d : b;
        const Wide along =
            static_cast<Wide>(q.X - p.X) * (r.X - q.X) + static_cast<Wide>(q.Y - p.Y) * (r.Y - q.Y);
        if (orient(p, q, r) == 0 && along <= 0)
          return false;
        continue;
      }
      const int d1 = orient(c, d, a), d2 = orient(c, d, b), d3 = orient(a, b, c), d4 = orient(a, b, d);
      if ((d1 * d2 < 0 && d3 * d4 < 0) || (d1 == 0 && on(c, d, a)) || (d2 == 0 && on(c, d, b)) ||
          (d3 == 0 && on(a, b, c)) || (d4 == 0 && on(a, b, d)))
        return false;
    }
  return true;
}

// Star-shaped polygons (simple), the same with a few corners moved (often
// not), and corners on a coarse lattice, where edges line up, touch and
// overlap far more than any strip's: the sweep and the pairs agree.
TEST(FindOutlineFlaw, AgreesWithEveryPairOfEdges)
{
  const unsigned seed = 20261218;
  std::printf("seed %u\n", seed);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  std::uniform_int_distribution<int> lattice(0, 6), corners(3, 40);
  int simple = 0, flawed = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    const int n = corners(random);
    Eigen::MatrixX2d P(n, 2);
    const int kind = trial % 3;
    for (int i = 0; i < n; ++i) {
      if (kind == 2) {
        P.row(i) << lattice(random), lattice(random);
      } else {
        const double angle = 2 * 3.141592653589793 * (i + 0.8 * unit(random)) / n,
                     radius = 1 + 9 * unit(random);
        P.row(i) << radius * std::cos(angle), radius * std::sin(angle);
      }
    }
    if (kind == 1)
      for (int moved = 0; moved < 2; ++moved)
        P.row(static_cast<Eigen::Index>(unit(random) * n)) << 20 * unit(random) - 10, 20 * unit(random) - 10;
    const bool expected = SimpleByPairs(P);
    ASSERT_EQ(!FindOutlineFlaw(P), expected) << "trial " << trial << "\n" << P;
    (expected ? simple : flawed) += 1;
  }
  // Both kinds were met often enough to mean something.
  EXPECT_GT(simple, 500);
  EXPECT_GT(flawed, 500);
}

// A curved strip's outline of 200,000 corners, and the same with one
// corner of its inner rim pushed out through the outer one.
TEST(FindOutlineFlaw, LongOutlines)
{
  const int half = 100000;
  Eigen::MatrixX2d P(2 * half, 2);
  for (int i = 0; i < half; ++i) {
    const double t = 0.00005 * i;
    P.row(i) << (100 + t) * std::cos(t), (100 + t) * std::sin(t);
    P.row(2 * half - 1 - i) << (120 + t) * std::cos(t), (120 + t) * std::sin(t);
  }
  EXPECT_FALSE(FindOutlineFlaw(P));
  const double t = 0.00005 * (half / 2);
  P.row(half / 2) << 140 * std::cos(t), 140 * std::sin(t);
  EXPECT_EQ(FindOutlineFlaw(P).fault, OutlineFault::kCrossing);
}

} // namespace
