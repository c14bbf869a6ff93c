#include "ViewerCore.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "camera.h"

namespace meshview {

namespace {

const float pi = 3.14159265358979f;

// Radius the fitted bounding sphere gets in world units; with the default eye
// distance and field of view this fills about 70% of the window height.
const float fitted_radius = 1.5f;

// Share of the free width or height a face-on fit fills, leaving a border.
const float flat_fill = 0.9f;

} // namespace

void ViewerCore::align_camera_center(const Eigen::MatrixXd& V)
{
  const Eigen::Index dims = std::min<Eigen::Index>(3, V.cols());
  if (V.rows() == 0 || dims == 0)
    return;
  Eigen::Vector3d lo = Eigen::Vector3d::Zero(), hi = Eigen::Vector3d::Zero();
  lo.head(dims) = V.leftCols(dims).colwise().minCoeff().transpose();
  hi.head(dims) = V.leftCols(dims).colwise().maxCoeff().transpose();
  const double diagonal = (hi - lo).norm();
  if (!(diagonal > 0.0) || !std::isfinite(diagonal))
    return;

  camera_base_translation = (-0.5 * (lo + hi)).cast<float>();
  // The bounding sphere of the box has radius diagonal/2; scaling it to a
  // fixed radius keeps the mesh in view however it is turned. A window
  // narrower than tall shrinks that radius to fit the width.
  const float aspect = std::max(1.0f, viewport(2)) / std::max(1.0f, viewport(3));
  camera_base_zoom = static_cast<float>(fitted_radius * std::min(1.0f, aspect) / (0.5 * diagonal));
  // A fit means the whole mesh is shown centred, so earlier pan and zoom go.
  camera_translation.setZero();
  camera_zoom = 1.0f;
}

void ViewerCore::fit_view(const Eigen::MatrixXd& X)
{
  if (X.rows() == 0 || X.cols() != 3)
    return;
  const Eigen::Vector3d lo = X.colwise().minCoeff().transpose();
  const Eigen::Vector3d hi = X.colwise().maxCoeff().transpose();
  const double diagonal = (hi - lo).norm();
  if (!(diagonal > 0.0) || !std::isfinite(diagonal))
    return;

  const float covered = std::clamp(covered_right, 0.0f, 0.8f * std::max(1.0f, viewport(2)));
  const float free_width = std::max(1.0f, viewport(2)) - covered;
  const float height = std::max(1.0f, viewport(3));
  const bool flat = hi.z() - lo.z() <= 1e-9 * diagonal;
  if (flat) {
    trackball_angle = Eigen::Quaternionf::Identity();
    // Face on, the plane z = 0 of the scaled mesh lies at the origin's depth,
    // where one pixel spans world_per_pixel in both projections.
    const Eigen::Vector2d half = 0.5 * (hi - lo).head<2>();
    const float wpp = world_per_pixel();
    float zoom = std::numeric_limits<float>::max();
    if (half.x() > 0)
      zoom = std::min(zoom, static_cast<float>(flat_fill * 0.5f * free_width * wpp / half.x()));
    if (half.y() > 0)
      zoom = std::min(zoom, static_cast<float>(flat_fill * 0.5f * height * wpp / half.y()));
    camera_base_zoom = zoom;
  } else {
    const float aspect = free_width / height;
    camera_base_zoom = static_cast<float>(fitted_radius * std::min(1.0f, aspect) / (0.5 * diagonal));
  }
  // The centre goes to the middle of the free part: half the covered width
  // to the left, turned back through the rotation into mesh units.
  const Eigen::Vector3f shift(-0.5f * covered * world_per_pixel() / camera_base_zoom, 0.0f, 0.0f);
  camera_base_translation = (-0.5 * (lo + hi)).cast<float>() + trackball_angle.conjugate() * shift;
  camera_translation.setZero();
  camera_zoom = 1.0f;
}

bool operator==(const Camera& a, const Camera& b)
{
  return a.trackball_angle.coeffs() == b.trackball_angle.coeffs() && a.zoom == b.zoom &&
         a.translation == b.translation && a.base_zoom == b.base_zoom &&
         a.base_translation == b.base_translation && a.orthographic == b.orthographic;
}

bool operator!=(const Camera& a, const Camera& b)
{
  return !(a == b);
}

bool same_picture(const ViewerCore& a, const ViewerCore& b)
{
  return a.background_color == b.background_color && a.line_color == b.line_color &&
         a.show_lines == b.show_lines && a.show_faces == b.show_faces && a.depth_test == b.depth_test &&
         a.invert_normals == b.invert_normals && a.face_based == b.face_based &&
         a.show_texture == b.show_texture && a.point_size == b.point_size && a.line_width == b.line_width &&
         a.camera() == b.camera() && a.camera_view_angle == b.camera_view_angle &&
         a.camera_dnear == b.camera_dnear && a.camera_dfar == b.camera_dfar && a.camera_eye == b.camera_eye &&
         a.viewport == b.viewport;
}

Camera ViewerCore::camera() const
{
  return Camera{trackball_angle,         camera_zoom, camera_translation, camera_base_zoom,
                camera_base_translation, orthographic};
}

void ViewerCore::set_camera(const Camera& c)
{
  trackball_angle = c.trackball_angle;
  camera_zoom = c.zoom;
  camera_translation = c.translation;
  camera_base_zoom = c.base_zoom;
  camera_base_translation = c.base_translation;
  orthographic = c.orthographic;
}

void ViewerCore::snap_to_canonical_view()
{
  trackball_angle = Eigen::Quaternionf::Identity();
}

float ViewerCore::world_per_pixel() const
{
  const float half_height = camera_eye.norm() * std::tan(0.5f * camera_view_angle * pi / 180.0f);
  return 2.0f * half_height / std::max(1.0f, viewport(3));
}

void ViewerCore::compute_matrices(Eigen::Matrix4f& model, Eigen::Matrix4f& view, Eigen::Matrix4f& proj) const
{
  Eigen::Affine3f m = Eigen::Affine3f::Identity();
  m.scale(camera_zoom * camera_base_zoom);
  m.rotate(trackball_angle);
  m.translate(camera_base_translation + camera_translation);
  model = m.matrix();

  look_at(camera_eye, Eigen::Vector3f::Zero(), Eigen::Vector3f::UnitY(), view);

  const float height = std::max(1.0f, viewport(3));
  const float aspect = std::max(1.0f, viewport(2)) / height;
  if (orthographic) {
    const float half_height = 0.5f * world_per_pixel() * height;
    meshview::orthographic(half_height * aspect, half_height, camera_dnear, camera_dfar, proj);
  } else {
    perspective(camera_view_angle, aspect, camera_dnear, camera_dfar, proj);
  }
}

} // namespace meshview
