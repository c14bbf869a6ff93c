#pragma once
#include <Eigen/Core>

namespace meshview {

// Inputs: V (#V x 3), F (#F x 3), crease_angle_degrees.
// Output: N (3*#F x 3), row 3i+j = unit normal at corner j of face i: the
// normalised sum of the unit normals of the faces around that corner's vertex
// whose normal is less than the crease angle away from face i's normal. Face
// i itself always counts, so a crease angle of 0 gives flat shading.
// Corners of a face without a direction (zero area, or a cross product too
// long for a double), and any corner whose sum cancels to zero, get (0,0,0): there is no honest direction to
// give them, and zero never turns into NaN downstream. A face that names a vertex twice has no area, so it
// counts nowhere. Cost is linear in the mesh size for bounded vertex valence. Every corner at a vertex whose
// faces are all well within the crease of each other takes the vertex's normalised sum, which is what the
// rule gives there; only the other vertices have their faces listed. Besides N itself, which is reused when
// it has the right size already, a byte per vertex is allocated when the vertices are numbered about in the
// order the faces first use them (as a strip's are), and a vertex-sized matrix otherwise.
void per_corner_normals(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F, double crease_angle_degrees,
                        Eigen::MatrixXd& N);

} // namespace meshview
