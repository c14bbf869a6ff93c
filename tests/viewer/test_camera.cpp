#include <gtest/gtest.h>

#include "Viewer.h"
#include "camera.h"

namespace {

using meshview::ViewerCore;

// Input: core, a point p. Output: p in normalised device coordinates.
Eigen::Vector3f to_ndc(const ViewerCore& core, const Eigen::Vector3f& p)
{
  Eigen::Matrix4f model, view, proj;
  core.compute_matrices(model, view, proj);
  const Eigen::Vector4f clip = proj * view * model * p.homogeneous();
  return clip.head<3>() / clip.w();
}

// The eight corners of the box spanned by lo and hi.
std::vector<Eigen::Vector3f> box_corners(const Eigen::Vector3f& lo, const Eigen::Vector3f& hi)
{
  std::vector<Eigen::Vector3f> corners;
  for (int i = 0; i < 8; ++i)
    corners.emplace_back(i & 1 ? hi.x() : lo.x(), i & 2 ? hi.y() : lo.y(), i & 4 ? hi.z() : lo.z());
  return corners;
}

struct FitCase {
  Eigen::Vector3f lo, hi;
  Eigen::Vector4f viewport;
};

void PrintTo(const FitCase& c, std::ostream* os)
{
  *os << "box " << c.lo.transpose() << " to " << c.hi.transpose() << " in " << c.viewport(2) << "x"
      << c.viewport(3);
}

class CameraFit : public testing::TestWithParam<FitCase> {};

TEST_P(CameraFit, WholeBoxIsVisibleAtAnyRotationAndFillsAFairPart)
{
  const FitCase c = GetParam();
  Eigen::MatrixXd V(8, 3);
  const auto corners = box_corners(c.lo, c.hi);
  for (int i = 0; i < 8; ++i)
    V.row(i) = corners[i].cast<double>().transpose();

  const Eigen::Quaternionf rotations[] = {
      Eigen::Quaternionf::Identity(),
      Eigen::Quaternionf(Eigen::AngleAxisf(0.8f, Eigen::Vector3f(1, 1, 0).normalized())),
      Eigen::Quaternionf(Eigen::AngleAxisf(2.5f, Eigen::Vector3f(0, 1, 1).normalized()))};
  for (bool ortho : {false, true}) {
    for (const Eigen::Quaternionf& q : rotations) {
      ViewerCore core;
      core.viewport = c.viewport;
      core.camera_zoom = 3.0f; // a fit must undo earlier zoom and pan
      core.camera_translation << 5, 5, 5;
      core.align_camera_center(V);
      core.orthographic = ortho;
      core.trackball_angle = q;
      float extent = 0.0f;
      for (const Eigen::Vector3f& p : corners) {
        const Eigen::Vector3f ndc = to_ndc(core, p);
        EXPECT_LT(ndc.head<2>().cwiseAbs().maxCoeff(), 1.0f) << p.transpose() << " ortho " << ortho;
        EXPECT_LT(std::abs(ndc.z()), 1.0f) << "clipped by near/far";
        extent = std::max(extent, ndc.head<2>().cwiseAbs().maxCoeff());
      }
      EXPECT_NEAR(to_ndc(core, 0.5f * (c.lo + c.hi)).head<2>().norm(), 0.0f, 1e-4f) << "centred";
      EXPECT_GT(extent, 0.25f) << "the mesh should not be a speck";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, CameraFit,
    testing::Values(FitCase{{-1, -1, -1}, {1, 1, 1}, {0, 0, 1280, 800}},
                    FitCase{{100, 200, -5}, {100.1f, 200.3f, -4.8f}, {0, 0, 1280, 800}}, // small and far off
                    FitCase{{-50, 0, 0}, {50, 1, 1}, {0, 0, 400, 900}},  // long and thin in a tall window
                    FitCase{{0, 0, 0}, {3, 2, 0}, {0, 0, 2560, 1600}})); // flat

TEST(CameraFit, EmptyOrPointlikeInputKeepsTheCurrentFit)
{
  ViewerCore core;
  core.camera_base_zoom = 2.5f;
  core.camera_base_translation << 1, 2, 3;
  for (const Eigen::MatrixXd& V : {Eigen::MatrixXd(0, 3), Eigen::MatrixXd(Eigen::MatrixXd::Ones(4, 3))}) {
    core.align_camera_center(V);
    EXPECT_EQ(core.camera_base_zoom, 2.5f);
    EXPECT_EQ(core.camera_base_translation, Eigen::Vector3f(1, 2, 3));
  }
}

TEST(CameraProjection, OrthographicMatchesPerspectiveSizeAtTheCentre)
{
  ViewerCore core;
  const Eigen::Vector3f p(0.7f, -0.4f, 0.0f); // in the plane through the origin facing the camera
  const Eigen::Vector3f persp = to_ndc(core, p);
  core.orthographic = true;
  const Eigen::Vector3f ortho = to_ndc(core, p);
  EXPECT_LT((persp.head<2>() - ortho.head<2>()).norm(), 1e-5f);
  // Away from that plane only perspective shrinks with distance.
  const Eigen::Vector3f far(0.7f, -0.4f, -2.0f);
  EXPECT_NEAR(to_ndc(core, far).x(), ortho.x(), 1e-5f);
  core.orthographic = false;
  EXPECT_LT(to_ndc(core, far).x(), persp.x());
}

TEST(Trackball, NoDragNoTurnAndTheGrabbedPointFollows)
{
  Eigen::Quaternionf q;
  meshview::trackball(800, 600, 123, 321, 123, 321, q);
  EXPECT_TRUE(q.isApprox(Eigen::Quaternionf::Identity()));

  // A drag across the middle of the ball carries its front point with the cursor.
  meshview::trackball(800, 600, 400, 300, 460, 300, q);
  const Eigen::Vector3f moved = q * Eigen::Vector3f::UnitZ();
  EXPECT_NEAR(moved.x(), 60.0f / 300.0f, 1e-5f);
  EXPECT_NEAR(moved.y(), 0.0f, 1e-6f);

  // Dragging far outside the ball still turns by a finite, small amount.
  meshview::trackball(800, 600, 2000, 300, 2010, 300, q);
  EXPECT_TRUE(q.coeffs().allFinite());
  EXPECT_LT(Eigen::AngleAxisf(q).angle(), 0.1f);
}

} // namespace
