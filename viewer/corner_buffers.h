#pragma once
// The mesh is drawn per corner: 3*#F GL vertices, each with its own position,
// normal and colours, so that per-corner and per-face normals shade exactly.
// These functions build those arrays on the CPU, without any GL.
#include <Eigen/Core>

#include "ViewerData.h"

namespace meshview {

using RowMatrixXf = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

// Inputs: F (#F x k), vertex_count. Output: true when every index of F lies
// in [0, vertex_count) and F has 3 columns (or no rows).
bool faces_index_vertices(const Eigen::MatrixXi& F, Eigen::Index vertex_count);

// Inputs: X (#V x k per-vertex values), F (#F x 3) valid for X.
// Output: out (3*#F x k), row 3i+j = X.row(F(i,j)).
void expand_per_vertex(const Eigen::MatrixXd& X, const Eigen::MatrixXi& F, RowMatrixXf& out);

// Input: X (#F x k per-face values). Output: out (3*#F x k), row 3i+j = X.row(i).
void expand_per_face(const Eigen::MatrixXd& X, RowMatrixXf& out);

// Inputs: data with a valid mesh, face_based, invert.
// Output: N (3*#F x 3) corner normals: per-face when face_based, else the
// given per-corner normals if any, else per-vertex; whichever of these has
// the right size, zeros if none has (members may be edited directly).
// Negated when invert.
void corner_normals(const ViewerData& data, bool face_based, bool invert, RowMatrixXf& N);

// Inputs: data with a valid mesh, face_based, invert. Output: N, the corner
// normals the draw uploads: those of corner_normals once the face and vertex
// normals missing from data are derived, which happens only when they can
// be shown: with face_based, or when no per-corner normals are set.
void normals_to_draw(ViewerData& data, bool face_based, bool invert, RowMatrixXf& N);

// Inputs: C (#V x 3 per-vertex colours or 1 x 3), F (#F x 3), vertex_count,
// fallback colour used when C has neither size. Output: out (3*#F x 3).
void corner_colors(const Eigen::MatrixXd& C, const Eigen::MatrixXi& F, Eigen::Index vertex_count,
                   const Eigen::RowVector3d& fallback, RowMatrixXf& out);

} // namespace meshview
