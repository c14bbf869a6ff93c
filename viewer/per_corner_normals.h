#pragma once
#include <Eigen/Core>

namespace meshview {

// Inputs: V (#V x 3), F (#F x 3), crease_angle_degrees.
// Output: N (3*#F x 3), row 3i+j = unit normal at corner j of face i: the
// normalised sum of the unit normals of the faces around that corner's vertex
// whose normal is less than the crease angle away from face i's normal. Face
// i itself always counts, so a crease angle of 0 gives flat shading.
// Corners of a zero-area face, and any corner whose sum cancels to zero, get
// (0,0,0): there is no honest direction to give them, and zero never turns
// into NaN downstream.
// Cost is linear in the mesh size for bounded vertex valence: the
// vertex-to-face adjacency is built once.
void per_corner_normals(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F, double crease_angle_degrees,
                        Eigen::MatrixXd& N);

} // namespace meshview
