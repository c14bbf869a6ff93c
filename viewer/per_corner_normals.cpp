#include "per_corner_normals.h"

#include <cmath>

#include "per_face_normals.h"
#include "vertex_face_adjacency.h"

namespace meshview {

void per_corner_normals(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F, double crease_angle_degrees,
                        Eigen::MatrixXd& N)
{
  Eigen::MatrixXd face_normals;
  per_face_normals(V, F, face_normals);
  Eigen::VectorXi offsets, faces;
  vertex_face_adjacency(F, V.rows(), offsets, faces);

  // Both normals are unit length, so "angle below the crease" is "cosine above
  // its cosine"; this avoids an acos per neighbour.
  const double pi = 3.14159265358979323846;
  const double min_cosine = std::cos(crease_angle_degrees * pi / 180.0);

  N.setZero(3 * F.rows(), 3);
  for (Eigen::Index i = 0; i < F.rows(); ++i) {
    const Eigen::RowVector3d own = face_normals.row(i);
    if (own.squaredNorm() == 0.0)
      continue;
    for (int j = 0; j < 3; ++j) {
      const int v = F(i, j);
      Eigen::RowVector3d sum = own;
      for (int k = offsets(v); k < offsets(v + 1); ++k) {
        const int f = faces(k);
        // Face i is already in the sum; skipping it also keeps a face that
        // names v twice from counting twice.
        if (f == i)
          continue;
        if (face_normals.row(f).dot(own) > min_cosine)
          sum += face_normals.row(f);
      }
      const double length = sum.norm();
      if (length > 1e-12)
        N.row(3 * i + j) = sum / length;
    }
  }
}

} // namespace meshview
