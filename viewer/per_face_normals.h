#pragma once
#include <cmath>
#include <limits>

#include <Eigen/Core>
#include <Eigen/Geometry>

namespace meshview {

// Inputs: V (#V x 3) positions, F (#F x 3) triangle corner indices.
// Output: N (#F x 3), row i = unit normal of face i by the right-hand rule,
// (v1-v0)x(v2-v0) normalised, so counter-clockwise corners face the viewer.
// A face of zero area gets (0,0,0): it has no direction, and a zero vector
// adds nothing to the sums that build vertex and corner normals. So does a
// face whose cross product overflows (or is NaN), rather than NaN.
void per_face_normals(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F, Eigen::MatrixXd& N);

// Inputs: the corners a, b, c of a triangle. Output: (b-a)x(c-a), twice its
// area times its unit normal.
inline Eigen::Vector3d triangle_cross(const Eigen::Vector3d& a, const Eigen::Vector3d& b,
                                      const Eigen::Vector3d& c)
{
  return (b - a).cross(c - a);
}

// Input: the squared length of a triangle's cross product. Output: whether
// the triangle has a direction: the length is positive and finite, so its
// reciprocal is too (any positive double has a square root above 1e-162).
inline bool has_direction(double squared_length)
{
  return squared_length > 0.0 && squared_length <= std::numeric_limits<double>::max();
}

// Inputs: the corners a, b, c of a triangle. Output: its unit normal, the
// cross product times the reciprocal of its length (one division instead of
// three), or (0,0,0) without a direction. Inline for the per-corner normals,
// which build on the same steps in their hottest loop.
inline Eigen::Vector3d unit_triangle_normal(const Eigen::Vector3d& a, const Eigen::Vector3d& b,
                                            const Eigen::Vector3d& c)
{
  const Eigen::Vector3d n = triangle_cross(a, b, c);
  const double squared_length = n.squaredNorm();
  if (!has_direction(squared_length))
    return Eigen::Vector3d::Zero();
  return n * (1.0 / std::sqrt(squared_length));
}

} // namespace meshview
