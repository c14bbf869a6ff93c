/*
 * Drives a viewer through its mouse, key and resize calls, without launching it, to check that a
 * camera can be taken as a value, compared and put back. The fixture starts each of its tests from
 * a view fitted to the same box. The remaining tests check which settings count as a change of
 * picture, and how window and framebuffer sizes set the viewport and scale a drag.
 */
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <vector>

#include <gtest/gtest.h>

#include "Viewer.h"

namespace {

using meshview::Camera;
using meshview::Viewer;
using meshview::ViewerCore;

// A box fitted in a default viewer.
struct TwoViews : testing::Test {
  Viewer viewer;
  Eigen::MatrixXd box{(Eigen::MatrixXd(2, 3) << -1, 0, 2, 3, 2, 4).finished()};
  void SetUp() override { viewer.core.fit_view(box); }

  void drag(int button, int dx, int dy)
  {
    // Moving before the press sets where the drag starts. Without it a second drag would be
    // measured from where the first one ended.
    viewer.mouse_move(600, 400);
    viewer.mouse_down(button, 0);
    viewer.mouse_move(600 + dx, 400 + dy);
    viewer.mouse_up(button, 0);
  }
  Eigen::Matrix4f model_view_projection() const
  {
    Eigen::Matrix4f model, view, proj;
    viewer.core.compute_matrices(model, view, proj);
    return proj * view * model;
  }
};

TEST_F(TwoViews, ACameraTakenAndPutBackRestoresThePictureAfterTheMouseMovedIt)
{
  viewer.core.orthographic = true;
  const Camera first = viewer.core.camera();
  const Eigen::Matrix4f first_picture = model_view_projection();

  drag(GLFW_MOUSE_BUTTON_LEFT, 120, -40);
  drag(GLFW_MOUSE_BUTTON_RIGHT, 30, 25);
  viewer.mouse_scroll(3.0f);
  // The projection was made orthographic above, so this key has to switch it to perspective for
  // the two cameras to differ in it.
  viewer.key_pressed('o', 0);
  const Camera moved = viewer.core.camera();
  EXPECT_NE(moved, first);
  EXPECT_FALSE(moved.trackball_angle.isApprox(first.trackball_angle));
  EXPECT_NE(moved.translation, first.translation);
  EXPECT_NE(moved.zoom, first.zoom);
  EXPECT_NE(moved.orthographic, first.orthographic);

  viewer.core.set_camera(first);
  EXPECT_EQ(viewer.core.camera(), first);
  // Exact equality is meant: the same stored floats must give the same matrices, with no drift
  // left from the drags.
  EXPECT_EQ(model_view_projection(), first_picture);
  viewer.core.set_camera(moved);
  EXPECT_EQ(viewer.core.camera(), moved);
}

TEST_F(TwoViews, SetCameraLeavesTheOtherSettingsAlone)
{
  // Hidden lines and a 640x480 viewport differ from a new viewer's settings, so a set_camera that
  // reset the whole core would be caught.
  viewer.core.show_lines = false;
  viewer.core.viewport << 0, 0, 640, 480;
  viewer.core.background_color << 1, 1, 1, 1;
  const ViewerCore before = viewer.core;
  Camera c;
  c.base_zoom = 3.0f;
  c.base_translation << 1, 2, 3;
  viewer.core.set_camera(c);
  EXPECT_EQ(viewer.core.camera(), c);
  EXPECT_EQ(viewer.core.show_lines, before.show_lines);
  EXPECT_EQ(viewer.core.viewport, before.viewport);
  EXPECT_EQ(viewer.core.background_color, before.background_color);
}

TEST_F(TwoViews, EachMemberOfACameraCountsForEquality)
{
  const Camera base = viewer.core.camera();
  // Each copy differs from the base in one member, and both operators are tried so that they
  // cannot disagree. Scaling a zoom changes it only because the fit leaves it non-zero.
  std::vector<Camera> changed(6, base);
  changed[0].trackball_angle = Eigen::Quaternionf(Eigen::AngleAxisf(0.1f, Eigen::Vector3f::UnitY()));
  changed[1].zoom *= 1.5f;
  changed[2].translation.x() += 0.5f;
  changed[3].base_zoom *= 2.0f;
  changed[4].base_translation.z() -= 1.0f;
  changed[5].orthographic = !base.orthographic;
  for (size_t i = 0; i < changed.size(); ++i) {
    EXPECT_TRUE(changed[i] != base) << i;
    EXPECT_FALSE(changed[i] == base) << i;
  }
  EXPECT_TRUE(Camera(base) == base);
}

// Every member that shows changes the picture; the two that draw nothing do not.
TEST(SamePicture, FollowsEveryDrawnSettingButNotTheAnimationOrThePanelCover)
{
  const ViewerCore base;
  std::vector<ViewerCore> drawn(13, base);
  drawn[0].background_color.x() = 0.9f;
  drawn[1].line_color.y() = 0.5f;
  drawn[2].show_lines = !base.show_lines;
  drawn[3].show_faces = !base.show_faces;
  drawn[4].depth_test = !base.depth_test;
  drawn[5].invert_normals = !base.invert_normals;
  drawn[6].face_based = !base.face_based;
  drawn[7].show_texture = !base.show_texture;
  drawn[8].point_size = 3.0f;
  drawn[9].camera_zoom = 2.0f;
  drawn[10].orthographic = !base.orthographic;
  drawn[11].viewport(2) = 500.0f;
  drawn[12].camera_eye.z() = 7.0f;
  for (size_t i = 0; i < drawn.size(); ++i)
    EXPECT_FALSE(meshview::same_picture(drawn[i], base)) << i;

  ViewerCore unseen = base;
  // Both are changed at once: if either counted, the one comparison below would fail.
  unseen.is_animating = true;
  unseen.covered_right = 300.0f;
  EXPECT_TRUE(meshview::same_picture(unseen, base));
}

TEST(Resize, SetsTheViewportAndThePixelRatioAndCallsBackOnlyOnAChange)
{
  Viewer viewer;
  std::vector<std::vector<int>> calls;
  viewer.callback_resize = [&](Viewer& v, int ww, int wh, int fw, int fh) {
    // The viewport must already hold the new framebuffer size when the callback runs.
    EXPECT_EQ(v.core.viewport, Eigen::Vector4f(0, 0, static_cast<float>(fw), static_cast<float>(fh)));
    calls.push_back({ww, wh, fw, fh});
  };
  viewer.resize(1280, 800, 1280, 800); // the size it has already
  EXPECT_TRUE(calls.empty());
  // The framebuffer stays 1280x800 but the pixel ratio goes from 1 to 2, which counts as a change;
  // the identical call after it must not.
  viewer.resize(640, 400, 1280, 800); // the same pixels at twice the density
  viewer.resize(640, 400, 1280, 800);
  viewer.resize(0, 0, 0, 0); // minimised
  viewer.resize(900, 500, 900, 500);
  EXPECT_EQ(calls, (std::vector<std::vector<int>>{{640, 400, 1280, 800}, {900, 500, 900, 500}}));
  EXPECT_EQ(viewer.core.viewport, Eigen::Vector4f(0, 0, 900, 500));
}

TEST(Resize, DragsFollowThePixelRatio)
{
  // A pan moves the scene with the cursor: 50 window units are 100 pixels
  // on a framebuffer of twice the density.
  for (int density : {1, 2}) {
    Viewer viewer;
    viewer.resize(640, 400, 640 * density, 400 * density);
    viewer.core.fit_view((Eigen::MatrixXd(2, 3) << -1, -1, 0, 1, 1, 1).finished());
    const Eigen::Vector3f before = viewer.core.camera_translation;
    viewer.mouse_move(300, 200);
    viewer.mouse_down(GLFW_MOUSE_BUTTON_RIGHT, 0);
    viewer.mouse_move(350, 200);
    viewer.mouse_up(GLFW_MOUSE_BUTTON_RIGHT, 0);
    const float moved = (viewer.core.camera_translation - before).norm();
    // The shift is scaled by the base zoom before it is divided by the size of a pixel. At density
    // 2 the 50 units dragged must come out as 100.
    const float pixels = moved * viewer.core.camera_base_zoom / viewer.core.world_per_pixel();
    EXPECT_NEAR(pixels, 50.0f * density, 0.01f) << density;
  }
}

} // namespace
