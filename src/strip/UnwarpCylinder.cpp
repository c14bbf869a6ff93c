#include <Eigen/Geometry>
#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "Pelvanor.h"

namespace {

// For every vertex the rows of F that use it, ascending. A row that passes a
// reference test holds both vertices of the edge, so scanning the shorter of
// the two lists finds the same lowest row as scanning all of F, in time
// linear in the faces for meshes of bounded valence.
struct VertexFaces {
  std::vector<int> start; // rows of vertex v: faces[start[v]] .. faces[start[v+1]-1]
  std::vector<int> faces;
};

void BuildVertexFaces(const Eigen::MatrixXi& F, Eigen::Index n, VertexFaces& index)
{
  index.start.assign(static_cast<size_t>(n) + 1, 0);
  for (Eigen::Index j = 0; j < F.rows(); ++j)
    for (int c = 0; c < 3; ++c)
      ++index.start[static_cast<size_t>(F(j, c)) + 1];
  for (size_t v = 0; v < static_cast<size_t>(n); ++v)
    index.start[v + 1] += index.start[v];
  std::vector<int> next(index.start.begin(), index.start.end() - 1);
  index.faces.resize(static_cast<size_t>(F.rows()) * 3);
  for (Eigen::Index j = 0; j < F.rows(); ++j)
    for (int c = 0; c < 3; ++c)
      index.faces[static_cast<size_t>(next[static_cast<size_t>(F(j, c))]++)] = static_cast<int>(j);
}

// Which corner of row j is the reference corner for the edge A-B: the tests
// of the straightforward scan, in its order. -1 when row j fails all three.
inline int ReferenceCorner(const Eigen::MatrixXi& F, Eigen::Index j, int A, int B)
{
  const int f0 = F(j, 0), f1 = F(j, 1), f2 = F(j, 2);
  if ((A == f0 || A == f1) && (B == f0 || B == f1))
    return 2;
  if ((A == f0 || A == f2) && (B == f0 || B == f2))
    return 1;
  if ((A == f2 || A == f1) && (B == f2 || B == f1))
    return 0;
  return -1;
}

// The lowest row of F that passes a reference test for the edge A-B, and
// its reference corner, by scanning the shorter vertex list of `index`.
void ScanReference(const Eigen::MatrixXi& F, const VertexFaces& index, int A, int B, Eigen::Index& row,
                   int& corner)
{
  const size_t a0 = static_cast<size_t>(index.start[static_cast<size_t>(A)]);
  const size_t a1 = static_cast<size_t>(index.start[static_cast<size_t>(A) + 1]);
  const size_t b0 = static_cast<size_t>(index.start[static_cast<size_t>(B)]);
  const size_t b1 = static_cast<size_t>(index.start[static_cast<size_t>(B) + 1]);
  row = -1;
  corner = -1;
  const bool use_a = a1 - a0 <= b1 - b0;
  const size_t first = use_a ? a0 : b0, last = use_a ? a1 : b1;
  for (size_t e = first; e < last; ++e) {
    const Eigen::Index j = index.faces[e];
    corner = ReferenceCorner(F, j, A, B);
    if (corner >= 0) {
      row = j;
      return;
    }
  }
  assert(!"the face being placed holds its own edge");
}

// The lowest row of F that passes a reference test for the edge A-B, and its
// reference corner. No row before the first rows of A and B can hold both,
// so when the later of those two rows holds them, it is the one; in a strip
// it always does. Other face lists fall back to the vertex lists, built on
// the first such edge.
template <typename Column>
void FindReference(const Eigen::MatrixXi& F, const Column& first_row, int A, int B, VertexFaces& index,
                   Eigen::Index& row, int& corner)
{
  row = static_cast<Eigen::Index>(std::max(first_row(A), first_row(B)));
  corner = ReferenceCorner(F, row, A, B);
  if (corner >= 0)
    return;
  if (index.start.empty())
    BuildVertexFaces(F, first_row.size(), index);
  ScanReference(F, index, A, B, row, corner);
}

void LayFirstFace(const Eigen::MatrixXd& V, int c0, int c1, int c2, Eigen::MatrixXd& Vuv)
{
  const Eigen::Vector3d d1 = V.row(c1) - V.row(c0);
  const Eigen::Vector3d d2 = V.row(c2) - V.row(c0);
  const double L1 = d1.norm(), L2 = d2.norm();
  Vuv.row(c0).setZero();
  Vuv.row(c1) << L1, 0, 0;
  if (L1 > 0 && L2 > 0) {
    const Eigen::Vector3d e1 = d1 / L1, e2 = d2 / L2;
    const Eigen::Vector3d w1 = Cross(e1, e2);
    const Eigen::Vector3d w2 = Cross(e1, w1);
    const double along = e2.dot(e1), across = e2.dot(w2);
    if (std::abs(along * along + across * across - 1) <= 1e-9) {
      Vuv.row(c2) << L2 * along, L2 * across, 0;
    } else {
      // Cross keeps the true shape only of a first face with a side along
      // the axis, as every strip starts; any other face keeps its angle at
      // c0 here, on the side that Cross chooses.
      const double phi = std::acos(std::clamp(along, -1.0, 1.0));
      Vuv.row(c2) << L2 * std::cos(phi), (across < 0 ? -L2 : L2) * std::sin(phi), 0;
    }
  } else {
    // A corner on top of c0 (a pointed end): any direction keeps the sides,
    // and up the v axis is where the strip's tip goes otherwise.
    Vuv.row(c2) << 0, L1 > 0 ? 0 : L2, 0;
  }
}

} // namespace

Eigen::Vector3d Cross(const Eigen::Vector3d& a, const Eigen::Vector3d& b)
{
  return Eigen::Vector3d(a.x() * b.z() - a.z() * b.y(), a.x() * b.z() - a.z() * b.x(),
                         a.x() * b.y() - a.y() * b.x());
}

void UnwarpCylinder(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F, Eigen::MatrixXd& Vuv)
{
  const Eigen::Index n = V.rows();
  Vuv = Eigen::MatrixXd::Zero(n, 3);
  if (F.rows() == 0)
    return; // a refused strip: nothing to lay down
  // The row in which each vertex was laid down, which in strip order is the
  // first row that uses it; -1 while it is not flat yet. It lives in the
  // column of Vuv that ends up 0, since fresh memory for a long strip costs
  // more than the pass that clears the column again.
  auto first_row = Vuv.col(2);
  first_row.setConstant(-1);
  const auto flat = [&](int v) { return first_row(v) >= 0; };

  LayFirstFace(V, F(0, 0), F(0, 1), F(0, 2), Vuv); // also sets their rows to 0

  VertexFaces index; // only for face lists that are not strips
  for (Eigen::Index i = 1; i < F.rows(); ++i) {
    const int nflattened = flat(F(i, 0)) + flat(F(i, 1)) + flat(F(i, 2));
    // The seam of a closed ring brings no new vertex; it stays out of the
    // layout, which opens the ring along that edge.
    if (nflattened == 3)
      continue;
    // clang-format off
    assert(nflattened==2);
    // clang-format on

    int k, a, b;
    if (!flat(F(i, 1))) {
      k = 1, a = 0, b = 2;
    } else if (!flat(F(i, 2))) {
      k = 2, a = 0, b = 1;
    } else {
      k = 0, a = 1, b = 2;
    }
    const int A = F(i, a), B = F(i, b), K = F(i, k);
    first_row(K) = static_cast<double>(i);

    const Eigen::Vector3d KA = V.row(K) - V.row(A);
    const Eigen::Vector3d BA = V.row(B) - V.row(A);
    const double KA2 = KA.squaredNorm(), BA2 = BA.squaredNorm();
    const Eigen::Vector2d uvA = Vuv.row(A).head<2>();
    if (KA2 == 0) {
      Vuv.row(K).head<2>() = uvA.transpose(); // K sits on A in space, as at a pointed end
      continue;
    }
    Eigen::Index ref_row;
    int ref_corner;
    FindReference(F, first_row, A, B, index, ref_row, ref_corner);
    const Eigen::Vector2d R = Vuv.row(F(ref_row, ref_corner)).head<2>();

    // K = A + d (cos(phi) g + sin(phi) g turned left), g = e / |e| the edge
    // from A to B in the plane, phi the face's angle at A. With cos and sin
    // straight from the dot and cross products, that is A + w (along e +
    // across e turned left), where along and across come from the face in
    // space alone and w = |BA| / |e|. An arc cosine of the dot product would
    // lose digits on the slivers of very flat strips.
    Eigen::Vector2d e = Vuv.row(B).head<2>().transpose() - uvA;
    double along, across, w;
    if (BA2 > 0) {
      const double inverse_BA2 = 1 / BA2;
      along = BA.dot(KA) * inverse_BA2;
      across = std::sqrt(BA.cross(KA).squaredNorm()) * inverse_BA2;
      // The edge kept its length, so |e| = |BA| to rounding, and one Newton
      // step gives w to rounding, with no square root waiting on the
      // vertices just placed.
      const double ratio = e.squaredNorm() * inverse_BA2;
      w = std::abs(ratio - 1) < 1e-6 ? 1.5 - 0.5 * ratio : 1 / std::sqrt(ratio);
      if (!(ratio > 0)) {
        e << std::sqrt(BA2), 0; // A and B met in the plane: any direction keeps the sides
        w = 1;
      }
    } else {
      // A on B in space: any direction keeps the sides.
      along = std::sqrt(KA2);
      across = 0;
      w = 1;
      e << 1, 0;
    }
    const Eigen::Vector2d left(-e.y(), e.x());
    // Fold the face out on the other side of the shared edge from the face it
    // joins: turned left (counter-clockwise) when the reference point lies
    // right of the edge or on it. A face without area lies on the edge
    // either way.
    const bool reference_left = (R - uvA).dot(left) > 0;
    const double side = across > 0 && reference_left ? -across : across;
    Vuv.row(K).head<2>() = (uvA + w * (along * e + side * left)).transpose();
  }
  first_row.setZero();
}
