#pragma once
#include <Eigen/Core>
#include <Eigen/Geometry>

namespace meshview {

// The part of the view that a user moves and that fits set: the trackball
// rotation, the zoom and translation the mouse changes, the base pair a fit
// makes, and the projection that 'O' switches. A plain value, so that a
// program can keep one for each of its views and put it back when the view
// is shown again (ViewerCore::camera, set_camera).
struct Camera {
  Eigen::Quaternionf trackball_angle = Eigen::Quaternionf::Identity();
  float zoom = 1.0f;
  Eigen::Vector3f translation = Eigen::Vector3f::Zero();
  float base_zoom = 1.0f;
  Eigen::Vector3f base_translation = Eigen::Vector3f::Zero();
  bool orthographic = false;
};

// Inputs: two cameras. Output: whether every member is equal, the
// rotation's four coefficients exactly.
bool operator==(const Camera& a, const Camera& b);
bool operator!=(const Camera& a, const Camera& b);

// View settings and the camera. Plain state, usable without a window.
//
// The camera looks from `camera_eye` at the origin. A mesh vertex x reaches
// world space as
//   camera_zoom * camera_base_zoom * R * (x + camera_base_translation + camera_translation)
// with R = trackball_angle: the "base" pair is the fit made by
// align_camera_center, the other three are what the mouse changes.
// same_picture compares every member that changes what is drawn: a new one
// belongs there too.
struct ViewerCore {
  Eigen::Vector4f background_color{0.3f, 0.3f, 0.5f, 1.0f};
  Eigen::Vector4f line_color{0.0f, 0.0f, 0.0f, 1.0f};
  bool show_lines = true;      // wireframe overlay ('L')
  bool show_faces = true;      // filled faces ('T')
  bool depth_test = true;      // overlay points: true = hidden behind the mesh, false = always on top
  bool orthographic = false;   // 'O'
  bool is_animating = false;   // 'A': redraw continuously
  bool invert_normals = false; // 'I'
  bool face_based = false;     // 'F': flat per-face shading
  bool show_texture = false;   // the picture of ViewerData::texture on the mesh, where it has uv
  float point_size = 8.0f;     // pixels on a normal-density screen, scaled on HiDPI
  float line_width = 1.0f;     // forward-compatible core contexts draw at most 1 pixel wide

  Eigen::Quaternionf trackball_angle = Eigen::Quaternionf::Identity();
  float camera_zoom = 1.0f;
  Eigen::Vector3f camera_translation = Eigen::Vector3f::Zero();
  float camera_base_zoom = 1.0f;
  Eigen::Vector3f camera_base_translation = Eigen::Vector3f::Zero();
  float camera_view_angle = 45.0f; // vertical field of view, degrees
  float camera_dnear = 0.1f;
  float camera_dfar = 100.0f;
  Eigen::Vector3f camera_eye{0.0f, 0.0f, 5.0f};
  Eigen::Vector4f viewport{0.0f, 0.0f, 1280.0f, 800.0f}; // x, y, width, height in framebuffer pixels
  float covered_right = 0.0f; // framebuffer pixels along the right edge hidden by a panel; fits avoid them

  // Input: V (#V x 3). Sets the base translation and zoom so that the
  // bounding box of V is centred and wholly in view at any rotation, for the
  // aspect ratio of the current viewport; resets pan and zoom. An empty
  // V, or one without extent, keeps the current fit.
  void align_camera_center(const Eigen::MatrixXd& V);

  // Input: X (#X x 3), every point shown. Frames them in the part of the
  // viewport not covered_right: points that lie in one plane of constant z
  // (a flat layout) are turned to face the viewer and fill most of that
  // part; others get align_camera_center's fit, wholly in view at any
  // rotation, keeping the rotation. Pan and zoom are reset. An empty X, or
  // one without extent, changes nothing.
  void fit_view(const Eigen::MatrixXd& X);

  // Resets the trackball rotation to the identity (looking down -z).
  void snap_to_canonical_view();

  // Output: the camera members as one value.
  Camera camera() const;
  // Input: c. Output: the camera members set from it; nothing else changes.
  void set_camera(const Camera& c);

  // Outputs: model, view and proj (4x4 each) for the current settings and
  // viewport; orthographic views are sized to match the perspective one at
  // the distance of the origin, so switching keeps the picture's size.
  void compute_matrices(Eigen::Matrix4f& model, Eigen::Matrix4f& view, Eigen::Matrix4f& proj) const;

  // World units per framebuffer pixel at the distance of the origin.
  float world_per_pixel() const;
};

// Inputs: two view settings. Output: whether they draw the same picture of
// the same data: every member equal but is_animating and covered_right,
// which draw nothing themselves.
bool same_picture(const ViewerCore& a, const ViewerCore& b);

} // namespace meshview
