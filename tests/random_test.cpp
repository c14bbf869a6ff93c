// Randomized invariants over the whole range of input a user can give, from
// the command line and from the keys. The suite draws its cases from a fixed
// set of seeds, each printed, so that it never fails by chance;
// PELVANOR_SEED=N runs seed N alone, to explore or to repeat a run.
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Cutout.h"
#include "Pelvanor.h"
#include "Pi.h"
#include "ProblemWords.h"
#include "Window.h"
#include "strip_checks.h"
#include "window_fixture.h"

namespace {

// The seeds of every run. 1957626393 once failed the side check: a chain of
// 46,703 slivers (h = 465.9 cm, resolution 335) whose sides gathered the
// rounding of coordinates near 470 cm, more than a billionth of a face
// 0.0065 cm long.
std::vector<unsigned> Seeds()
{
  if (const char* given = std::getenv("PELVANOR_SEED"))
    return {static_cast<unsigned>(std::strtoul(given, nullptr, 10))};
  return {1957626393u, 1u, 2u, 3u, 4u, 5u, 6u, 7u};
}

class Random : public ::testing::TestWithParam<unsigned> {};

struct Parameters {
  double circumference1, circumference2, h, degrees;
  int cir_res;
  bool equidistant;
};

std::ostream& operator<<(std::ostream& out, const Parameters& p)
{
  return out << p.circumference1 << " " << p.circumference2 << " " << p.h << " " << p.degrees
             << (p.equidistant ? " -equidistant" : "") << " (resolution " << p.cir_res << ")";
}

// Parameters as a user might type them: mostly sensible, often at or past
// the edges, now and then not numbers at all.
Parameters Draw(std::mt19937& random)
{
  std::uniform_real_distribution<double> unit(0, 1);
  const auto pick = [&](double p) { return unit(random) < p; };
  const auto circumference = [&] {
    if (pick(0.08))
      return 0.0;
    if (pick(0.08))
      return -200 * unit(random);
    return 200 * unit(random);
  };
  Parameters p;
  p.circumference1 = circumference();
  p.circumference2 = pick(0.15) ? p.circumference1 * (1 + (unit(random) - 0.5) * 1e-9) : circumference();
  // Heights from a tenth of a millimetre, about a sheet's thickness, up.
  // Below that, with the flattest angles, strips become chains of a million
  // slivers far thinner than paper, whose shortest sides carry the rounding
  // of the whole layout's coordinates.
  p.h = pick(0.05) ? -10 * unit(random) : std::pow(10.0, -2 + 5 * unit(random));
  if (pick(0.3))
    p.degrees = -180 + 360 * unit(random);
  else if (pick(0.2))
    p.degrees = std::pow(10.0, -6 + 6 * unit(random));
  else if (pick(0.02))
    p.degrees = -57.29577951308232; // the plain cylinder
  else
    p.degrees = 1 + 88 * unit(random);
  p.cir_res = 10 + static_cast<int>(390 * unit(random));
  p.equidistant = pick(0.5);
  if (pick(0.04)) {
    const double odd[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    double* fields[] = {&p.circumference1, &p.circumference2, &p.h, &p.degrees};
    *fields[random() % 4] = odd[random() % 3];
  }
  return p;
}

TEST_P(Random, EveryInputGivesAnErrorOrASoundStrip)
{
  const unsigned seed = GetParam();
  std::cout << "seed " << seed << std::endl;
  SCOPED_TRACE(::testing::Message() << "PELVANOR_SEED=" << seed);
  std::mt19937 random(seed);
  int built = 0, refused = 0;
  for (int n = 0; n < 2000; ++n) {
    const Parameters p = Draw(random);
    SCOPED_TRACE(::testing::Message() << "case " << n << ": " << p);
    const double r1 = p.circumference1 / 6.283185307179586, r2 = p.circumference2 / 6.283185307179586;
    const double cut_angle = p.degrees / 180 * kPi;
    Eigen::MatrixXd V, P, Vuv;
    Eigen::MatrixXi F;
    std::vector<int> outline;
    const std::string problem = ProblemWords(
        CreateCylinderWithCut(r1, r2, p.h, V, F, P, p.cir_res, cut_angle, p.equidistant, outline));
    UnwarpCylinder(V, F, Vuv);
    ASSERT_EQ(Vuv.rows(), V.rows());
    if (!problem.empty()) {
      ++refused;
      ASSERT_EQ(V.rows(), 0);
      ASSERT_EQ(F.rows(), 0);
      ASSERT_EQ(P.rows(), 0);
      ASSERT_TRUE(outline.empty());
      ConsoleLines said;
      ASSERT_NE(WritePostScriptCutout("/nonexistent-folder/never.ps", Vuv, outline, said),
                CutoutOutcome::kWritten);
      continue;
    }
    ++built;
    ASSERT_GT(F.rows(), 0);
    ASSERT_TRUE(Vuv.allFinite());
    ASSERT_TRUE(Vuv.col(2).isZero(0));
    if (cut_angle != -1) {
      ASSERT_TRUE(InStripOrder(F, V.rows()));
      // A billionth of the face, beyond what the chain's rounding must give.
      ASSERT_LT(WorstSideError(V, F, Vuv, 16 * ChainRounding(V, F, Vuv)), 1e-9);
      std::vector<char> used(static_cast<size_t>(V.rows()), 0);
      for (Eigen::Index i = 0; i < F.size(); ++i)
        used[static_cast<size_t>(F.data()[i])] = 1;
      for (const int entry : outline)
        ASSERT_TRUE(entry >= 0 && entry < V.rows() && used[static_cast<size_t>(entry)]) << entry;
    }
    const std::string fit = CutoutProblem(Vuv);
    if (!fit.empty()) {
      ASSERT_EQ(fit.rfind("Cannot fit ", 0), 0u) << fit;
      continue;
    }
    std::ostringstream page;
    WriteCutoutPage(page, Vuv, outline);
    std::istringstream lines(page.str());
    std::string line;
    for (int k = 0; k < 6; ++k)
      std::getline(lines, line);
    for (size_t k = 0; k < outline.size() / 2 * 3; ++k) {
      ASSERT_TRUE(std::getline(lines, line));
      std::istringstream numbers(line);
      double x = -1, y = -1;
      ASSERT_TRUE(numbers >> x >> y) << line;
      ASSERT_TRUE(x >= 5 && x < 1000 && y >= 5 && y < 1000) << line;
    }
  }
  // The draw must reach both outcomes for the run to say anything.
  EXPECT_GT(built, 500);
  EXPECT_GT(refused, 200);
}

TEST_P(Random, KeyPressesKeepTheStateSound)
{
  const unsigned seed = GetParam();
  std::cout << "seed " << seed << std::endl;
  SCOPED_TRACE(::testing::Message() << "PELVANOR_SEED=" << seed);
  std::mt19937 random(seed);
  const std::unique_ptr<Window> window = StartUpWindow();
  StripShape& shape = window->design.strip;
  double &r1 = shape.r1, &r2 = shape.r2, &h = shape.h, &cut_angle = shape.cut_angle, &cir_res = shape.cir_res;
  const std::string table = "123=-][PpQq`";
  ::testing::internal::CaptureStdout();
  for (int n = 0; n < 10000; ++n) {
    const unsigned char key = random() % 3 == 0 ? static_cast<unsigned char>(random() % 256)
                                                : static_cast<unsigned char>(table[random() % table.size()]);
    const int modifier = random() % 2 == 0 ? 0 : static_cast<int>(random() % 16);
    const double angle_before = cut_angle;
    const bool handled = key_down(*window, key, modifier);
    const Strip& strip = *window->strip;
    // The viewer holds the normals while it shows the strip.
    const Eigen::MatrixXd &V = strip.V, &Vuv = strip.Vuv, &N = window->viewer.data.F_normals_corner;
    const Eigen::MatrixXi& F = strip.F;
    ASSERT_EQ(handled, table.find(static_cast<char>(key)) != std::string::npos)
        << "press " << n << ", key " << int(key);
    if (key == '=' || key == '-') {
      ASSERT_GT(cut_angle, 0) << "press " << n;
      ASSERT_LT(cut_angle, kPi / 2) << "press " << n;
    } else {
      ASSERT_EQ(cut_angle, angle_before);
    }
    ASSERT_GE(cir_res, 10) << "press " << n;
    ASSERT_EQ(cir_res, std::floor(cir_res));
    ASSERT_EQ(V.rows(), Vuv.rows()) << "press " << n;
    ASSERT_EQ(N.rows(), 3 * F.rows()) << "press " << n;
    ASSERT_EQ(window->viewer.data.F.rows(), F.rows()) << "press " << n;
    ASSERT_TRUE(Vuv.allFinite()) << "press " << n;
    // Keep the walk where strips stay small enough to rebuild thousands of
    // times: drift of the radii and height is bounded, as a user would.
    if (cir_res > 150)
      cir_res = 150;
    if (std::abs(r1) > 6 || std::abs(r2) > 6 || std::abs(h) > 8) {
      r1 = 3;
      r2 = 1.5;
      h = 5;
    }
  }
  ::testing::internal::GetCapturedStdout();
}

INSTANTIATE_TEST_SUITE_P(Seeds, Random, ::testing::ValuesIn(Seeds()),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                           return "seed_" + std::to_string(info.param);
                         });

} // namespace
