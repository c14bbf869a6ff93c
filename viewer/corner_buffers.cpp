/*
 * Expands indexed mesh data into one row per triangle corner, and decides which normals and
 * colours those corners get. Corner c belongs to face c / 3, and the row-major output lets the
 * gather functions write straight through a float pointer. For normals, the missing ones are
 * derived first, then a source is picked by matrix size, then its rows are expanded. The
 * expansions index without checks, so faces have to pass the index test beforehand.
 */
#include "corner_buffers.h"

#include <algorithm>

namespace meshview {

bool faces_index_vertices(const Eigen::MatrixXi& F, Eigen::Index vertex_count)
{
  // Tested before the column count, so an empty 0 x 0 matrix passes too.
  if (F.rows() == 0)
    return true;
  if (F.cols() != 3)
    return false;
  // One pass over the storage; an unsigned comparison catches negative
  // indices too, and the loop vectorises.
  const unsigned int limit = static_cast<unsigned int>(std::min<Eigen::Index>(vertex_count, 1u << 31));
  // Storage order does not matter here, because every entry faces the same limit.
  const int* f = F.data();
  unsigned int outside = 0;
  for (Eigen::Index k = 0; k < F.size(); ++k)
    outside |= static_cast<unsigned int>(static_cast<unsigned int>(f[k]) >= limit);
  return outside == 0;
}

void expand_per_vertex(const Eigen::MatrixXd& X, const Eigen::MatrixXi& F, RowMatrixXf& out)
{
  // The gather writes through a raw pointer, so the storage must have its final size first.
  out.resize(3 * F.rows(), X.cols());
  gather_per_vertex(X, F, 0, out.rows(), out.data());
}

void expand_per_face(const Eigen::MatrixXd& X, RowMatrixXf& out)
{
  out.resize(3 * X.rows(), X.cols());
  gather_per_face(X, 0, out.rows(), out.data());
}

void gather_per_face(const Eigen::MatrixXd& X, Eigen::Index first, Eigen::Index count, float* out)
{
  const Eigen::Index k = X.cols();
  for (Eigen::Index c = first; c < first + count; ++c, out += k)
    for (Eigen::Index j = 0; j < k; ++j)
      out[j] = static_cast<float>(X(c / 3, j));
}

namespace {

bool has_corner_normals(const ViewerData& data)
{
  return data.F_normals_corner.rows() == 3 * data.F.rows() && data.F_normals_corner.cols() == 3;
}

} // namespace

NormalSource normal_source(const ViewerData& data, bool face_based)
{
  const Eigen::Index nf = data.F.rows();
  // Normals count as present only when their size fits the current mesh.
  const bool have_face = data.F_normals.rows() == nf && data.F_normals.cols() == 3;
  const bool have_vertex = data.V_normals.rows() == data.V.rows() && data.V_normals.cols() == 3;
  // Flat shading is asked for by the user, so it wins over any normals given.
  if (have_face && face_based)
    return NormalSource::face;
  // Also reached with face_based set when face normals are missing.
  if (has_corner_normals(data))
    return NormalSource::corner;
  if (have_face && !have_vertex)
    return NormalSource::face;
  if (have_vertex)
    return NormalSource::vertex;
  return NormalSource::none;
}

void corner_normals(const ViewerData& data, bool face_based, bool invert, RowMatrixXf& N)
{
  switch (normal_source(data, face_based)) {
  case NormalSource::face:
    expand_per_face(data.F_normals, N);
    break;
  case NormalSource::corner:
    N = data.F_normals_corner.cast<float>();
    break;
  case NormalSource::vertex:
    expand_per_vertex(data.V_normals, data.F, N);
    break;
  case NormalSource::none:
    N.setZero(3 * data.F.rows(), 3);
    break;
  }
  // Only the expanded copy is negated; the normals in data keep their direction.
  if (invert)
    N = -N;
}

void derive_shown_normals(ViewerData& data, bool face_based)
{
  // Without face_based, corner normals of the right size win in normal_source whatever else
  // exists, so deriving others would be wasted work.
  if (face_based || !has_corner_normals(data))
    data.compute_missing_normals();
}

void normals_to_draw(ViewerData& data, bool face_based, bool invert, RowMatrixXf& N)
{
  derive_shown_normals(data, face_based);
  corner_normals(data, face_based, invert, N);
}

void corner_colors(const Eigen::MatrixXd& C, const Eigen::MatrixXi& F, Eigen::Index vertex_count,
                   const Eigen::RowVector3d& fallback, RowMatrixXf& out)
{
  // A single row for a one-vertex mesh lands here as well, with the same result as the constant
  // fill.
  if (C.cols() == 3 && C.rows() == vertex_count) {
    expand_per_vertex(C, F, out);
    return;
  }
  // Row 0 is read only once C is known to have one; the explicit RowVector3d gives both branches
  // the same type.
  const Eigen::RowVector3f colour =
      (C.cols() == 3 && C.rows() == 1 ? Eigen::RowVector3d(C.row(0)) : fallback).cast<float>();
  out.resize(3 * F.rows(), 3);
  out.rowwise() = colour;
}

} // namespace meshview
