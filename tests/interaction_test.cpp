// The key commands and what the viewer is handed, without a window.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Pelvanor.h"
#include "Pi.h"
#include "Window.h"
#include "per_corner_normals.h"
#include "window_fixture.h"

namespace {

constexpr int kShift = 1, kControl = 2, kAlt = 4, kSuper = 8;

// Start-up state: the default strip built, unrolled and handed over.
class Keys : public ::testing::Test {
protected:
  void SetUp() override { window = StartUpWindow(); }

  // Presses a key and returns what it printed.
  std::string Press(unsigned char key, int modifier = 0, bool* handled = nullptr)
  {
    ::testing::internal::CaptureStdout();
    const bool result = key_down(*window, key, modifier);
    if (handled)
      *handled = result;
    return ::testing::internal::GetCapturedStdout();
  }

  const Strip& strip() const { return *window->strip; }
  StripShape& shape() { return window->design.strip; }
  // The strip's normals, which the viewer holds while it shows the strip.
  const Eigen::MatrixXd& normals() const { return window->viewer.data.F_normals_corner; }

  std::unique_ptr<Window> window;
};

TEST_F(Keys, ParameterKeysPrintTheirNewValue)
{
  const struct {
    unsigned char key;
    int modifier;
    const char* line;
    double StripShape::*value;
    double expected;
  } cases[] = {
      {'1', 0, "r1 = 3.1\n", &StripShape::r1, 3.1},
      {'1', kShift, "r1 = 2.9\n", &StripShape::r1, 2.9},
      {'2', 0, "r2 = 1.6\n", &StripShape::r2, 1.6},
      {'2', kAlt, "r2 = 1.4\n", &StripShape::r2, 1.4},
      {'3', 0, "h = 5.1\n", &StripShape::h, 5.1},
      {'3', kControl | kShift, "h = 4.9\n", &StripShape::h, 4.9},
      {'3', kSuper, "h = 4.9\n", &StripShape::h, 4.9},
      {'=', 0, "Angle = 0.253906 pi = 45.7031 deg\n", &StripShape::cut_angle, kPi / 4 + kPi / 256},
      {'-', 0, "Angle = 0.246094 pi = 44.2969 deg\n", &StripShape::cut_angle, kPi / 4 - kPi / 256},
      {'=', kShift | kControl | kAlt | kSuper, "Angle = 0.253906 pi = 45.7031 deg\n", &StripShape::cut_angle,
       kPi / 4 + kPi / 256},
      {']', 0, "Resolution: 110\n", &StripShape::cir_res, 110},
      {'[', kShift, "Resolution: 90\n", &StripShape::cir_res, 90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    SetUp();
    bool handled = false;
    EXPECT_EQ(Press(c.key, c.modifier, &handled), c.line);
    EXPECT_TRUE(handled);
    EXPECT_NEAR(shape().*c.value, c.expected, 1e-12);
    // Every handled key rebuilds the strip and hands it over.
    EXPECT_EQ(window->viewer.data.F.rows(), strip().F.rows());
    EXPECT_EQ(normals().rows(), 3 * strip().F.rows());
    EXPECT_EQ(strip().Vuv.rows(), strip().V.rows());
  }
}

TEST_F(Keys, ResolutionKeysRebuildAtTheNewResolution)
{
  Press(']');
  EXPECT_EQ(strip().V.rows() % 2, 0);
  EXPECT_EQ(strip().V.rows() - strip().F.maxCoeff() - 1, 2 * 110 - 1); // one turn of unused vertices
  shape().cir_res = 20;
  EXPECT_EQ(Press('['), "Resolution: 10\n");
  EXPECT_EQ(Press('['), "Resolution: 10\n");
  EXPECT_EQ(shape().cir_res, 10);
  EXPECT_EQ(strip().V.rows(), 48);
}

TEST_F(Keys, CutAngleStaysInsideItsInterval)
{
  shape().cut_angle = kCutAngleStep;
  EXPECT_EQ(Press('-'), "Angle = 0.00390625 pi = 0.703125 deg\n");
  EXPECT_EQ(shape().cut_angle, kCutAngleStep);

  shape().cut_angle = kPi / 2 - kCutAngleStep / 2;
  EXPECT_EQ(Press('='), "Angle = 0.496094 pi = 89.2969 deg\n");
  EXPECT_EQ(shape().cut_angle, kPi / 2 - kCutAngleStep);
  EXPECT_EQ(Press('-'), "Angle = 0.492188 pi = 88.5938 deg\n");

  // An angle from the command line outside the interval comes back inside.
  for (const double outside : {-2.0, 0.0, 3.0, kPi / 2}) {
    shape().cut_angle = outside;
    Press('=');
    EXPECT_GT(shape().cut_angle, 0);
    EXPECT_LT(shape().cut_angle, kPi / 2);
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
      ASSERT_GT(shape().cut_angle, 0) << "press " << n;
      ASSERT_LT(shape().cut_angle, kPi / 2) << "press " << n;
      EXPECT_GT(strip().F.rows(), 0) << "press " << n;
    }
    EXPECT_EQ(shape().cut_angle, w.stays_at);
    EXPECT_EQ(line, w.last_line);
  }
  shape().cut_angle = kPi / 2 - kCutAngleStep;
  ASSERT_EQ(shape().cut_angle + kCutAngleStep, kPi / 2); // the bound itself, not beside it
  Press('=');
  EXPECT_EQ(shape().cut_angle, kPi / 2 - kCutAngleStep);
}

TEST_F(Keys, CutAngleThatIsNotANumberComesInsideAtTheFirstPress)
{
  const double nan = std::nan("");
  shape().cut_angle = nan;
  EXPECT_EQ(Press('='), "Angle = 0.496094 pi = 89.2969 deg\n");
  EXPECT_EQ(shape().cut_angle, kPi / 2 - kCutAngleStep);
  EXPECT_GT(strip().F.rows(), 0);
  shape().cut_angle = nan;
  EXPECT_EQ(Press('-'), "Angle = 0.00390625 pi = 0.703125 deg\n");
  EXPECT_EQ(shape().cut_angle, kCutAngleStep);
}

TEST_F(Keys, LengthKeysLandOnTheirDecimalFigures)
{
  // Down through 0 and beyond, and back up: every value is the double of
  // its tenth of a centimetre, so the lines never show drift and 0 is 0.
  const struct {
    unsigned char key;
    double StripShape::*value;
    const char* name;
    int tenths;
  } cases[] = {
      {'1', &StripShape::r1, "r1", 30}, {'2', &StripShape::r2, "r2", 15}, {'3', &StripShape::h, "h", 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    for (int n = 1; n <= c.tenths + 5; ++n) {
      Press(c.key, kShift);
      ASSERT_EQ(shape().*c.value, (c.tenths - n) / 10.0) << "press " << n;
    }
    for (int n = 1; n <= 10; ++n) {
      Press(c.key);
      ASSERT_EQ(shape().*c.value, (n - 5) / 10.0) << "press " << n;
    }
  }
  SetUp();
  for (int n = 0; n < 30; ++n)
    Press('1', kShift);
  EXPECT_EQ(Press('2', 0).rfind("r2 = 1.6\n", 0), 0u);
  EXPECT_EQ(shape().r1, 0.0);
  shape().r1 = 3;
  std::string out;
  for (int n = 0; n < 50; ++n)
    out = Press('3', kShift);
  EXPECT_EQ(out.rfind("h = 0\n[ERROR] Cannot build the strip: the height must be above 0 cm", 0), 0u) << out;
  EXPECT_EQ(strip().F.rows(), 0);
}

TEST_F(Keys, ResolutionStopsAtTheStepBudget)
{
  shape().cir_res = kStripStepBudget - 5;
  EXPECT_EQ(Press(']').rfind("Resolution: 1e+06\n", 0), 0u);
  EXPECT_EQ(shape().cir_res, kStripStepBudget);
  Press(']');
  EXPECT_EQ(shape().cir_res, kStripStepBudget);
  EXPECT_EQ(Press('[').rfind("Resolution: 999990\n", 0), 0u);
}

TEST_F(Keys, ToggleKeysHandTheViewerWhatTheyShow)
{
  // The flags alone show nothing: the viewer must be handed the points and
  // the flat layout at the press itself.
  ASSERT_GT(strip().P.rows(), 0);
  Press('p');
  EXPECT_EQ(window->viewer.data.points.rows(), strip().P.rows());
  Press('q');
  EXPECT_EQ(window->viewer.data.V, strip().Vuv);
  EXPECT_EQ(window->viewer.data.points.rows(), strip().P.rows());
  Press('P');
  EXPECT_EQ(window->viewer.data.points.rows(), 0);
  Press('Q');
  EXPECT_EQ(window->viewer.data.V, strip().V);
}

TEST_F(Keys, ToggleKeysIgnoreModifiersAndPrintNothing)
{
  for (const int modifier : {0, kShift, kControl, kAlt, kSuper}) {
    SCOPED_TRACE(modifier);
    for (const unsigned char key : {'P', 'p', 'Q', 'q'}) {
      bool handled = false;
      const bool points = window->view.showpoints, embedding = window->view.showembedding;
      EXPECT_EQ(Press(key, modifier, &handled), "");
      EXPECT_TRUE(handled);
      const bool point_key = key == 'P' || key == 'p';
      EXPECT_EQ(window->view.showpoints, point_key ? !points : points);
      EXPECT_EQ(window->view.showembedding, point_key ? embedding : !embedding);
    }
    EXPECT_EQ(Press(']', modifier), "Resolution: 110\n");
    shape().cir_res = 100;
  }
}

TEST_F(Keys, KeyListChangesNothingButRebuilds)
{
  ZeroTheStrip(*window); // a rebuild puts the strip back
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
  EXPECT_EQ(shape().r1, 3.0);
  EXPECT_EQ(shape().cut_angle, 0.7853981633974483);
  EXPECT_EQ(shape().cir_res, 100);
  EXPECT_FALSE(strip().V.isZero());
}

TEST_F(Keys, OtherKeysAreNotHandled)
{
  ZeroTheStrip(*window);
  for (int key = 0; key < 256; ++key) {
    const std::string table = "123=-][PpQq`";
    if (table.find(static_cast<char>(key)) != std::string::npos)
      continue;
    bool handled = true;
    EXPECT_EQ(Press(static_cast<unsigned char>(key), 0, &handled), "") << key;
    EXPECT_FALSE(handled) << key;
  }
  EXPECT_TRUE(strip().V.isZero()); // nothing was rebuilt
  EXPECT_EQ(shape().r1, 3.0);
}

TEST_F(Keys, RadiiAndHeightPassZero)
{
  shape().r1 = 0.05;
  Press('1', kShift);
  EXPECT_NEAR(shape().r1, -0.05, 1e-15);
}

TEST_F(Keys, KeyThatBreaksTheStripEmptiesTheSceneUntilTheNextGoodKey)
{
  shape().h = 0.05;
  const std::string out = Press('3', kShift);
  EXPECT_EQ(out.rfind("h = -0.05\n[ERROR] Cannot build the strip: the height must be above 0 cm", 0), 0u)
      << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
  EXPECT_EQ(strip().V.rows(), 0);
  EXPECT_EQ(strip().Vuv.rows(), 0);
  EXPECT_EQ(window->viewer.data.F.rows(), 0);
  EXPECT_EQ(normals().rows(), 0);
  EXPECT_NE(window->viewer.title().find("(no strip)"), std::string::npos);

  // Keys that change something else keep saying why, and the next key that
  // makes the input buildable brings the strip back.
  EXPECT_NE(Press('q').find("[ERROR] "), std::string::npos);
  EXPECT_EQ(Press('3'), "h = 0.05\n");
  EXPECT_GT(strip().F.rows(), 0);
  EXPECT_EQ(window->viewer.data.F.rows(), strip().F.rows());
  EXPECT_EQ(window->viewer.title().find("(no strip)"), std::string::npos);
}

TEST_F(Keys, TitleFollowsTheParameters)
{
  EXPECT_EQ(window->viewer.title(),
            "Pelvanor - circumferences 18.8496 cm and 9.42478 cm, height 5 cm, cut angle 45 deg, "
            "resolution 100");
  Press('1');
  Press(']');
  Press('=');
  EXPECT_EQ(window->viewer.title(),
            "Pelvanor - circumferences 19.4779 cm and 9.42478 cm, height 5 cm, cut angle "
            "45.7031 deg, resolution 110");
}

TEST_F(Keys, MeshUpdateHandsOverWhatTheFlagsAsk)
{
  const struct {
    bool points, embedding;
  } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "points " << c.points << ", embedding " << c.embedding);
    window->view.showpoints = c.points;
    window->view.showembedding = c.embedding;
    MeshUpdate(*window);
    EXPECT_EQ(window->viewer.data.V, c.embedding ? strip().Vuv : strip().V);
    EXPECT_EQ(window->viewer.data.F, strip().F);
    // The normals always belong to the strip in space, and are held once:
    // by the viewer while it shows the strip.
    ASSERT_EQ(normals().rows(), 3 * strip().F.rows());
    EXPECT_EQ(strip().N.rows(), 0);
    Eigen::MatrixXd in_space, flat;
    meshview::per_corner_normals(strip().V, strip().F, 20, in_space);
    meshview::per_corner_normals(strip().Vuv, strip().F, 20, flat);
    EXPECT_EQ(normals(), in_space);
    EXPECT_NE(normals(), flat);
    if (c.points) {
      ASSERT_EQ(window->viewer.data.points.rows(), strip().P.rows());
      EXPECT_EQ(window->viewer.data.points.leftCols(3), strip().P); // in space, also over the flat layout
      EXPECT_TRUE((window->viewer.data.points.rightCols(3).array() == 0.3).all());
    } else {
      EXPECT_EQ(window->viewer.data.points.rows(), 0);
    }
  }
}

// The colours change only with the mesh, which uploads them itself: the
// frame before each draw must not mark them for another upload.
TEST_F(Keys, PreDrawLeavesTheColoursAndDrawsTheFrame)
{
  window->viewer.data.dirty = meshview::ViewerData::DIRTY_FACE;
  EXPECT_FALSE(pre_draw(*window));
  EXPECT_EQ(window->viewer.data.dirty, meshview::ViewerData::DIRTY_FACE);
}

// The normals are held once: once uploaded (no dirty bit asks for them)
// the viewer's copy goes, and it is made again when the viewer is to
// upload them again: its own F key, or the view switched from the panel.
TEST_F(Keys, NormalsGoOnceUploadedAndComeBackWhenAskedFor)
{
  meshview::ViewerData& data = window->viewer.data;
  Eigen::MatrixXd expected;
  meshview::per_corner_normals(strip().V, strip().F, 20, expected);
  ASSERT_EQ(normals(), expected);
  pre_draw(*window);
  EXPECT_EQ(normals().rows(), 3 * strip().F.rows()) << "kept until uploaded";
  data.dirty = meshview::ViewerData::DIRTY_NONE; // as after a frame
  pre_draw(*window);
  EXPECT_EQ(normals().rows(), 0);
  EXPECT_EQ(strip().N.rows(), 0);

  window->viewer.key_pressed('f', 0); // flat shading, then back
  window->viewer.key_pressed('f', 0);
  pre_draw(*window);
  EXPECT_EQ(normals(), expected);

  data.dirty = meshview::ViewerData::DIRTY_NONE;
  pre_draw(*window);
  ToggleFlatView(window->view);
  Settle(*window); // no rebuild: only the view changed
  EXPECT_EQ(data.V, strip().Vuv);
  EXPECT_EQ(normals(), expected) << "the strip's in space, also over the flat layout";
}

TEST(Callbacks, RegisteredInTheirSlots)
{
  bool started = false;
  const std::unique_ptr<Window> window = StartUpWindow();
  meshview::Viewer& viewer = window->viewer;
  RegisterCallbacks(*window, [&](meshview::Viewer&) {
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
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(viewer.key_down('1', 0));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "r1 = 3.1\n");
  const bool lines = viewer.core.show_lines;
  viewer.key_pressed('l', 0);
  EXPECT_NE(viewer.core.show_lines, lines);
}

} // namespace
