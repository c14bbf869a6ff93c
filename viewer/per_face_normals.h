#pragma once
#include <Eigen/Core>

namespace meshview {

// Inputs: V (#V x 3) positions, F (#F x 3) triangle corner indices.
// Output: N (#F x 3), row i = unit normal of face i by the right-hand rule,
// (v1-v0)x(v2-v0) normalised, so counter-clockwise corners face the viewer.
// A face of zero area gets (0,0,0): it has no direction, and a zero vector
// adds nothing to the sums that build vertex and corner normals.
void per_face_normals(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F, Eigen::MatrixXd& N);

} // namespace meshview
