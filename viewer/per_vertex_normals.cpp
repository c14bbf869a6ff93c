#include "per_vertex_normals.h"

#include <Eigen/Geometry>

namespace meshview {

void per_vertex_normals(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F, Eigen::MatrixXd& N)
{
  N.setZero(V.rows(), 3);
  for (Eigen::Index i = 0; i < F.rows(); ++i) {
    const Eigen::Vector3d v0 = V.row(F(i, 0)).transpose();
    const Eigen::Vector3d v1 = V.row(F(i, 1)).transpose();
    const Eigen::Vector3d v2 = V.row(F(i, 2)).transpose();
    // The unnormalised cross product is twice the area times the unit normal,
    // which is exactly the area weighting wanted.
    const Eigen::Vector3d n = (v1 - v0).cross(v2 - v0);
    for (int j = 0; j < 3; ++j)
      N.row(F(i, j)) += n.transpose();
  }
  for (Eigen::Index v = 0; v < N.rows(); ++v) {
    const double length = N.row(v).norm();
    if (length > 1e-300)
      N.row(v) /= length;
    else
      N.row(v).setZero();
  }
}

} // namespace meshview
