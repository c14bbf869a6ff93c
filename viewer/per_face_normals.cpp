#include "per_face_normals.h"

#include <Eigen/Geometry>

namespace meshview {

void per_face_normals(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F, Eigen::MatrixXd& N)
{
  N.setZero(F.rows(), 3);
  for (Eigen::Index i = 0; i < F.rows(); ++i) {
    const Eigen::Vector3d v0 = V.row(F(i, 0)).transpose();
    const Eigen::Vector3d v1 = V.row(F(i, 1)).transpose();
    const Eigen::Vector3d v2 = V.row(F(i, 2)).transpose();
    const Eigen::Vector3d n = (v1 - v0).cross(v2 - v0);
    const double length = n.norm();
    // Comparing with zero alone would let subnormal lengths through and
    // their reciprocal overflow to infinity.
    if (length > 1e-300)
      N.row(i) = (n / length).transpose();
  }
}

} // namespace meshview
