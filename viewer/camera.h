#pragma once
// Camera math as free functions over Eigen types, so that the projection and
// the trackball can be checked without a window.
#include <Eigen/Core>
#include <Eigen/Geometry>

namespace meshview {

// Inputs: eye, centre (looked at), up. Output: view (4x4) world -> eye space,
// with the camera looking down its -z axis.
void look_at(const Eigen::Vector3f& eye, const Eigen::Vector3f& centre, const Eigen::Vector3f& up,
             Eigen::Matrix4f& view);

// Inputs: vertical field of view in degrees, aspect = width/height, near and
// far distances. Output: proj (4x4) eye space -> clip space.
void perspective(float fov_degrees, float aspect, float near_distance, float far_distance,
                 Eigen::Matrix4f& proj);

// Inputs: half extents of the view volume and near/far distances.
// Output: proj (4x4) eye space -> clip space.
void orthographic(float half_width, float half_height, float near_distance, float far_distance,
                  Eigen::Matrix4f& proj);

// Inputs: viewport width and height in pixels, a drag from (x0, y0) to
// (x1, y1) in pixels with y growing downwards.
// Output: q, the rotation that carries the point of a virtual ball under the
// first position to the point under the second, so that the surface follows
// the cursor. Far from the ball the map goes over to a hyperbolic sheet, so
// drags outside it still turn smoothly.
void trackball(float width, float height, float x0, float y0, float x1, float y1, Eigen::Quaternionf& q);

} // namespace meshview
