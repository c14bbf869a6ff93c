#include "per_corner_normals.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "corner_buffers.h"
#include "per_face_normals.h"
#include "vertex_face_adjacency.h"

// How it goes: the unit normals of the faces at each vertex are summed and
// normalised into the vertex's mean normal, and every corner takes its
// vertex's mean. That is exactly the crease rule at a vertex whose faces are
// all less than the crease apart, which the sum itself can prove: for k unit
// normals with sum S, the pairs' 1 - dot add up to (k^2 - |S|^2) / 2, so when
// that is below 1 - cos(crease) so is each pair's. Corners at any other
// vertex are redone afterwards the long way, from the faces listed around
// the vertex.
//
// Fresh memory costs more to touch the first time than all of this
// arithmetic, so the means live in N's own rows when the vertex numbering
// allows it (see late_corners); besides N only a byte per vertex is then
// allocated, unless some vertex needs redoing.
//
// The loops read and write through raw pointers: Eigen's checked element
// access stays on in every build of this project and would cost more than the
// arithmetic. The index range is checked once up front.

namespace meshview {

namespace {

// Row-major so that the three coordinates of a face normal share a cache line.
using RowMatrixX3d = Eigen::Matrix<double, Eigen::Dynamic, 3, Eigen::RowMajor>;

// V and F as plain columns.
struct Mesh {
  const double* x;
  const double* y;
  const double* z;
  const int* corner[3];
  Eigen::Index faces;
};

Mesh columns_of(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F)
{
  const Eigen::Index nv = V.rows(), nf = F.rows();
  return {V.data(), V.data() + nv, V.data() + 2 * nv, {F.data(), F.data() + nf, F.data() + 2 * nf}, nf};
}

// The three columns of a column-major n x 3 matrix.
struct Columns {
  double* x;
  double* y;
  double* z;
};

Columns columns_of(Eigen::MatrixXd& M)
{
  return {M.data(), M.data() + M.rows(), M.data() + 2 * M.rows()};
}

Eigen::Vector3d row(Columns M, Eigen::Index r)
{
  return {M.x[r], M.y[r], M.z[r]};
}

void set_row(Columns M, Eigen::Index r, const Eigen::Vector3d& n)
{
  M.x[r] = n.x();
  M.y[r] = n.y();
  M.z[r] = n.z();
}

Eigen::Vector3d point(const Mesh& m, int v)
{
  return {m.x[v], m.y[v], m.z[v]};
}

// Inputs: the mesh m, face i. Output: (b-a)x(c-a) of face i.
Eigen::Vector3d face_cross(const Mesh& m, Eigen::Index i)
{
  return triangle_cross(point(m, m.corner[0][i]), point(m, m.corner[1][i]), point(m, m.corner[2][i]));
}

Eigen::Vector3d unit_face_normal(const Mesh& m, Eigen::Index i)
{
  return unit_triangle_normal(point(m, m.corner[0][i]), point(m, m.corner[1][i]), point(m, m.corner[2][i]));
}

// Input: a sum of unit normals. Output: it normalised, or (0,0,0) when it
// has (nearly) cancelled out, where no direction is honest.
Eigen::Vector3d normalised_or_zero(const Eigen::Vector3d& sum)
{
  const double length = sum.norm();
  return length > 1e-12 ? Eigen::Vector3d(sum * (1.0 / length)) : Eigen::Vector3d::Zero();
}

// Input: F (#F x 3), limit. Output: the corners 3i+j whose vertex index is
// above their own, in increasing order, or false once there are more than
// limit of them. Numbering the vertices in the order the faces first use
// them leaves none, and few of them let the mean of vertex v live in row v of
// the output: the corners are written from the last down, so when corner c
// is written, every corner at the vertices after c is done already, except
// these late ones, whose means are put aside before writing starts.
bool late_corners(const Eigen::MatrixXi& F, size_t limit, std::vector<int>& late)
{
  const int nf = static_cast<int>(F.rows());
  const int* f = F.data();
  for (int i = 0; i < nf; ++i)
    for (int j = 0; j < 3; ++j)
      if (f[i + j * nf] > 3 * i + j) {
        if (late.size() == limit)
          return false;
        late.push_back(3 * i + j);
      }
  return true;
}

// Faces counted at a vertex saturate here, and such a vertex is redone.
constexpr unsigned char many = 255;

// Adds n to row v of S and counts it.
void add_to_vertex(Columns S, unsigned char* count, int v, const Eigen::Vector3d& n)
{
  set_row(S, v, row(S, v) + n);
  count[v] += count[v] < many;
}

// Inputs: the mesh m, face i and its unit normal n. Output: n added to the
// rows of S of the face's vertices. A face naming a vertex twice has a zero
// cross product (one edge is exactly zero, or both factors are the same), so
// it never gets here to count twice.
void add_to_vertices(const Mesh& m, Eigen::Index i, const Eigen::Vector3d& n, Columns S, unsigned char* count)
{
  for (int j = 0; j < 3; ++j)
    add_to_vertex(S, count, m.corner[j][i], n);
}

// Square roots and divisions bound the loops below. Working on blocks of
// this many rows lets them run packed and overlapped, with the block's
// scratch on the stack rather than anything of the mesh's size.
constexpr int block = 64;
using BlockArray = Eigen::Array<double, Eigen::Dynamic, 1, 0, block, 1>;

// Inputs: the mesh m, S and count zero for every vertex of the faces.
// Outputs: row v of S = the sum of the unit normals of the faces at v, in
// increasing face order, each face once, and count[v] = how many (up to
// many); flat = the faces without a direction, as in unit_triangle_normal.
void add_face_normals_to_vertices(const Mesh& m, Columns S, unsigned char* count, std::vector<int>& flat)
{
  BlockArray x(block), y(block), z(block);
  for (Eigen::Index start = 0; start < m.faces; start += block) {
    const int size = static_cast<int>(std::min<Eigen::Index>(block, m.faces - start));
    x.resize(size), y.resize(size), z.resize(size);
    for (int k = 0; k < size; ++k) {
      const Eigen::Vector3d n = face_cross(m, start + k);
      x[k] = n.x(), y[k] = n.y(), z[k] = n.z();
    }
    const BlockArray squared = x.square() + y.square() + z.square();
    const BlockArray reciprocal = squared.sqrt().inverse();
    x *= reciprocal, y *= reciprocal, z *= reciprocal;
    for (int k = 0; k < size; ++k) {
      if (has_direction(squared[k]))
        add_to_vertices(m, start + k, Eigen::Vector3d(x[k], y[k], z[k]), S, count);
      else
        flat.push_back(static_cast<int>(start + k));
    }
  }
}

// Inputs: S and count, their first n rows from add_face_normals_to_vertices,
// max_deficit = 1 - cos(crease) less a margin. Outputs: those rows of S
// divided by their length; suspects gets each vertex not shown to have all
// its faces less than the crease apart. A sum that is zero (or NaN) leaves
// NaN, and harmlessly: its vertex is a suspect, or has only faces without
// area, and all its corners are written again afterwards.
void normalise_and_check(Columns S, const unsigned char* count, Eigen::Index n, double max_deficit,
                         std::vector<int>& suspects)
{
  for (Eigen::Index start = 0; start < n; start += block) {
    const Eigen::Index size = std::min<Eigen::Index>(block, n - start);
    Eigen::Map<Eigen::ArrayXd> x(S.x + start, size), y(S.y + start, size), z(S.z + start, size);
    const BlockArray squared = x.square() + y.square() + z.square();
    const BlockArray reciprocal = squared.sqrt().inverse();
    x *= reciprocal, y *= reciprocal, z *= reciprocal;
    for (Eigen::Index k = 0; k < size; ++k) {
      const double faces = count[start + k];
      if (count[start + k] == many || !(0.5 * (faces * faces - squared[k]) < max_deficit))
        suspects.push_back(static_cast<int>(start + k));
    }
  }
}

// Inputs: F, the vertex means M, the late corners. Output: every row of N
// set to its vertex's mean, from the last corner down, so that M may be N
// itself (see late_corners).
void write_vertex_means(const Eigen::MatrixXi& F, Columns M, const std::vector<int>& late, Columns N)
{
  const Eigen::Index nf = F.rows();
  const int* f = F.data();
  std::vector<Eigen::Vector3d> aside(late.size());
  for (size_t k = 0; k < late.size(); ++k)
    aside[k] = row(M, f[late[k] / 3 + (late[k] % 3) * nf]);
  for (Eigen::Index i = nf - 1; i >= 0; --i)
    for (Eigen::Index j = 2; j >= 0; --j)
      set_row(N, 3 * i + j, row(M, f[i + j * nf]));
  for (size_t k = 0; k < late.size(); ++k)
    set_row(N, late[k], aside[k]);
}

// The corners at one vertex: ascending corner indices 3i+j, so the corners
// of one face are next to each other.
struct CornerRun {
  const int* begin;
  const int* end;
};

// Inputs: unit face normals FN, the corners at one vertex, own = a face
// there, min_cosine. Output: own's normal plus the normals of the other
// faces there less than the crease away from it. A face with two corners
// here has no area and adds nothing.
Eigen::Vector3d crease_sum(const RowMatrixX3d& FN, CornerRun run, int own, double min_cosine)
{
  const Eigen::Vector3d n = FN.row(own).transpose();
  Eigen::Vector3d sum = n;
  for (const int* c = run.begin; c != run.end; ++c) {
    const int f = *c / 3;
    if (f != own && FN.row(f).dot(n) > min_cosine)
      sum += FN.row(f).transpose();
  }
  return sum;
}

// Inputs: V, F, the vertices to redo (in any order, repeats allowed),
// min_cosine. Output: the rows of N of every corner at those vertices, by
// the crease rule face by face.
void redo_vertices(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F, std::vector<int>& vertices,
                   double min_cosine, Columns N)
{
  std::sort(vertices.begin(), vertices.end());
  vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
  const Mesh m = columns_of(V, F);
  RowMatrixX3d FN(F.rows(), 3);
  for (Eigen::Index i = 0; i < F.rows(); ++i)
    FN.row(i) = unit_face_normal(m, i).transpose();
  Eigen::VectorXi offsets, corners;
  vertex_corner_adjacency(F, V.rows(), offsets, corners);
  for (const int v : vertices) {
    const CornerRun run{corners.data() + offsets(v), corners.data() + offsets(v + 1)};
    for (const int* c = run.begin; c != run.end; ++c) {
      const int own = *c / 3;
      const bool flat = FN.row(own).isZero(0.0);
      set_row(N, *c,
              flat ? Eigen::Vector3d::Zero() : normalised_or_zero(crease_sum(FN, run, own, min_cosine)));
    }
  }
}

// Input: min_cosine = cos(crease). Output: the largest total of 1 - dot
// over the pairs of faces at a vertex that proves every pair less than the
// crease apart, with a margin far above rounding; below 0 when there is no
// such crease.
double max_pair_deficit(double min_cosine)
{
  return 1.0 - min_cosine - 1e-9;
}

} // namespace

void per_corner_normals(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F, double crease_angle_degrees,
                        Eigen::MatrixXd& N)
{
  assert(F.rows() == 0 || (V.cols() == 3 && faces_index_vertices(F, V.rows())));
  // Both normals are unit length, so "angle below the crease" is "cosine above
  // its cosine"; this avoids an acos per neighbour.
  const double pi = 3.14159265358979323846;
  const double min_cosine = std::cos(crease_angle_degrees * pi / 180.0);

  const Mesh m = columns_of(V, F);
  N.resize(3 * F.rows(), 3);
  const Columns out = columns_of(N);
  // The means go in N's first #V rows unless there are fewer rows than
  // vertices, or more late corners than putting them aside is worth.
  std::vector<int> late;
  Eigen::MatrixXd separate;
  Columns means = out;
  if (V.rows() > N.rows() || !late_corners(F, static_cast<size_t>(V.rows() / 4), late)) {
    late.clear();
    separate.resize(V.rows(), 3);
    means = columns_of(separate);
  }
  std::fill_n(means.x, V.rows(), 0.0);
  std::fill_n(means.y, V.rows(), 0.0);
  std::fill_n(means.z, V.rows(), 0.0);
  std::vector<unsigned char> count(static_cast<size_t>(V.rows()), 0);
  std::vector<int> flat, suspects;
  add_face_normals_to_vertices(m, means, count.data(), flat);
  normalise_and_check(means, count.data(), V.rows(), max_pair_deficit(min_cosine), suspects);
  write_vertex_means(F, means, late, out);
  for (const int i : flat)
    for (Eigen::Index j = 0; j < 3; ++j)
      set_row(out, 3 * i + j, Eigen::Vector3d::Zero());
  if (!suspects.empty())
    redo_vertices(V, F, suspects, min_cosine, out);
}

} // namespace meshview
