#include "vertex_face_adjacency.h"

namespace meshview {

void vertex_face_adjacency(const Eigen::MatrixXi& F, Eigen::Index vertex_count, Eigen::VectorXi& offsets,
                           Eigen::VectorXi& faces)
{
  offsets.setZero(vertex_count + 1);
  for (Eigen::Index i = 0; i < F.rows(); ++i)
    for (int j = 0; j < 3; ++j)
      ++offsets(F(i, j) + 1);
  for (Eigen::Index v = 0; v < vertex_count; ++v)
    offsets(v + 1) += offsets(v);

  faces.resize(3 * F.rows());
  Eigen::VectorXi next = offsets.head(vertex_count);
  for (Eigen::Index i = 0; i < F.rows(); ++i)
    for (int j = 0; j < 3; ++j)
      faces(next(F(i, j))++) = static_cast<int>(i);
}

} // namespace meshview
