// The spiral cut and the strip built along it.
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

#include "Pelvanor.h"
#include "Pi.h"
#include "ProblemWords.h"
#include "strip_checks.h"

namespace {

// Both serve as bad lengths and angles in the refusal table, where the message must contain
// "finite".
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The rows are filled by position, so the order of the fields matters. The axis of the cone is y,
// and theta turns from +z towards +x: point is (radius sin theta, height, radius cos theta).
struct SampleCase {
  const char* name;
  double r1, r2, h, cut_angle, theta;
  bool equidistant;
  double height, radius;
  Eigen::Vector3d point;
};

TEST(SampleOnSpiral, KnownPointsOfTheCut)
{
  const double a = kPi / 4;
  // A quarter turn up, the constant-angle cut stands at 5 * 3 / (1.5 - 3) * expm1(-1.5 * (pi / 2)
  // / 5) = 3.7577, and the radius there is 3 - 0.3 * 3.7577 = 1.8727. The equidistant cut climbs
  // tan(a) * theta whatever the radius, so theta = 2 gives height 2 and radius 2.4. Heights are
  // held between 0 and h, which is what the negative tangents and the angles past the top show.
  const SampleCase cases[] = {
      {"before the cut leaves", 3, 1.5, 5, a, -1, false, 0, 3, {3 * std::sin(-1.0), 0, 3 * std::cos(-1.0)}},
      {"where the cut leaves", 3, 1.5, 5, a, 0, false, 0, 3, {0, 0, 3}},
      {"a quarter turn up", 3, 1.5, 5, a, kPi / 2, false, 3.7577, 1.8727, {1.8727, 3.7577, 0}},
      {"past the top", 3, 1.5, 5, a, kPi, false, 5, 1.5, {0, 5, -1.5}},
      {"equidistant climb", 3, 1.5, 5, a, 2, true, 2, 2.4, {2.4 * std::sin(2.0), 2, 2.4 * std::cos(2.0)}},
      {"equidistant past the top",
       3,
       1.5,
       5,
       a,
       6,
       true,
       5,
       1.5,
       {1.5 * std::sin(6.0), 5, 1.5 * std::cos(6.0)}},
      {"negative tangent stays down",
       3,
       1.5,
       5,
       -0.3,
       2,
       false,
       0,
       3,
       {3 * std::sin(2.0), 0, 3 * std::cos(2.0)}},
      {"negative tangent, equidistant",
       3,
       1.5,
       5,
       2.0,
       2,
       true,
       0,
       3,
       {3 * std::sin(2.0), 0, 3 * std::cos(2.0)}},
      {"steepest angle at the start", 3, 1.5, 5, kPi / 2, 0, false, 0, 3, {0, 0, 3}},
      {"steepest angle just after",
       3,
       1.5,
       5,
       kPi / 2,
       0.01,
       false,
       5,
       1.5,
       {1.5 * std::sin(0.01), 5, 1.5 * std::cos(0.01)}},
      {"true cylinder helix", 2, 2, 5, a, 1, false, 2, 2, {2 * std::sin(1.0), 2, 2 * std::cos(1.0)}},
  };
  for (const SampleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // No case expects -7, so an output that the call leaves unset fails the checks.
    double height = -7, radius = -7;
    const Eigen::Vector3d p =
        SampleOnSpiral(c.r1, c.r2, c.h, c.cut_angle, c.theta, height, radius, c.equidistant);
    // The table gives rounded figures such as 3.7577, so a tighter tolerance would fail on the
    // table itself.
    EXPECT_NEAR(height, c.height, 1e-4);
    EXPECT_NEAR(radius, c.radius, 1e-4);
    EXPECT_NEAR((p - c.point).norm(), 0, 1e-4);
  }
}

TEST(SampleOnSpiral, TopIsMarkedByExactlyTheHeight)
{
  // The builder finds the top by comparing with h exactly.
  double height, radius;
  // At half a turn the unclamped formula gives about 6.1, so 5.0 can only come out exactly if the
  // height is set to h rather than computed.
  SampleOnSpiral(3, 1.5, 5, kPi / 4, kPi, height, radius, false);
  EXPECT_EQ(height, 5.0);
  EXPECT_EQ(radius, 1.5);
  // Swapped radii meet the top at the same angle, about 2.3105.
  for (const auto& radii : {std::pair{3.0, 1.5}, std::pair{1.5, 3.0}}) {
    // Swapping the radii changes the sign of both ln(r2 / r1) and r2 - r1, so the top angle 5 *
    // ln(r2 / r1) / (r2 - r1) stays the same. The two samples bracket it closely on either side.
    SampleOnSpiral(radii.first, radii.second, 5, kPi / 4, 2.3100, height, radius, false);
    EXPECT_LT(height, 5.0);
    SampleOnSpiral(radii.first, radii.second, 5, kPi / 4, 2.3110, height, radius, false);
    EXPECT_EQ(height, 5.0);
  }
}

// Height of the constant-angle cut in long double, as the reference the
// double evaluation must meet where the radii nearly or exactly agree.
long double ReferenceHeight(long double r1, long double r2, long double h, long double tan_a,
                            long double theta)
{
  // The closed form below would be 0 / 0 here; this is its limit as r2 approaches r1.
  if (r1 == r2)
    return tan_a * r1 * theta;
  // expm1 keeps the digits that exp(x) - 1 would lose when the radii nearly agree and x is tiny.
  // Nothing is clamped to h, so callers must stay below the top.
  return h * r1 / (r2 - r1) * std::expm1(tan_a * (r2 - r1) * theta / h);
}

TEST(SampleOnSpiral, StaysAccurateAsTheRadiiMeet)
{
  // Relative differences of the radii on both sides of where the evaluation
  // changes form, down to a true cylinder.
  const double differences[] = {1e-1, 1e-2,  1.001e-3, 1e-3, 0.999e-3, 1e-6,
                                1e-9, 1e-12, 1e-15,    0,    -1e-12,   -1e-2};
  const double r1 = 2.5, h = 5, a = kPi / 4;
  for (const double delta : differences) {
    const double r2 = r1 * (1 + delta);
    // The largest angle still ends below the top, as the unclamped reference needs: with delta 0.1
    // the height at 1.5 is about 3.89 of 5.
    for (const double theta : {0.01, 0.5, 1.5}) {
      SCOPED_TRACE(::testing::Message() << "delta " << delta << ", theta " << theta);
      double height, radius;
      SampleOnSpiral(r1, r2, h, a, theta, height, radius, false);
      // The angle is widened before the tangent is taken, so the reference starts from the same
      // double as the tested call but doesn't inherit a rounded tangent.
      const long double expected = ReferenceHeight(r1, r2, h, std::tan(static_cast<long double>(a)), theta);
      ASSERT_TRUE(std::isfinite(height));
      // Where the radii clearly differ the closed form is kept and cancels to
      // about 1e-13 of the height near the start; where they nearly agree the
      // height is accurate to its last digits.
      EXPECT_NEAR(height, static_cast<double>(expected), 1e-12 * h);
      // The bound is strict, so the rows at 1e-3 and 1.001e-3 are held only to the looser
      // tolerance above, and 0.999e-3 to the tight one.
      if (std::abs(delta) < 1e-3) {
        EXPECT_NEAR(height, static_cast<double>(expected), 1e-14 * static_cast<double>(expected));
      }
      // The radius is checked against the returned height, not the reference, so an error in the
      // height isn't counted twice.
      EXPECT_NEAR(radius, r1 + (r2 - r1) / h * height, 1e-15);
    }
  }
}

// The four counts hang together. If i0 is the first step at which the cut reaches the top, there
// are 2 (i0 + cir_res) vertices, 2 i0 - 1 faces, i0 - cir_res points and 4 (i0 - 1) outline
// entries. For the default strip i0 is 137, which gives 474, 273, 37 and 544. A change to the step
// count must therefore move all four.
struct StripCase {
  const char* name;
  double r1, r2, h;
  int cir_res;
  double cut_angle;
  bool equidistant;
  Eigen::Index v_rows, f_rows, p_rows;
  size_t outline_size;
};

class StripFigures : public ::testing::TestWithParam<StripCase> {};

TEST_P(StripFigures, RowCountsAndShape)
{
  const StripCase& c = GetParam();
  Eigen::MatrixXd V, P;
  Eigen::MatrixXi F;
  std::vector<int> outline;
  // The gap argument is left out, which leaves the default of h / 100 that is checked further
  // down.
  const std::string problem = ProblemWords(
      CreateCylinderWithCut(c.r1, c.r2, c.h, V, F, P, c.cir_res, c.cut_angle, c.equidistant, outline));
  ASSERT_EQ(problem, "");
  EXPECT_EQ(V.rows(), c.v_rows);
  EXPECT_EQ(F.rows(), c.f_rows);
  EXPECT_EQ(P.rows(), c.p_rows);
  EXPECT_EQ(outline.size(), c.outline_size);
  EXPECT_EQ(V.cols(), 3);
  EXPECT_EQ(P.cols(), 3);
  EXPECT_TRUE(InStripOrder(F, V.rows()));
  EXPECT_TRUE(V.allFinite());

  // Faces use rows 0 .. 2 i0 exactly; the last turn of vertices stays unused.
  const int i0 = static_cast<int>(F.rows() + 1) / 2;
  EXPECT_EQ(F.maxCoeff(), 2 * i0);
  // For the default strip, 474 - 274 - 1 = 199 rows follow the last one used.
  EXPECT_EQ(V.rows() - 2 * i0 - 1, 2 * c.cir_res - 1);
  // The outline stops one row short of the faces: row 2 i0 belongs to the last triangle but never
  // to the outline.
  for (const int entry : outline) {
    EXPECT_GE(entry, 0);
    EXPECT_LT(entry, 2 * i0);
  }
  // The lower rim lies on the cut, the upper rim h/100 below the next sample.
  EXPECT_NEAR(V(1, 1), -c.h / 100, 1e-15);
  // Points start where the cut leaves the bottom rim, so height 0 is allowed, and end before the
  // step that reaches the top, so h is not.
  for (Eigen::Index r = 0; r < P.rows(); ++r) {
    EXPECT_GE(P(r, 1), 0);
    EXPECT_LT(P(r, 1), c.h);
  }
}

// The steps start one turn before angle 0, so at resolution 100 the cut leaves at step 100. The
// default cut meets the top at 2.3105 rad, 36.8 steps later, hence i0 = 137. The three steepest
// cases reach the top within one step, so they share i0 = 101 and a single point.
INSTANTIATE_TEST_SUITE_P(
    Strips, StripFigures,
    ::testing::Values(
        StripCase{"default", 3, 1.5, 5, 100, kPi / 4, false, 474, 273, 37, 544},
        StripCase{"equidistant", 3, 1.5, 5, 100, kPi / 4, true, 560, 359, 80, 716},
        StripCase{"coarsest", 3, 1.5, 5, 10, kPi / 4, false, 48, 27, 4, 52},
        StripCase{"swapped radii", 1.5, 3, 5, 100, kPi / 4, false, 474, 273, 37, 544},
        StripCase{"steepest key angle", 3, 1.5, 5, 100, kPi / 2 - kPi / 256, false, 402, 201, 1, 400},
        StripCase{"right angle", 3, 1.5, 5, 100, kPi / 2, false, 402, 201, 1, 400},
        StripCase{"right angle equidistant", 3, 1.5, 5, 100, kPi / 2, true, 402, 201, 1, 400},
        StripCase{"flattest key angle", 3, 1.5, 5, 100, kPi / 256, false, 6394, 6193, 2997, 12384}),
    [](const ::testing::TestParamInfo<StripCase>& info) {
      // GoogleTest takes only letters, digits and underscores in a parameter name, and the names
      // must stay distinct after the replacement: "swapped radii" becomes "swapped_radii".
      std::string name = info.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
          ch = '_';
      return name;
    });

TEST(CreateCylinderWithCut, DefaultStripRows)
{
  Eigen::MatrixXd V, P;
  Eigen::MatrixXi F;
  std::vector<int> outline;
  CreateCylinderWithCut(3, 1.5, 5, V, F, P, 100, kPi / 4, false, outline);
  // Even rows are the lower rim and odd rows the upper one. Step 0 lies at -2 pi, whose computed
  // sine is not quite zero, hence the tolerance.
  EXPECT_NEAR((V.row(0) - Eigen::RowVector3d(0, 0, 3)).norm(), 0, 1e-14);
  EXPECT_NEAR((V.row(1) - Eigen::RowVector3d(0, -0.05, 3)).norm(), 0, 1e-14);
  // Step i adds the triangles (2i, 2i + 2, 2i + 1) and (2i + 1, 2i + 2, 2i + 3), so neighbours
  // share an edge and keep the same winding.
  const Eigen::MatrixXi first = (Eigen::MatrixXi(4, 3) << 0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5).finished();
  EXPECT_EQ(F.topRows(4), first);
  // The last step, 136, adds only its first triangle, which is why the number of faces is odd.
  EXPECT_EQ(F.bottomRows(1), Eigen::RowVector3i(272, 274, 273));
  // Each step adds two edges as pairs of rows, one along the lower rim and one along the upper:
  // 0-2 and 1-3, then 2-4 and 3-5.
  EXPECT_EQ(std::vector<int>(outline.begin(), outline.begin() + 8),
            (std::vector<int>{0, 2, 1, 3, 2, 4, 3, 5}));
  EXPECT_EQ(std::vector<int>(outline.end() - 4, outline.end()), (std::vector<int>{270, 272, 271, 273}));
  // P holds steps 100 to 136, each the lower rim vertex of its step.
  for (Eigen::Index r = 0; r < P.rows(); ++r)
    EXPECT_EQ(P.row(r), V.row(2 * (100 + r)));
}

TEST(CreateCylinderWithCut, PointsStartWhereTheAngleReachesZero)
{
  // At these resolutions the step meant for angle 0 rounds to just below it.
  for (const int cir_res : {30, 60, 100, 120}) {
    SCOPED_TRACE(cir_res);
    Eigen::MatrixXd V, P;
    Eigen::MatrixXi F;
    std::vector<int> outline;
    CreateCylinderWithCut(3, 1.5, 5, V, F, P, cir_res, kPi / 4, false, outline);
    // The order of operations matters: only the rounding error decides the sign. Simplified on
    // paper to 0, the expression would pick cir_res every time and miss the resolutions where the
    // points start one step later.
    const double theta = -2 * kPi + ((2 * cir_res) * kPi) / cir_res;
    const int first_step = theta >= 0 ? cir_res : cir_res + 1;
    EXPECT_EQ(P.row(0), V.row(2 * first_step));
  }
}

TEST(CreateCylinderWithCut, AppendsToTheOutlineItIsGiven)
{
  Eigen::MatrixXd V, P;
  Eigen::MatrixXi F;
  std::vector<int> outline = {-5, -6};
  CreateCylinderWithCut(3, 1.5, 5, V, F, P, 10, kPi / 4, false, outline);
  // Two entries were there and the strip adds 52. The new ones are plain rows of V, not shifted by
  // what came before, so a caller that reuses a vector for another strip has to clear it first.
  ASSERT_EQ(outline.size(), 54u);
  EXPECT_EQ(outline[0], -5);
  EXPECT_EQ(outline[2], 0);
}

// An angle of -1 selects an uncut ring instead of being refused as -0.3 is. Its axis is z, not y
// as for the strip: even rows lie on the bottom circle with r1, odd rows on the top circle with
// r2.
TEST(CreateCylinderWithCut, PlainCylinderRing)
{
  Eigen::MatrixXd V, P = Eigen::MatrixXd::Constant(2, 3, 9.0);
  Eigen::MatrixXi F;
  std::vector<int> outline = {4, 5};
  const std::string problem = ProblemWords(CreateCylinderWithCut(2, 1, 5, V, F, P, 12, -1, false, outline));
  EXPECT_EQ(problem, "");
  ASSERT_EQ(V.rows(), 24);
  ASSERT_EQ(F.rows(), 24);
  // Rows 6 and 7 belong to step 3 of 12, a quarter turn. The rows are compared exactly, so the
  // angle has to be rounded just as the builder rounds it.
  const double a = (2 * 3 * kPi) / 12;
  EXPECT_EQ(V.row(6), Eigen::RowVector3d(2 * std::cos(a), 2 * std::sin(a), 0));
  EXPECT_EQ(V.row(7), Eigen::RowVector3d(std::cos(a), std::sin(a), 5));
  EXPECT_EQ(F.row(6), Eigen::RowVector3i(6, 7, 8));
  EXPECT_EQ(F.row(7), Eigen::RowVector3i(7, 9, 8));
  // The next rows would be 24 and 25; they wrap round to 0 and 1.
  EXPECT_EQ(F.row(22), Eigen::RowVector3i(22, 23, 0)); // the ring closes
  EXPECT_EQ(F.row(23), Eigen::RowVector3i(23, 1, 0));
  // The ring has no cut, so the points and the outline keep what the caller had in them.
  EXPECT_EQ(P, Eigen::MatrixXd::Constant(2, 3, 9.0));
  EXPECT_EQ(outline, (std::vector<int>{4, 5}));
}

TEST(CreateCylinderWithCut, TrueCylinderFollowsTheHelix)
{
  // Equal circumferences, the commonest case: the cut is tan(a) r1 theta.
  Eigen::MatrixXd V, P;
  Eigen::MatrixXi F;
  std::vector<int> outline;
  const std::string problem =
      ProblemWords(CreateCylinderWithCut(2, 2, 5, V, F, P, 100, kPi / 4, false, outline));
  ASSERT_EQ(problem, "");
  EXPECT_TRUE(V.allFinite());
  EXPECT_TRUE(InStripOrder(F, V.rows()));
  // The top is reached at theta = 5 / 2: 40 steps past the start of the cut.
  EXPECT_EQ(F.rows(), 2 * 140 - 1);
  for (Eigen::Index r = 0; r < P.rows(); ++r) {
    // The arguments are x and z because the angle is measured from +z. atan2 would jump to
    // negative values past half a turn, but the cut ends at 2.5 rad.
    const double theta = std::atan2(P(r, 0), P(r, 2)); // below half a turn here
    EXPECT_NEAR(P(r, 1), 2 * theta, 1e-12);
    EXPECT_NEAR(std::hypot(P(r, 0), P(r, 2)), 2, 1e-12);
  }
}

// The last field is a fragment that the message must contain, so the rest of the wording can
// change without touching the table.
struct RefusedCase {
  const char* name;
  double r1, r2, h;
  int cir_res;
  double cut_angle;
  bool equidistant;
  const char* says;
};

TEST(CreateCylinderWithCut, RefusesInputWithoutAStrip)
{
  // The radii are given in cm but the messages speak of circumferences, so rows near a limit
  // divide by 2 pi. A constant-angle cut can't start from or run into a point, so those rows
  // expect the advice to use -equidistant, while two pointed ends are refused even then. 1e-320 is
  // a subnormal double with few digits left, which is why it reads 9.99989e-321.
  const RefusedCase cases[] = {
      {"zero angle", 3, 1.5, 5, 100, 0, false, "above 0 and at most 90 deg (it is 0 deg)"},
      {"negative angle", 3, 1.5, 5, 100, -0.3, true, "above 0 and at most 90 deg"},
      {"angle past a right angle", 3, 1.5, 5, 100, 2.0, false, "above 0 and at most 90 deg"},
      {"half a degree past a right angle", 3, 1.5, 5, 100, 90.5 / 180 * kPi, false,
       "above 0 and at most 90 deg (it is 90.5 deg)"},
      {"the double just past a right angle", 3, 1.5, 5, 100, std::nextafter(kPi / 2, 4.0), true,
       "above 0 and at most 90 deg (it is 90.00000000000001 deg)"},
      {"200 deg, whose tangent is that of 20", 3, 1.5, 5, 100, 200 / 180.0 * kPi, false, "(it is 200 deg)"},
      {"-160 deg, whose tangent is that of 20", 3, 1.5, 5, 100, -160 / 180.0 * kPi, true, "(it is -160 deg)"},
      {"circumference below a hundredth of a millimetre", 1e-320, 1.5, 5, 100, kPi / 4, false,
       "the circumference of the bottom end must be 0 cm or from 0.001 cm to 100000 cm (it is "},
      {"circumference of a kilometre and more", 3, 1e308 / (2 * kPi), 5, 100, kPi / 4, true,
       "the circumference of the top end must be 0 cm or from 0.001 cm to 100000 cm (it is 1e+308 cm)"},
      {"height far below a sheet's thickness", 3, 1.5, 1e-320, 100, kPi / 4, false,
       "the height must be from 0.001 cm to 100000 cm (h = 9.99989e-321 cm)"},
      {"everything huge", 1e300, 1e300, 1e300, 100, kPi / 4, false,
       "the height must be from 0.001 cm to 100000 cm (h = 1e+300 cm)"},
      {"circumference just below the range", 0.00099 / (2 * kPi), 1.5, 5, 100, kPi / 4, true, "0.001 cm"},
      {"height just above the range", 3, 1.5, 100000.01, 100, kPi / 4, true, "100000 cm"},
      {"angle not a number", 3, 1.5, 5, 100, kNaN, false, "finite"},
      {"angle too flat for the budget", 3, 1.5, 5, 100, 1e-5, false, "at least"},
      {"angle too flat, equidistant", 3, 1.5, 5, 100, 1e-6, true, "at least"},
      {"resolution beyond the budget", 3, 1.5, 5, 600000, kPi / 4, false, "resolution below"},
      {"zero resolution", 3, 1.5, 5, 0, kPi / 4, false, "resolution"},
      {"pointed bottom, constant angle", 0, 1.5, 5, 100, kPi / 4, false, "-equidistant"},
      {"pointed top, constant angle", 3, 0, 5, 100, kPi / 4, false, "-equidistant"},
      {"both ends pointed", 0, 0, 5, 100, kPi / 4, true, "above 0 cm"},
      {"negative radius", -1, 1.5, 5, 100, kPi / 4, true, "negative"},
      {"negative radius, plain", 3, -1, 5, 100, -1, false, "negative"},
      {"zero height", 3, 1.5, 0, 100, kPi / 4, false, "height"},
      {"negative height", 3, 1.5, -2, 100, kPi / 4, true, "height"},
      {"infinite radius", kInf, 1.5, 5, 100, kPi / 4, false, "finite"},
      {"height not a number", 3, 1.5, kNaN, 100, kPi / 4, false, "finite"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The outputs start out filled so that the checks can tell emptied matrices from untouched
    // ones. A refusal clears V, F and P, so no caller goes on with an old strip, but leaves the
    // outline alone.
    Eigen::MatrixXd V = Eigen::MatrixXd::Ones(4, 3), P = Eigen::MatrixXd::Ones(2, 3);
    Eigen::MatrixXi F = Eigen::MatrixXi::Ones(2, 3);
    std::vector<int> outline = {1, 2};
    const std::string problem = ProblemWords(
        CreateCylinderWithCut(c.r1, c.r2, c.h, V, F, P, c.cir_res, c.cut_angle, c.equidistant, outline));
    EXPECT_NE(problem.find("Cannot build the strip: "), std::string::npos) << problem;
    EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos);
    EXPECT_EQ(V.rows(), 0);
    EXPECT_EQ(F.rows(), 0);
    EXPECT_EQ(P.rows(), 0);
    EXPECT_EQ(outline, (std::vector<int>{1, 2}));
    // The check that builds nothing must give the same words as the builder, so that a caller can
    // ask it first and get the same answer.
    EXPECT_EQ(ProblemWords(StripInputProblem(c.r1, c.r2, c.h, c.cir_res, c.cut_angle, c.equidistant)),
              problem);
  }
}

TEST(StripInputProblem, TakesTheEdgesOfTheLengthRanges)
{
  // Exactly the figures a user types at the ends of the ranges, through the
  // same conversion to radii as the command line.
  const struct {
    // These are circumferences and a height in cm. Dividing by 2 pi and multiplying back can land
    // a hair outside the range, and the limits must still be accepted.
    double c1, c2, h;
  } cases[] = {{0.001, 0.001, 0.001}, {100000, 100000, 100000}, {0, 0.001, 0.001}, {100000, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.c1 << " " << c.c2 << " " << c.h);
    const std::string problem = ProblemWords(
        StripInputProblem(c.c1 / 6.283185307179586, c.c2 / 6.283185307179586, c.h, 100, kPi / 4, true));
    // Only complaints about a range count here. A tall cone may still be refused for its number of
    // steps: 100000 cm at 1 cm per radian takes about 1.6 million steps at resolution 100.
    EXPECT_EQ(problem.find("must be"), std::string::npos) << problem;
  }
}

TEST(StripInputProblem, BudgetAdviceAlwaysNamesSomethingThatWorks)
{
  // The steepest advice comes from the longest cut: the thinnest, tallest
  // cone, at resolutions up to where almost no step is left to spare.
  const double thin = 0.001 / 6.283185307179586;
  // The thin radius is that of the smallest circumference allowed, 0.001 cm. With the greatest
  // height it gives the constant-angle cut its most turns, and resolutions just under 500000 leave
  // few steps for the climb.
  const struct {
    double r1, r2, h;
    int cir_res;
    bool equidistant;
  } cases[] = {
      {3, 1.5, 5, 100, false},
      {thin, thin, 100000, 100, true},
      {thin, thin, 100000, 100, false},
      {thin, 1.0001 * thin, 100000, 400, false},
      {thin, thin, 100000, 400000, true},
      {thin, thin, 100000, 499990, true},
      {3, 1.5, 5, 499999, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.r1 << " " << c.r2 << " " << c.h << " resolution " << c.cir_res);
    // At 1e-9 rad every one of these cones needs far too many steps, so each case yields a refusal
    // with advice in it.
    const std::string problem =
        ProblemWords(StripInputProblem(c.r1, c.r2, c.h, c.cir_res, 1e-9, c.equidistant));
    const size_t at = problem.find("at least "), below = problem.find("resolution below ");
    ASSERT_TRUE(at != std::string::npos || below != std::string::npos) << problem;
    if (at != std::string::npos) {
      // The offset 9 is the length of "at least "; stod reads the number and stops at the unit.
      // The suggested angle then goes back through the same check, so rounding it down in the
      // message would show up here.
      const double degrees = std::stod(problem.substr(at + 9));
      EXPECT_GT(degrees, 0) << problem;
      EXPECT_LT(degrees, 90) << problem;
      EXPECT_EQ(
          ProblemWords(StripInputProblem(c.r1, c.r2, c.h, c.cir_res, degrees / 180 * kPi, c.equidistant)),
          "");
    } else {
      // The offset 17 is the length of "resolution below ". This branch is for refusals that name
      // no angle, so the advice must be a lower resolution than the one given, and named only
      // once.
      const int resolution = std::stoi(problem.substr(below + 17));
      EXPECT_GE(resolution, 1);
      EXPECT_EQ(problem.find("resolution below", below + 1), std::string::npos);
      EXPECT_LT(resolution, c.cir_res) << problem;
    }
  }
}

TEST(CreateCylinderWithCut, SuggestedSmallestAngleWorks)
{
  // The angle that the budget message suggests builds, and a slightly smaller
  // one is refused: the message names a range that really works.
  for (const bool equidistant : {false, true}) {
    SCOPED_TRACE(equidistant);
    const std::string problem = ProblemWords(StripInputProblem(3, 1.5, 5, 100, 1e-6, equidistant));
    const size_t at = problem.find("at least ");
    ASSERT_NE(at, std::string::npos) << problem;
    // The angle is taken from the text, as a user would type it, so the printed rounding is tested
    // along with the formula.
    const double degrees = std::stod(problem.substr(at + 9));
    Eigen::MatrixXd V, P;
    Eigen::MatrixXi F;
    std::vector<int> outline;
    EXPECT_EQ(ProblemWords(
                  CreateCylinderWithCut(3, 1.5, 5, V, F, P, 100, degrees / 180 * kPi, equidistant, outline)),
              "");
    // Each step stores two rows, one for each rim, hence twice the budget.
    EXPECT_LE(V.rows(), 2 * kStripStepBudget);
    EXPECT_TRUE(InStripOrder(F, V.rows()));
    // Half a percent less must fail, which keeps the advice close to the true limit: a needlessly
    // large angle would pass the build above but not this.
    EXPECT_NE(ProblemWords(StripInputProblem(3, 1.5, 5, 100, 0.995 * degrees / 180 * kPi, equidistant)), "");
  }
}

} // namespace
