// The key commands and what the viewer is handed, without a window.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Interaction.h"
#include "Pelvanor.h"
#include "State.h"
#include "Strip.h"
#include "per_corner_normals.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kShift = 1, kControl = 2, kAlt = 4, kSuper = 8;

// Start-up state: the default strip built, unrolled and handed over.
class Keys : public ::testing::Test {
protected:
  void SetUp() override
  {
    ResetState();
    std::vector<int> outline;
    BuildStrip(outline);
    MeshUpdate();
  }

  // Presses a key and returns what it printed.
  std::string Press(unsigned char key, int modifier = 0, bool* handled = nullptr)
  {
    ::testing::internal::CaptureStdout();
    const bool result = key_down(viewer, key, modifier);
    if (handled)
      *handled = result;
    return ::testing::internal::GetCapturedStdout();
  }
};

TEST_F(Keys, ParameterKeysPrintTheirNewValue)
{
  const struct {
    unsigned char key;
    int modifier;
    const char* line;
    double* value;
    double expected;
  } cases[] = {
      {'1', 0, "r1 = 3.1\n", &r1, 3.1},
      {'1', kShift, "r1 = 2.9\n", &r1, 2.9},
      {'2', 0, "r2 = 1.6\n", &r2, 1.6},
      {'2', kAlt, "r2 = 1.4\n", &r2, 1.4},
      {'3', 0, "h = 5.1\n", &h, 5.1},
      {'3', kControl | kShift, "h = 4.9\n", &h, 4.9},
      {'3', kSuper, "h = 4.9\n", &h, 4.9},
      {'=', 0, "Angle = 0.253906 pi = 45.7031 deg\n", &cut_angle, kPi / 4 + kPi / 256},
      {'-', 0, "Angle = 0.246094 pi = 44.2969 deg\n", &cut_angle, kPi / 4 - kPi / 256},
      {'=', kShift | kControl | kAlt | kSuper, "Angle = 0.253906 pi = 45.7031 deg\n", &cut_angle,
       kPi / 4 + kPi / 256},
      {']', 0, "Resolution: 110\n", &cir_res, 110},
      {'[', kShift, "Resolution: 90\n", &cir_res, 90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    SetUp();
    bool handled = false;
    EXPECT_EQ(Press(c.key, c.modifier, &handled), c.line);
    EXPECT_TRUE(handled);
    EXPECT_NEAR(*c.value, c.expected, 1e-12);
    // Every handled key rebuilds the strip and hands it over.
    EXPECT_EQ(viewer.data.F.rows(), F.rows());
    EXPECT_EQ(N.rows(), 3 * F.rows());
    EXPECT_EQ(Vuv.rows(), V.rows());
  }
}

TEST_F(Keys, ResolutionKeysRebuildAtTheNewResolution)
{
  Press(']');
  EXPECT_EQ(V.rows() % 2, 0);
  EXPECT_EQ(V.rows() - F.maxCoeff() - 1, 2 * 110 - 1); // one turn of unused vertices
  cir_res = 20;
  EXPECT_EQ(Press('['), "Resolution: 10\n");
  EXPECT_EQ(Press('['), "Resolution: 10\n");
  EXPECT_EQ(cir_res, 10);
  EXPECT_EQ(V.rows(), 48);
}

TEST_F(Keys, CutAngleStaysInsideItsInterval)
{
  cut_angle = cut_angle_step;
  EXPECT_EQ(Press('-'), "Angle = 0.00390625 pi = 0.703125 deg\n");
  EXPECT_EQ(cut_angle, cut_angle_step);

  cut_angle = kPi / 2 - cut_angle_step / 2;
  EXPECT_EQ(Press('='), "Angle = 0.496094 pi = 89.2969 deg\n");
  EXPECT_EQ(cut_angle, kPi / 2 - cut_angle_step);
  EXPECT_EQ(Press('-'), "Angle = 0.492188 pi = 88.5938 deg\n");

  // An angle from the command line outside the interval comes back inside.
  for (const double outside : {-2.0, 0.0, 3.0, kPi / 2}) {
    cut_angle = outside;
    Press('=');
    EXPECT_GT(cut_angle, 0);
    EXPECT_LT(cut_angle, kPi / 2);
  }
}

TEST_F(Keys, CutAngleKeysNeverReachTheBounds)
{
  // Whole walks to either bound and past it, building a strip at every
  // step. At pi/2 - step, "=" lands on pi/2 exactly, and at one step "-"
  // lands on 0 exactly: both must stay one step inside.
  const struct {
    unsigned char key;
    double stays_at;
    const char* last_line;
  } walks[] = {
      {'=', kPi / 2 - kPi / 256, "Angle = 0.496094 pi = 89.2969 deg\n"},
      {'-', kPi / 256, "Angle = 0.00390625 pi = 0.703125 deg\n"},
  };
  for (const auto& w : walks) {
    SCOPED_TRACE(w.key);
    SetUp();
    std::string line;
    for (int n = 0; n < 70; ++n) {
      line = Press(w.key);
      ASSERT_GT(cut_angle, 0) << "press " << n;
      ASSERT_LT(cut_angle, kPi / 2) << "press " << n;
      EXPECT_GT(F.rows(), 0) << "press " << n;
    }
    EXPECT_EQ(cut_angle, w.stays_at);
    EXPECT_EQ(line, w.last_line);
  }
  cut_angle = kPi / 2 - cut_angle_step;
  ASSERT_EQ(cut_angle + cut_angle_step, kPi / 2); // the bound itself, not beside it
  Press('=');
  EXPECT_EQ(cut_angle, kPi / 2 - cut_angle_step);
}

TEST_F(Keys, CutAngleThatIsNotANumberComesInsideAtTheFirstPress)
{
  const double nan = std::nan("");
  cut_angle = nan;
  EXPECT_EQ(Press('='), "Angle = 0.496094 pi = 89.2969 deg\n");
  EXPECT_EQ(cut_angle, kPi / 2 - cut_angle_step);
  EXPECT_GT(F.rows(), 0);
  cut_angle = nan;
  EXPECT_EQ(Press('-'), "Angle = 0.00390625 pi = 0.703125 deg\n");
  EXPECT_EQ(cut_angle, cut_angle_step);
}

TEST_F(Keys, LengthKeysLandOnTheirDecimalFigures)
{
  // Down through 0 and beyond, and back up: every value is the double of
  // its tenth of a centimetre, so the lines never show drift and 0 is 0.
  const struct {
    unsigned char key;
    double* value;
    const char* name;
    int tenths;
  } cases[] = {{'1', &r1, "r1", 30}, {'2', &r2, "r2", 15}, {'3', &h, "h", 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    for (int n = 1; n <= c.tenths + 5; ++n) {
      Press(c.key, kShift);
      ASSERT_EQ(*c.value, (c.tenths - n) / 10.0) << "press " << n;
    }
    for (int n = 1; n <= 10; ++n) {
      Press(c.key);
      ASSERT_EQ(*c.value, (n - 5) / 10.0) << "press " << n;
    }
  }
  SetUp();
  for (int n = 0; n < 30; ++n)
    Press('1', kShift);
  EXPECT_EQ(Press('2', 0).rfind("r2 = 1.6\n", 0), 0u);
  EXPECT_EQ(r1, 0.0);
  r1 = 3;
  std::string out;
  for (int n = 0; n < 50; ++n)
    out = Press('3', kShift);
  EXPECT_EQ(out.rfind("h = 0\n[ERROR] Cannot build the strip: the height must be above 0 cm", 0), 0u) << out;
  EXPECT_EQ(F.rows(), 0);
}

TEST_F(Keys, ResolutionStopsAtTheStepBudget)
{
  cir_res = kStripStepBudget - 5;
  EXPECT_EQ(Press(']').rfind("Resolution: 1e+06\n", 0), 0u);
  EXPECT_EQ(cir_res, kStripStepBudget);
  Press(']');
  EXPECT_EQ(cir_res, kStripStepBudget);
  EXPECT_EQ(Press('[').rfind("Resolution: 999990\n", 0), 0u);
}

TEST_F(Keys, ToggleKeysHandTheViewerWhatTheyShow)
{
  // The flags alone show nothing: the viewer must be handed the points and
  // the flat layout at the press itself.
  ASSERT_GT(P.rows(), 0);
  Press('p');
  EXPECT_EQ(viewer.data.points.rows(), P.rows());
  Press('q');
  EXPECT_EQ(viewer.data.V, Vuv);
  EXPECT_EQ(viewer.data.points.rows(), P.rows());
  Press('P');
  EXPECT_EQ(viewer.data.points.rows(), 0);
  Press('Q');
  EXPECT_EQ(viewer.data.V, V);
}

TEST_F(Keys, ToggleKeysIgnoreModifiersAndPrintNothing)
{
  for (const int modifier : {0, kShift, kControl, kAlt, kSuper}) {
    SCOPED_TRACE(modifier);
    for (const unsigned char key : {'P', 'p', 'Q', 'q'}) {
      bool handled = false;
      const bool points = showpoints, embedding = showembedding;
      EXPECT_EQ(Press(key, modifier, &handled), "");
      EXPECT_TRUE(handled);
      const bool point_key = key == 'P' || key == 'p';
      EXPECT_EQ(showpoints, point_key ? !points : points);
      EXPECT_EQ(showembedding, point_key ? embedding : !embedding);
    }
    EXPECT_EQ(Press(']', modifier), "Resolution: 110\n");
    cir_res = 100;
  }
}

TEST_F(Keys, KeyListChangesNothingButRebuilds)
{
  V.setZero(); // a rebuild puts the strip back
  bool handled = false;
  EXPECT_EQ(Press('`', kShift, &handled), "Keys:\n"
                                          "   1/!  - increase/decrease radius 1\n"
                                          "   2/@  - increase/decrease radius 2\n"
                                          "   3/#  - increase/decrease height\n"
                                          "   =/-  - increase/decrease cut angle\n"
                                          "   [/]  - increase/decrease resolution\n"
                                          "   p  - show points\n"
                                          "   q  - show embedding\n");
  EXPECT_TRUE(handled);
  EXPECT_EQ(r1, 3.0);
  EXPECT_EQ(cut_angle, 0.7853981633974483);
  EXPECT_EQ(cir_res, 100);
  EXPECT_FALSE(V.isZero());
}

TEST_F(Keys, OtherKeysAreNotHandled)
{
  const Eigen::MatrixXd before = V;
  V.setZero();
  for (int key = 0; key < 256; ++key) {
    const std::string table = "123=-][PpQq`";
    if (table.find(static_cast<char>(key)) != std::string::npos)
      continue;
    bool handled = true;
    EXPECT_EQ(Press(static_cast<unsigned char>(key), 0, &handled), "") << key;
    EXPECT_FALSE(handled) << key;
  }
  EXPECT_TRUE(V.isZero()); // nothing was rebuilt
  EXPECT_EQ(r1, 3.0);
}

TEST_F(Keys, RadiiAndHeightPassZero)
{
  r1 = 0.05;
  Press('1', kShift);
  EXPECT_NEAR(r1, -0.05, 1e-15);
}

TEST_F(Keys, KeyThatBreaksTheStripEmptiesTheSceneUntilTheNextGoodKey)
{
  h = 0.05;
  const std::string out = Press('3', kShift);
  EXPECT_EQ(out.rfind("h = -0.05\n[ERROR] Cannot build the strip: the height must be above 0 cm", 0), 0u)
      << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
  EXPECT_EQ(V.rows(), 0);
  EXPECT_EQ(Vuv.rows(), 0);
  EXPECT_EQ(viewer.data.F.rows(), 0);
  EXPECT_EQ(N.rows(), 0);
  EXPECT_NE(viewer.title().find("(no strip)"), std::string::npos);

  // Keys that change something else keep saying why, and the next key that
  // makes the input buildable brings the strip back.
  EXPECT_NE(Press('q').find("[ERROR] "), std::string::npos);
  EXPECT_EQ(Press('3'), "h = 0.05\n");
  EXPECT_GT(F.rows(), 0);
  EXPECT_EQ(viewer.data.F.rows(), F.rows());
  EXPECT_EQ(viewer.title().find("(no strip)"), std::string::npos);
}

TEST_F(Keys, TitleFollowsTheParameters)
{
  EXPECT_EQ(viewer.title(),
            "Pelvanor - circumferences 18.8496 cm and 9.42478 cm, height 5 cm, cut angle 45 deg, "
            "resolution 100");
  Press('1');
  Press(']');
  Press('=');
  EXPECT_EQ(viewer.title(), "Pelvanor - circumferences 19.4779 cm and 9.42478 cm, height 5 cm, cut angle "
                            "45.7031 deg, resolution 110");
}

TEST_F(Keys, MeshUpdateHandsOverWhatTheFlagsAsk)
{
  const struct {
    bool points, embedding;
  } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "points " << c.points << ", embedding " << c.embedding);
    showpoints = c.points;
    showembedding = c.embedding;
    MeshUpdate();
    EXPECT_EQ(viewer.data.V, c.embedding ? Vuv : V);
    EXPECT_EQ(viewer.data.F, F);
    // The normals always belong to the strip in space.
    ASSERT_EQ(N.rows(), 3 * F.rows());
    EXPECT_EQ(viewer.data.F_normals_corner, N);
    Eigen::MatrixXd in_space, flat;
    meshview::per_corner_normals(V, F, 20, in_space);
    meshview::per_corner_normals(Vuv, F, 20, flat);
    EXPECT_EQ(N, in_space);
    EXPECT_NE(N, flat);
    if (c.points) {
      ASSERT_EQ(viewer.data.points.rows(), P.rows());
      EXPECT_EQ(viewer.data.points.leftCols(3), P); // in space, also over the flat layout
      EXPECT_TRUE((viewer.data.points.rightCols(3).array() == 0.3).all());
    } else {
      EXPECT_EQ(viewer.data.points.rows(), 0);
    }
  }
}

TEST_F(Keys, PreDrawMarksTheColoursAndDrawsTheFrame)
{
  viewer.data.dirty = meshview::ViewerData::DIRTY_FACE;
  EXPECT_FALSE(pre_draw(viewer));
  EXPECT_EQ(viewer.data.dirty, meshview::ViewerData::DIRTY_FACE | meshview::ViewerData::DIRTY_AMBIENT |
                                   meshview::ViewerData::DIRTY_DIFFUSE |
                                   meshview::ViewerData::DIRTY_SPECULAR);
}

TEST(Callbacks, RegisteredInTheirSlots)
{
  bool started = false;
  RegisterCallbacks([&](meshview::Viewer&) {
    started = true;
    return false;
  });
  ASSERT_TRUE(viewer.callback_init && viewer.callback_key_down && viewer.callback_pre_draw);
  ASSERT_TRUE(viewer.callback_mouse_down && viewer.callback_mouse_up && viewer.callback_mouse_move);
  EXPECT_FALSE(viewer.callback_post_draw || viewer.callback_mouse_scroll || viewer.callback_key_up ||
               viewer.callback_key_pressed);
  EXPECT_FALSE(viewer.callback_init(viewer));
  EXPECT_TRUE(started);
  EXPECT_FALSE(viewer.callback_mouse_down(viewer, 0, 0));
  EXPECT_FALSE(viewer.callback_mouse_up(viewer, 0, 0));
  EXPECT_FALSE(viewer.callback_mouse_move(viewer, 10, 10));

  // A key reaches the table through the viewer, and the viewer's own
  // commands still answer to their characters.
  ResetState();
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(viewer.key_down('1', 0));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "r1 = 3.1\n");
  const bool lines = viewer.core.show_lines;
  viewer.key_pressed('l', 0);
  EXPECT_NE(viewer.core.show_lines, lines);
  viewer.callback_init = nullptr;
}

} // namespace
