#include "ViewerData.h"

#include <algorithm>
#include <iostream>

#include "corner_buffers.h"
#include "per_face_normals.h"
#include "per_vertex_normals.h"

namespace meshview {

namespace {

const Eigen::RowVector3d default_ambient(0.20, 0.15, 0.05);
const Eigen::RowVector3d default_diffuse(0.95, 0.75, 0.25);
const Eigen::RowVector3d default_specular(0.30, 0.30, 0.30);

bool has_2_or_3_columns(const Eigen::MatrixXd& P)
{
  return P.cols() == 2 || P.cols() == 3;
}

// Inputs: M and its spare. Output: M empty with `columns` columns; its
// storage moved to the spare if it had any, else the spare left as it was.
template <class Matrix> void set_aside(Matrix& M, Matrix& spare, Eigen::Index columns)
{
  if (M.size() > 0)
    spare.swap(M);
  M.resize(0, columns);
}

// Inputs: M, its spare, the size M is about to take. Output: M of that size,
// with the spare's storage when the spare has that size and M has not; the
// spare released otherwise, before M allocates, so that both never hold
// memory at once. M's values are left to be overwritten.
template <class Matrix> void take_size(Matrix& M, Matrix& spare, Eigen::Index rows, Eigen::Index columns)
{
  if (M.rows() != rows || M.cols() != columns) {
    if (spare.rows() == rows && spare.cols() == columns)
      M.swap(spare);
    else
      M.resize(0, columns);
  }
  spare.resize(0, spare.cols());
  M.resize(rows, columns);
}

// Inputs: from, to of the same size. Output: to = from. memmove runs at
// the memory's full speed on large blocks, which Eigen's loop does not.
template <class Matrix> void copy_values(const Matrix& from, Matrix& to)
{
  if (from.size() > 0 && from.data() != to.data())
    std::copy_n(from.data(), from.size(), to.data());
}

// Input: P (#P x 2 or #P x 3). Output: out (#P x 3), z = 0 for 2 columns,
// its storage taken from spare where that fits.
void pad_to_3d(const Eigen::MatrixXd& P, Eigen::MatrixXd& out, Eigen::MatrixXd& spare)
{
  take_size(out, spare, P.rows(), 3);
  if (P.cols() == 3) {
    copy_values(P, out);
  } else if (P.rows() > 0) {
    out.leftCols(P.cols()) = P;
    out.rightCols(3 - P.cols()).setZero();
  }
}

} // namespace

void ViewerData::clear()
{
  set_aside(V, spare_V_, 3);
  set_aside(F, spare_F_, 3);
  set_aside(F_normals_corner, spare_F_normals_corner_, 3);
  set_aside(points, spare_points_, 6);
  set_aside(uv, spare_uv_, 2);
  lines.resize(0, 9);
  F_normals.resize(0, 3);
  V_normals.resize(0, 3);
  V_material_ambient.resize(0, 3);
  V_material_diffuse.resize(0, 3);
  V_material_specular.resize(0, 3);
  dirty = DIRTY_ALL;
}

void ViewerData::set_mesh(const Eigen::MatrixXd& V_new, const Eigen::MatrixXi& F_new)
{
  // An empty vertex matrix of any shape is a legitimate "nothing yet".
  if (!(has_2_or_3_columns(V_new) || V_new.rows() == 0) || !faces_index_vertices(F_new, V_new.rows())) {
    std::cerr << "ERROR (set_mesh): V must have 2 or 3 columns and F 3 columns of indices into V."
              << std::endl;
    return;
  }
  const bool empty = V.rows() == 0 && F.rows() == 0;
  if (!empty && (V_new.rows() != V.rows() || F_new.rows() != F.rows())) {
    std::cerr << "ERROR (set_mesh): The new mesh has a different number of vertices/faces. "
                 "Please clear the mesh before plotting."
              << std::endl;
    return;
  }

  if (V_new.rows() == 0)
    take_size(V, spare_V_, 0, 3);
  else
    pad_to_3d(V_new, V, spare_V_);
  take_size(F, spare_F_, F_new.rows(), 3);
  copy_values(F_new, F);
  // All normals belonged to the old positions. Per-corner ones are likely
  // to be given again at once, so their storage is kept for that.
  F_normals.resize(0, 3);
  V_normals.resize(0, 3);
  set_aside(F_normals_corner, spare_F_normals_corner_, 3);
  dirty |= DIRTY_POSITION | DIRTY_FACE | DIRTY_NORMAL;

  if (empty) {
    V_material_ambient = default_ambient;
    V_material_diffuse = default_diffuse;
    V_material_specular = default_specular;
    dirty |= DIRTY_AMBIENT | DIRTY_DIFFUSE | DIRTY_SPECULAR;
  }
}

void ViewerData::set_normals(const Eigen::MatrixXd& N)
{
  const Eigen::Index rows = N.rows();
  if (N.cols() != 3 || (rows != F.rows() && rows != V.rows() && rows != 3 * F.rows())) {
    std::cerr << "ERROR (set_normals): Please provide a normal per face, per corner or per vertex."
              << std::endl;
    return;
  }
  if (rows == F.rows()) {
    F_normals = N;
    set_aside(F_normals_corner, spare_F_normals_corner_, 3);
  } else if (rows == V.rows()) {
    V_normals = N;
    set_aside(F_normals_corner, spare_F_normals_corner_, 3);
  } else {
    take_size(F_normals_corner, spare_F_normals_corner_, rows, 3);
    copy_values(N, F_normals_corner);
  }
  dirty |= DIRTY_NORMAL;
}

namespace {

template <class Matrix> std::size_t bytes_of(const Matrix& M)
{
  return sizeof(typename Matrix::Scalar) * static_cast<std::size_t>(M.size());
}

} // namespace

std::size_t ViewerData::bytes_held() const
{
  return bytes_of(V) + bytes_of(F) + bytes_of(F_normals) + bytes_of(V_normals) + bytes_of(F_normals_corner) +
         bytes_of(V_material_ambient) + bytes_of(V_material_diffuse) + bytes_of(V_material_specular) +
         bytes_of(points) + bytes_of(lines) + bytes_of(uv) + texture.rgba.size() + bytes_of(spare_V_) +
         bytes_of(spare_F_) + bytes_of(spare_F_normals_corner_) + bytes_of(spare_uv_) +
         bytes_of(spare_points_);
}

void ViewerData::set_uv(const Eigen::MatrixXd& UV)
{
  const Eigen::Index rows = UV.rows();
  if (rows > 0 && (UV.cols() != 2 || (rows != V.rows() && rows != 3 * F.rows()))) {
    std::cerr << "ERROR (set_uv): Please provide two texture coordinates per vertex or per corner."
              << std::endl;
    return;
  }
  take_size(uv, spare_uv_, rows, 2);
  if (rows > 0)
    uv = UV.cast<float>();
  dirty |= DIRTY_UV;
}

void ViewerData::set_texture(int width, int height, std::vector<std::uint8_t> rgba)
{
  const bool none = width == 0 && height == 0 && rgba.empty();
  TextureImage image{width, height, std::move(rgba)};
  if (!none && !is_whole_image(image)) {
    std::cerr
        << "ERROR (set_texture): Please provide width x height texels of 4 bytes (RGBA), rows top first."
        << std::endl;
    return;
  }
  texture = std::move(image);
  dirty |= DIRTY_TEXTURE;
}

void ViewerData::compute_missing_normals()
{
  if (F_normals.rows() != F.rows() || F_normals.cols() != 3)
    per_face_normals(V, F, F_normals);
  if (V_normals.rows() != V.rows() || V_normals.cols() != 3)
    per_vertex_normals(V, F, V_normals);
}

void ViewerData::set_points(const Eigen::MatrixXd& P, const Eigen::MatrixXd& C)
{
  if (P.rows() > 0 && (!has_2_or_3_columns(P) || C.cols() != 3)) {
    std::cerr << "ERROR (set_points): Points need 2 or 3 columns and colours 3 columns." << std::endl;
    return;
  }
  if (P.rows() > 0 && C.rows() != P.rows() && C.rows() != 1) {
    std::cerr << "ERROR (set_points): Please provide one colour per point or a single colour for all points."
              << std::endl;
    return;
  }
  take_size(points, spare_points_, P.rows(), 6);
  if (P.rows() > 0) {
    points.leftCols(P.cols()) = P;
    points.middleCols(P.cols(), 3 - P.cols()).setZero();
    if (C.rows() == P.rows())
      points.rightCols(3) = C;
    else
      points.rightCols(3).rowwise() = C.row(0);
  }
  dirty |= DIRTY_OVERLAY_POINTS;
}

void ViewerData::set_lines(const Eigen::MatrixXd& P1, const Eigen::MatrixXd& P2, const Eigen::MatrixXd& C)
{
  const Eigen::Index n = P1.rows();
  if (n > 0 && (!has_2_or_3_columns(P1) || P2.cols() != P1.cols() || P2.rows() != n || C.cols() != 3 ||
                (C.rows() != n && C.rows() != 1))) {
    std::cerr << "ERROR (set_lines): Please provide two ends of 2 or 3 coordinates per segment and one "
                 "colour per segment or a single colour for all."
              << std::endl;
    return;
  }
  lines.setZero(n, 9);
  if (n > 0) {
    lines.leftCols(P1.cols()) = P1;
    lines.middleCols(3, P2.cols()) = P2;
    if (C.rows() == n)
      lines.rightCols(3) = C;
    else
      lines.rightCols(3).rowwise() = C.row(0);
  }
  dirty |= DIRTY_OVERLAY_LINES;
}

void ViewerData::set_colors(const Eigen::MatrixXd& C)
{
  if (C.cols() != 3 || (C.rows() != V.rows() && C.rows() != 1)) {
    std::cerr
        << "ERROR (set_colors): Please provide one colour per vertex or a single colour for all vertices."
        << std::endl;
    return;
  }
  V_material_diffuse = C;
  // A fixed fraction keeps shadowed sides tinted like the lit ones.
  V_material_ambient = 0.2 * V_material_diffuse;
  dirty |= DIRTY_DIFFUSE | DIRTY_AMBIENT;
}

} // namespace meshview
