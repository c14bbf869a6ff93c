#include "vertex_face_adjacency.h"

namespace meshview {

void vertex_corner_adjacency(const Eigen::MatrixXi& F, Eigen::Index vertex_count, Eigen::VectorXi& offsets,
                             Eigen::VectorXi& corners)
{
  const int face_count = static_cast<int>(F.rows());
  const int corner_count = 3 * face_count;
  // Counting sort. offsets[v] first counts the corners at v, then becomes
  // the end of v's run; filling backwards moves it down to the start of the
  // run and keeps each run ascending, with no second index array. Raw
  // pointers, because Eigen's checked access stays on in every build here.
  offsets.setZero(vertex_count + 1);
  corners.resize(corner_count);
  int* offset = offsets.data();
  int* out = corners.data();
  const int* f = F.data(); // column-major: F(i, j) = f[i + j * #F]
  for (int k = 0; k < corner_count; ++k)
    ++offset[f[k]];
  for (Eigen::Index v = 1; v < vertex_count; ++v)
    offset[v] += offset[v - 1];
  offset[vertex_count] = corner_count;
  for (int i = face_count - 1; i >= 0; --i)
    for (int j = 2; j >= 0; --j)
      out[--offset[f[i + j * face_count]]] = 3 * i + j;
}

void vertex_face_adjacency(const Eigen::MatrixXi& F, Eigen::Index vertex_count, Eigen::VectorXi& offsets,
                           Eigen::VectorXi& faces)
{
  vertex_corner_adjacency(F, vertex_count, offsets, faces);
  // Corner 3i+j belongs to face i, and dividing keeps the runs ascending.
  for (Eigen::Index k = 0; k < faces.size(); ++k)
    faces(k) /= 3;
}

} // namespace meshview
