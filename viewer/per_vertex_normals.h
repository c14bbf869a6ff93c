#pragma once
#include <Eigen/Core>

namespace meshview {

// Inputs: V (#V x 3) positions, F (#F x 3) triangles.
// Output: N (#V x 3), row v = unit normal at vertex v: the sum of the face
// normals around v weighted by face area, normalised. A vertex touched by no
// face of positive area gets (0,0,0) rather than NaN.
void per_vertex_normals(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F, Eigen::MatrixXd& N);

} // namespace meshview
