// Fitting the view to what is shown, overlay lines, and a panel's hold on
// the input, all without a window.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "Viewer.h"

namespace {

using meshview::Viewer;
using meshview::ViewerCore;
using meshview::ViewerData;

// Pixel position (y down) of mesh point x under the core's matrices.
Eigen::Vector2f on_screen(const ViewerCore& core, const Eigen::Vector3d& x)
{
  Eigen::Matrix4f model, view, proj;
  core.compute_matrices(model, view, proj);
  // The model matrix acts first and the projection last. The result is still in clip space, and
  // the division by w below gives coordinates from -1 to 1 for visible points.
  const Eigen::Vector4f clip =
      proj * view * model * Eigen::Vector4f(float(x.x()), float(x.y()), float(x.z()), 1);
  const Eigen::Vector4f& vp = core.viewport;
  // Maps -1..1 to 0..width, and flips y so that the top edge is 0. In a viewport 1280 wide, 0
  // lands at 640. The viewport's own offset is not added, so positions count from its corner.
  return {vp(2) * 0.5f * (clip.x() / clip.w() + 1.0f), vp(3) * 0.5f * (1.0f - clip.y() / clip.w())};
}

struct FlatCase {
  double width, height; // of the flat box
  float covered;        // pixels of panel on the right
  bool orthographic;
};

TEST(FitView, FlatSceneTurnsFaceOnAndFillsTheFreePartWithoutCuttingIt)
{
  // Wide boxes are limited by the width and tall ones by the height, so both branches of the fit's
  // scale are reached, with and without a panel and in both projections.
  const FlatCase cases[] = {
      {40, 8, 0, false}, {40, 8, 400, false}, {3, 30, 0, true}, {3, 30, 300, false}, {10, 10, 200, true},
  };
  for (const FlatCase& c : cases) {
    std::ostringstream name;
    name << c.width << "x" << c.height << " covered " << c.covered << (c.orthographic ? " ortho" : "");
    SCOPED_TRACE(name.str());
    ViewerCore core;
    core.orthographic = c.orthographic;
    core.covered_right = c.covered;
    // The fit has to discard this rotation as well as the zoom and pan set below, because the box
    // has no depth.
    core.trackball_angle = Eigen::Quaternionf(Eigen::AngleAxisf(0.7f, Eigen::Vector3f(1, 2, 0).normalized()));
    core.camera_zoom = 3.0f;
    core.camera_translation << 5, 1, 0;
    Eigen::MatrixXd X(4, 3);
    // The box starts at (7, -2) rather than around the origin, so it can only be centred if the
    // fit moves it. The first case spans x 7 to 47 and y -2 to 6.
    X << 7, -2, 0, 7 + c.width, -2, 0, 7, -2 + c.height, 0, 7 + c.width, -2 + c.height, 0;
    core.fit_view(X);

    EXPECT_TRUE(core.trackball_angle.isApprox(Eigen::Quaternionf::Identity()));
    const float free_width = core.viewport(2) - c.covered, full_height = core.viewport(3);
    // The bounds start inside out, so the first corner replaces both.
    Eigen::Vector2f lo(1e9f, 1e9f), hi(-1e9f, -1e9f);
    for (int i = 0; i < 4; ++i) {
      const Eigen::Vector2f p = on_screen(core, X.row(i).transpose());
      lo = lo.cwiseMin(p);
      hi = hi.cwiseMax(p);
    }
    EXPECT_GT(lo.x(), 0.0f);
    EXPECT_GT(lo.y(), 0.0f);
    EXPECT_LT(hi.x(), free_width);
    EXPECT_LT(hi.y(), full_height);
    // One of the two directions is filled to the fit's border.
    EXPECT_GT(std::max((hi.x() - lo.x()) / free_width, (hi.y() - lo.y()) / full_height), 0.85f);
    // The middle is that of the free part, not of the window: with 400 of 1280 pixels covered it
    // is x = 440, not 640.
    EXPECT_NEAR(0.5f * (lo.x() + hi.x()), 0.5f * free_width, 1.0f);
    EXPECT_NEAR(0.5f * (lo.y() + hi.y()), 0.5f * full_height, 1.0f);
  }
}

TEST(FitView, SolidSceneKeepsItsRotationAndStaysInView)
{
  ViewerCore core;
  const Eigen::Quaternionf turned(Eigen::AngleAxisf(0.9f, Eigen::Vector3f::UnitY()));
  core.trackball_angle = turned;
  core.camera_zoom = 0.1f;
  Eigen::MatrixXd X(2, 3);
  // These two corners differ in z as well, so the box has depth and the rotation must survive the
  // fit.
  X << -1, 0, 2, 3, 2, 4;
  core.fit_view(X);
  EXPECT_TRUE(core.trackball_angle.isApprox(turned));
  EXPECT_EQ(core.camera_zoom, 1.0f);
  // The middle of the box, (1, 1, 3), must land in the middle of the 1280x800 viewport.
  const Eigen::Vector2f centre = on_screen(core, Eigen::Vector3d(1, 1, 3));
  EXPECT_NEAR(centre.x(), 640.0f, 1.0f);
  EXPECT_NEAR(centre.y(), 400.0f, 1.0f);

  // Empty or pointlike input changes nothing.
  const ViewerCore before = core;
  core.fit_view(Eigen::MatrixXd(0, 3));
  core.fit_view(Eigen::MatrixXd::Ones(3, 3));
  EXPECT_EQ(core.camera_base_translation, before.camera_base_translation);
  EXPECT_EQ(core.camera_base_zoom, before.camera_base_zoom);
}

TEST(FitView, TypedRFramesTheMeshAndTheOverlayLinesInEitherCase)
{
  for (char typed : {'r', 'R'}) {
    Viewer viewer;
    Eigen::MatrixXd V(3, 2);
    // Two columns make a mesh in the plane z = 0. With the flat lines below the whole scene is
    // flat, so the key must also turn it face on.
    V << 0, 0, 1, 0, 0, 1;
    Eigen::MatrixXi F(1, 3);
    F << 0, 1, 2;
    viewer.data.set_mesh(V, F);
    // Lines reach far beyond the mesh, so the fit must take them in.
    Eigen::MatrixXd from(1, 2), to(1, 2);
    from << 0, 0;
    to << 50, -10;
    viewer.data.set_lines(from, to, Eigen::RowVector3d(0, 0, 0));
    viewer.core.trackball_angle = Eigen::Quaternionf(Eigen::AngleAxisf(1.0f, Eigen::Vector3f::UnitX()));
    EXPECT_TRUE(viewer.key_pressed(static_cast<unsigned char>(typed), 0));
    EXPECT_TRUE(viewer.core.trackball_angle.isApprox(Eigen::Quaternionf::Identity())) << typed;
    const Eigen::Vector2f far_end = on_screen(viewer.core, Eigen::Vector3d(50, -10, 0));
    const Eigen::Vector2f near_end = on_screen(viewer.core, Eigen::Vector3d(0, 1, 0));
    // The scene is 50 wide and 11 high, so the width decides the scale. The two limits mirror each
    // other, 180 being 1280 - 1100. A fit to the mesh alone would put x = 50 far outside the
    // window.
    EXPECT_GT(far_end.x(), 1100.0f) << typed;
    EXPECT_LT(near_end.x(), 180.0f) << typed;
    EXPECT_LT(far_end.x(), 1280.0f) << typed;
  }
}

TEST(OverlayLines, SetWithOneColourOrOneEachRefusedWhenMismatchedClearedWithTheMesh)
{
  ViewerData data;
  Eigen::MatrixXd from(2, 2), to(2, 2);
  from << 0, 0, 1, 1;
  to << 1, 0, 2, 3;
  // Starting from no flags lets the comparison below show that set_lines raises its own flag and
  // no other.
  data.dirty = ViewerData::DIRTY_NONE;
  data.set_lines(from, to, Eigen::RowVector3d(0.5, 0, 1));
  EXPECT_EQ(data.dirty, ViewerData::DIRTY_OVERLAY_LINES);
  ASSERT_EQ(data.lines.rows(), 2);
  Eigen::Matrix<double, 1, 9> second;
  // A row holds one end, the other end and the colour, three numbers each. Ends given in two
  // dimensions get z = 0, and the single colour is repeated for each line.
  second << 1, 1, 0, 2, 3, 0, 0.5, 0, 1;
  EXPECT_EQ(data.lines.row(1), second);

  Eigen::MatrixXd colours(2, 3);
  colours << 1, 0, 0, 0, 1, 0;
  data.set_lines(from, to, colours);
  EXPECT_EQ(data.lines.rightCols(3), colours);

  // A refused call must leave the previous lines whole, so one comparison after all three calls is
  // enough.
  const Eigen::MatrixXd kept = data.lines;
  testing::internal::CaptureStderr();
  data.set_lines(from, to.topRows(1), colours);                      // one end missing
  data.set_lines(from, to, Eigen::MatrixXd::Ones(3, 3));             // three colours for two
  data.set_lines(from, to.leftCols(1), Eigen::RowVector3d(0, 0, 0)); // ends of different sizes
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(data.lines, kept);
  EXPECT_NE(errors.find("ERROR (set_lines)"), std::string::npos);

  data.clear();
  EXPECT_EQ(data.lines.rows(), 0);
  // Masked because clear may raise other flags too; only the overlay bit matters here.
  EXPECT_EQ(data.dirty & ViewerData::DIRTY_OVERLAY_LINES, ViewerData::DIRTY_OVERLAY_LINES);
}

// A viewer whose callbacks count the calls, as a program's would.
struct PanelInput : testing::Test {
  Viewer viewer;
  int key_downs = 0, characters = 0, presses = 0, scrolls = 0;
  void SetUp() override
  {
    // The comma counts the call and then gives the result. This callback returns true, so the key
    // counts as handled; the others return false, which lets the viewer's own command or drag go
    // ahead after the count.
    viewer.callback_key_down = [this](Viewer&, unsigned char, int) { return ++key_downs, true; };
    viewer.callback_key_pressed = [this](Viewer&, unsigned int, int) { return ++characters, false; };
    viewer.callback_mouse_down = [this](Viewer&, int, int) { return ++presses, false; };
    viewer.callback_mouse_scroll = [this](Viewer&, float) { return ++scrolls, false; };
  }
};

TEST_F(PanelInput, DraggingOverThePanelNeverTurnsOrZoomsTheView)
{
  viewer.panel_wants_mouse = true;
  viewer.mouse_move(1200, 100);
  EXPECT_FALSE(viewer.mouse_down(GLFW_MOUSE_BUTTON_LEFT, 0));
  // As the press was refused, no drag has begun and this move must not turn the view.
  viewer.mouse_move(900, 400);
  EXPECT_FALSE(viewer.mouse_scroll(2.0f));
  viewer.mouse_up(GLFW_MOUSE_BUTTON_LEFT, 0);
  EXPECT_TRUE(viewer.core.trackball_angle.isApprox(Eigen::Quaternionf::Identity()));
  EXPECT_EQ(viewer.core.camera_zoom, 1.0f);
  EXPECT_EQ(presses, 0);
  EXPECT_EQ(scrolls, 0);

  // Away from the panel the same drag turns the view.
  viewer.panel_wants_mouse = false;
  // Puts the cursor at the new start while no button is down, so the turn below comes from the 100
  // units dragged after the press.
  viewer.mouse_move(600, 400);
  EXPECT_TRUE(viewer.mouse_down(GLFW_MOUSE_BUTTON_LEFT, 0));
  viewer.mouse_move(700, 400);
  EXPECT_FALSE(viewer.core.trackball_angle.isApprox(Eigen::Quaternionf::Identity()));
  EXPECT_EQ(presses, 1);
}

TEST_F(PanelInput, AFieldHoldingTheKeyboardKeepsKeysAndCharactersFromTheTableAndTheCommands)
{
  viewer.panel_wants_keyboard = true;
  EXPECT_FALSE(viewer.key_down('1', 0));
  EXPECT_FALSE(viewer.key_pressed('1', 0));
  EXPECT_FALSE(viewer.key_pressed('l', 0));
  EXPECT_FALSE(viewer.key_down(GLFW_KEY_ESCAPE, 0)); // the field's own cancel
  EXPECT_EQ(key_downs, 0);
  EXPECT_EQ(characters, 0);
  EXPECT_TRUE(viewer.core.show_lines);

  viewer.panel_wants_keyboard = false;
  EXPECT_TRUE(viewer.key_down('1', 0));
  // The callback declined this character, so the true comes from the viewer's own command, which
  // hides the lines.
  EXPECT_TRUE(viewer.key_pressed('l', 0));
  EXPECT_EQ(key_downs, 1);
  EXPECT_EQ(characters, 1);
  EXPECT_FALSE(viewer.core.show_lines);
}

TEST(ViewerUsage, DescribesFitInvertAndFlatShading)
{
  Viewer viewer;
  testing::internal::CaptureStdout();
  viewer.print_usage();
  const std::string out = testing::internal::GetCapturedStdout();
  // The first text begins with a line break, so the key must open its line at exactly this indent.
  for (const char* needle :
       {"\n  R            fit the view", "face on", "flat shading from the face normals", "invert normals"})
    EXPECT_NE(out.find(needle), std::string::npos) << needle;
}

} // namespace
