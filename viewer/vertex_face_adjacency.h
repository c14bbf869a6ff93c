#pragma once
#include <Eigen/Core>

namespace meshview {

// Inputs: F (#F x 3) triangles with indices in [0, vertex_count).
// Outputs: offsets (#V+1) and corners (3*#F), compressed rows: the corners
// at vertex v are corners[offsets[v]] .. corners[offsets[v+1]-1], in
// increasing order, corner 3i+j being corner j of face i (so its face is the
// corner divided by 3). A face that names the same vertex twice puts both
// of those corners under it.
void vertex_corner_adjacency(const Eigen::MatrixXi& F, Eigen::Index vertex_count, Eigen::VectorXi& offsets,
                             Eigen::VectorXi& corners);

// Inputs: F (#F x 3) triangles, vertex_count = #V.
// Outputs: offsets (#V+1) and faces (3*#F), compressed rows: the faces around
// vertex v are faces[offsets[v]] .. faces[offsets[v+1]-1], in increasing
// order. A face that names the same vertex twice is listed twice.
void vertex_face_adjacency(const Eigen::MatrixXi& F, Eigen::Index vertex_count, Eigen::VectorXi& offsets,
                           Eigen::VectorXi& faces);

} // namespace meshview
