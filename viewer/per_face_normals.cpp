/*
 * Sizes N before reading V, so the two must be different matrices; unit_triangle_normal does each
 * face's arithmetic.
 */
#include "per_face_normals.h"

namespace meshview {

void per_face_normals(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F, Eigen::MatrixXd& N)
{
  N.resize(F.rows(), 3);
  for (Eigen::Index i = 0; i < F.rows(); ++i)
    N.row(i) = unit_triangle_normal(V.row(F(i, 0)), V.row(F(i, 1)), V.row(F(i, 2))).transpose();
}

} // namespace meshview
