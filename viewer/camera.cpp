/*
 * Builds view and projection matrices and the rotation for a drag, keeping no state between calls.
 * A point goes through the view matrix first, then through either projection; both expect visible
 * points at negative z and map the near distance to depth -1 and the far one to +1. The trackball
 * lifts both drag positions onto one surface and takes the rotation between them.
 */
#include "camera.h"

#include <algorithm>
#include <cmath>

namespace meshview {

namespace {

const float pi = 3.14159265358979f;

// Input: a pixel position and the viewport size. Output: the point on the
// trackball surface, ball radius = half the shorter viewport side.
Eigen::Vector3f ball_point(float width, float height, float x, float y)
{
  // The floor of 1 keeps a zero-sized viewport from dividing by zero below.
  const float radius = 0.5f * std::max(1.0f, std::min(width, height));
  // Pixel y grows downwards, so it is flipped. In a 200 x 100 viewport the radius is 50 and pixel
  // (150, 50) gives p = (1, 0).
  const Eigen::Vector2f p((x - 0.5f * width) / radius, (0.5f * height - y) / radius);
  const float d2 = p.squaredNorm();
  // Where sphere and hyperbola meet (d^2 = 1/2) both height and slope agree.
  const float z = d2 <= 0.5f ? std::sqrt(1.0f - d2) : 0.5f / std::sqrt(d2);
  return Eigen::Vector3f(p.x(), p.y(), z);
}

} // namespace

void look_at(const Eigen::Vector3f& eye, const Eigen::Vector3f& centre, const Eigen::Vector3f& up,
             Eigen::Matrix4f& view)
{
  const Eigen::Vector3f f = (centre - eye).normalized();
  // Only the part of up perpendicular to f counts, so up may be tilted but not parallel to the
  // view direction.
  const Eigen::Vector3f s = f.cross(up).normalized();
  const Eigen::Vector3f u = s.cross(f);
  view.setIdentity();
  view.block<1, 3>(0, 0) = s.transpose();
  view.block<1, 3>(1, 0) = u.transpose();
  view.block<1, 3>(2, 0) = -f.transpose();
  view(0, 3) = -s.dot(eye);
  view(1, 3) = -u.dot(eye);
  view(2, 3) = f.dot(eye);
}

void perspective(float fov_degrees, float aspect, float near_distance, float far_distance,
                 Eigen::Matrix4f& proj)
{
  const float t = 1.0f / std::tan(0.5f * fov_degrees * pi / 180.0f);
  proj.setZero();
  proj(0, 0) = t / aspect;
  proj(1, 1) = t;
  proj(2, 2) = -(far_distance + near_distance) / (far_distance - near_distance);
  // With near 1 and far 3 the row is (-2, -3): z = -1 gives -1 / 1 and z = -3 gives 3 / 3 after
  // the divide by w = -z.
  proj(2, 3) = -2.0f * far_distance * near_distance / (far_distance - near_distance);
  proj(3, 2) = -1.0f;
}

void orthographic(float half_width, float half_height, float near_distance, float far_distance,
                  Eigen::Matrix4f& proj)
{
  proj.setIdentity();
  proj(0, 0) = 1.0f / half_width;
  proj(1, 1) = 1.0f / half_height;
  proj(2, 2) = -2.0f / (far_distance - near_distance);
  proj(2, 3) = -(far_distance + near_distance) / (far_distance - near_distance);
}

void trackball(float width, float height, float x0, float y0, float x1, float y1, Eigen::Quaternionf& q)
{
  // The two points need not have unit length, since setFromTwoVectors normalises them.
  q.setFromTwoVectors(ball_point(width, height, x0, y0), ball_point(width, height, x1, y1));
}

} // namespace meshview
