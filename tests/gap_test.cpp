// The gap between adjacent turns: the builder lowers the upper rim by it,
// and refuses a gap that leaves no strip.
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

#include "Pelvanor.h"
#include "Pi.h"
#include "ProblemWords.h"

namespace {

struct Cone {
  double r1, r2, h, cut_angle;
  bool equidistant;
};

// Height the cut gains over its first turn from the bottom rim, where a cone
// that widens upward climbs least.
double FirstTurnRise(const Cone& c)
{
  // The closed form, unclamped, as if the cone went on past its top.
  const double tan_a = std::tan(c.cut_angle);
  if (c.equidistant)
    return 2 * kPi * tan_a;
  if (c.r1 == c.r2)
    return 2 * kPi * c.r1 * tan_a;
  return c.h * c.r1 / (c.r2 - c.r1) * std::expm1(tan_a * (c.r2 - c.r1) * 2 * kPi / c.h);
}

TEST(Gap, UpperRimIsLoweredByTheGap)
{
  for (const double gap : {-1.0, 0.0, 0.02, 0.3}) {
    SCOPED_TRACE(gap);
    Eigen::MatrixXd V, P;
    Eigen::MatrixXi F;
    std::vector<int> outline;
    ASSERT_EQ(ProblemWords(CreateCylinderWithCut(3, 1.5, 5, V, F, P, 100, kPi / 4, false, outline, gap)), "");
    const double used = gap < 0 ? 5.0 / 100 : gap;
    EXPECT_EQ(StripGap(5, gap), used);
    // Step 0's upper vertex samples the cut at 0, on the bottom rim.
    EXPECT_EQ(V(1, 1), -used);
    // A later upper vertex lies the gap below the lower vertex one turn on.
    EXPECT_NEAR(V(2 * 120 + 1, 1), V(2 * 220, 1) - used, 1e-12);
    // The lower rim stays on the cut whatever the gap.
    double height, radius;
    SampleOnSpiral(3, 1.5, 5, kPi / 4, -2 * kPi + 2.0 * 130 * kPi / 100, height, radius, false);
    EXPECT_EQ(V(2 * 130, 1), height);
  }
}

TEST(Gap, TheLeastRiseIsWhereTheStripGivesOut)
{
  const Cone cones[] = {
      {1.5, 3, 50, kPi / 8, false},   // widens upward: the first turn rises least
      {2, 2.002, 30, kPi / 8, false}, // nearly a cylinder
      {3, 3, 30, kPi / 8, false},     // a true cylinder
      {3, 1.5, 50, kPi / 4, true},    // every turn rises the same
      {0, 1.5, 50, kPi / 6, true},    // pointed end
      {1.5, 3, 5, kPi / 4, false},    // shorter than a turn: the height bounds the gap
  };
  for (const Cone& c : cones) {
    SCOPED_TRACE(::testing::Message() << c.r1 << " " << c.r2 << " " << c.h << " " << c.cut_angle);
    const double rise = LeastTurnRise(c.r1, c.r2, c.h, c.cut_angle, c.equidistant);
    EXPECT_NEAR(rise, std::min(c.h, FirstTurnRise(c)), 1e-12 * rise);
    Eigen::MatrixXd V, P;
    Eigen::MatrixXi F;
    std::vector<int> outline;
    EXPECT_EQ(ProblemWords(CreateCylinderWithCut(c.r1, c.r2, c.h, V, F, P, 60, c.cut_angle, c.equidistant,
                                                 outline, rise * (1 - 1e-9))),
              "");
    EXPECT_GT(F.rows(), 0);
    const std::string refused = ProblemWords(
        CreateCylinderWithCut(c.r1, c.r2, c.h, V, F, P, 60, c.cut_angle, c.equidistant, outline, rise));
    EXPECT_EQ(refused.rfind("Cannot build the strip: a gap of ", 0), 0u) << refused;
    EXPECT_EQ(F.rows(), 0);
  }
}

TEST(Gap, ANarrowingConeIsBoundedByItsTopRadius)
{
  // Narrowing upward, the last full turn rises least; the bound is the rise
  // of a turn that would start at the top's radius, a little below it, so
  // that no accepted gap empties any turn.
  const Cone c{3, 1.5, 50, kPi / 8, false};
  const double theta_top = c.h * std::log(c.r2 / c.r1) / (std::tan(c.cut_angle) * (c.r2 - c.r1));
  double height, radius;
  SampleOnSpiral(c.r1, c.r2, c.h, c.cut_angle, theta_top - 2 * kPi, height, radius, false);
  const double last_turn_rise = c.h - height;
  const double bound = LeastTurnRise(c.r1, c.r2, c.h, c.cut_angle, false);
  EXPECT_LT(bound, last_turn_rise);
  EXPECT_GT(bound, 0.5 * last_turn_rise);
}

} // namespace
