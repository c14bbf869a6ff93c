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

// Inputs: X (#V x k per-vertex values, any scalar), F (#F x 3) valid for X,
// the first corner and a count of corners. Output: out[0 .. count*k), the
// rows X.row(F(c / 3, c % 3)) for corners c = first .. first+count-1, as
// floats: a slice of what expand_per_vertex makes, so that large meshes are
// uploaded through a small buffer.
template <class Matrix>
void gather_per_vertex(const Matrix& X, const Eigen::MatrixXi& F, Eigen::Index first, Eigen::Index count,
                       float* out)
{
  const Eigen::Index k = X.cols();
  for (Eigen::Index c = first; c < first + count; ++c, out += k)
    for (Eigen::Index j = 0; j < k; ++j)
      out[j] = static_cast<float>(X(F(c / 3, c % 3), j));
}

// Inputs: X (3*#F x k per-corner values), the first corner and a count.
// Output: out[0 .. count*k), those rows of X as floats, row after row.
template <class Matrix> void gather_rows(const Matrix& X, Eigen::Index first, Eigen::Index count, float* out)
{
  const Eigen::Index k = X.cols();
  for (Eigen::Index c = first; c < first + count; ++c, out += k)
    for (Eigen::Index j = 0; j < k; ++j)
      out[j] = static_cast<float>(X(c, j));
}

// Inputs: X (#F x k per-face values), the first corner and a count of
// corners. Output: out[0 .. count*k), the rows X.row(c / 3) for those
// corners, as floats: a slice of what expand_per_face makes.
void gather_per_face(const Eigen::MatrixXd& X, Eigen::Index first, Eigen::Index count, float* out);

// Which normals the corners of data are shaded with.
enum class NormalSource { face, corner, vertex, none };

// Inputs: data with a valid mesh, face_based. Output: per face when
// face_based, else the given per-corner normals if any, else per vertex,
// else per face; whichever of these has the right size, none if none has.
NormalSource normal_source(const ViewerData& data, bool face_based);

// Inputs: data with a valid mesh, face_based, invert.
// Output: N (3*#F x 3) corner normals: per-face when face_based, else the
// given per-corner normals if any, else per-vertex; whichever of these has
// the right size, zeros if none has (members may be edited directly).
// Negated when invert.
void corner_normals(const ViewerData& data, bool face_based, bool invert, RowMatrixXf& N);

// Inputs: data with a valid mesh, face_based. Output: data with the face
// and vertex normals it lacks derived, but only when they can be shown:
// with face_based, or when no per-corner normals are set.
void derive_shown_normals(ViewerData& data, bool face_based);

// Inputs: data with a valid mesh, face_based, invert. Output: N, the corner
// normals drawn: those of corner_normals after derive_shown_normals.
void normals_to_draw(ViewerData& data, bool face_based, bool invert, RowMatrixXf& N);

// Inputs: C (#V x 3 per-vertex colours or 1 x 3), F (#F x 3), vertex_count,
// fallback colour used when C has neither size. Output: out (3*#F x 3).
void corner_colors(const Eigen::MatrixXd& C, const Eigen::MatrixXi& F, Eigen::Index vertex_count,
                   const Eigen::RowVector3d& fallback, RowMatrixXf& out);

} // namespace meshview
