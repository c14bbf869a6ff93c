#pragma once
#include <Eigen/Core>

namespace meshview {

// Inputs: F (#F x 3) triangles, vertex_count = #V.
// Outputs: offsets (#V+1) and faces (3*#F), compressed rows: the faces around
// vertex v are faces[offsets[v]] .. faces[offsets[v+1]-1], in increasing
// order. A face that names the same vertex twice is listed twice.
void vertex_face_adjacency(const Eigen::MatrixXi& F, Eigen::Index vertex_count, Eigen::VectorXi& offsets,
                           Eigen::VectorXi& faces);

} // namespace meshview
