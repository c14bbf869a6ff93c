/*
 * Lays a triangle mesh flat in the plane z = 0, taking the faces in row order. The first face
 * fixes the origin and the x axis; each later face places one more vertex by its distance and
 * angle from an edge whose two ends are already flat. The new vertex goes on the side of that edge
 * away from the face found there first, so the order of the rows decides the layout. Finding that
 * face means a scan from row 0, so the time can grow with the square of the number of faces.
 */
#include "straightforward_unwarp.h"

#include <Eigen/Geometry>
#include <algorithm>
#include <cmath>
#include <vector>

#include "Pelvanor.h"

void StraightforwardUnwarp(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F, Eigen::MatrixXd& Vuv)
{
  const Eigen::Index n = V.rows();
  Vuv = Eigen::MatrixXd::Zero(n, 3);
  if (F.rows() == 0)
    return;
  std::vector<bool> flattened(static_cast<size_t>(n), false);
  const auto row = [](const Eigen::MatrixXd& M, int r) { return Eigen::Vector3d(M.row(r).transpose()); };

  const int c0 = F(0, 0), c1 = F(0, 1), c2 = F(0, 2);
  const Eigen::Vector3d e1 = (row(V, c1) - row(V, c0)).normalized();
  const Eigen::Vector3d e2 = (row(V, c2) - row(V, c0)).normalized();
  const Eigen::Vector3d w1 = Cross(e1, e2);
  const Eigen::Vector3d w2 = Cross(e1, w1);
  const double L1 = (row(V, c1) - row(V, c0)).norm();
  const double L2 = (row(V, c2) - row(V, c0)).norm();
  Vuv.row(c0) << 0, 0, 0;
  Vuv.row(c1) << L1, 0, 0;
  Vuv.row(c2) << L2 * e2.dot(e1), L2 * e2.dot(w2), 0;
  flattened[static_cast<size_t>(c0)] = flattened[static_cast<size_t>(c1)] =
      flattened[static_cast<size_t>(c2)] = true;

  for (Eigen::Index i = 1; i < F.rows(); ++i) {
    int k, a, b;
    if (!flattened[static_cast<size_t>(F(i, 1))]) {
      k = 1, a = 0, b = 2;
    } else if (!flattened[static_cast<size_t>(F(i, 2))]) {
      k = 2, a = 0, b = 1;
    } else {
      k = 0, a = 1, b = 2;
    }
    const int A = F(i, a), B = F(i, b), K = F(i, k);
    Eigen::Vector3d R = Eigen::Vector3d::Zero();
    // The scan includes row i itself, which holds both A and B, so a corner is always found; the
    // lowest matching row wins.
    for (Eigen::Index j = 0; j <= i; ++j) {
      const int f0 = F(j, 0), f1 = F(j, 1), f2 = F(j, 2);
      int corner = -1;
      if ((A == f0 || A == f1) && (B == f0 || B == f1))
        corner = 2;
      else if ((A == f0 || A == f2) && (B == f0 || B == f2))
        corner = 1;
      else if ((A == f2 || A == f1) && (B == f2 || B == f1))
        corner = 0;
      if (corner >= 0) {
        R = row(Vuv, F(j, corner));
        break;
      }
    }
    // Rounding can carry the dot product of two unit vectors just past 1, where acos would return
    // NaN.
    double phi = std::acos(std::clamp(
        (row(V, B) - row(V, A)).normalized().dot((row(V, K) - row(V, A)).normalized()), -1.0, 1.0));
    const double d = (row(V, K) - row(V, A)).norm();
    const Eigen::Vector3d g = (row(Vuv, B) - row(Vuv, A)).normalized();
    // q is g turned a quarter turn clockwise, so the sign of a dot product with it tells the side
    // of the edge. With g = (1, 0), q is (0, -1); if t and R both point to y > 0, s1 and s2 are
    // both false and phi changes sign, folding K to y < 0.
    const Eigen::Vector3d q(g.y(), -g.x(), 0);
    Eigen::Vector3d t(std::cos(phi) * g.x() - std::sin(phi) * g.y(),
                      std::sin(phi) * g.x() + std::cos(phi) * g.y(), 0);
    const bool s1 = t.dot(q) >= 0;
    const bool s2 = (R - row(Vuv, A)).dot(q) >= 0;
    if (s1 == s2) {
      phi = -phi;
      t << std::cos(phi) * g.x() - std::sin(phi) * g.y(), std::sin(phi) * g.x() + std::cos(phi) * g.y(), 0;
    }
    flattened[static_cast<size_t>(K)] = true;
    Vuv.row(K) = (row(Vuv, A) + d * t).transpose();
  }
}
