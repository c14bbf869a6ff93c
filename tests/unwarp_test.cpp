// Laying the strip flat.
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Pelvanor.h"
#include "Pi.h"
#include "ProblemWords.h"
#include "strip_checks.h"

namespace {

struct Strip {
  Eigen::MatrixXd V, P, Vuv;
  Eigen::MatrixXi F;
  std::vector<int> outline;
  std::string problem;
};

Strip BuildAndUnroll(double r1, double r2, double h, int cir_res, double cut_angle, bool equidistant)
{
  Strip s;
  s.problem = ProblemWords(
      CreateCylinderWithCut(r1, r2, h, s.V, s.F, s.P, cir_res, cut_angle, equidistant, s.outline));
  UnwarpCylinder(s.V, s.F, s.Vuv);
  return s;
}

TEST(Cross, IsTheLayoutsOwnProduct)
{
  const struct {
    Eigen::Vector3d a, b, expected;
  } cases[] = {
      {{1, 2, 3}, {4, 5, 6}, {-9, -6, -3}},
      {{0, 1, 0}, {0, 0, 1}, {0, 0, 0}},
      {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}},
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Cross(c.a, c.b), c.expected) << c.a.transpose() << " x " << c.b.transpose();
}

TEST(UnwarpCylinder, DefaultStripFigures)
{
  const Strip s = BuildAndUnroll(3, 1.5, 5, 100, kPi / 4, false);
  ASSERT_EQ(s.Vuv.rows(), 474);
  ASSERT_EQ(s.Vuv.cols(), 3);
  EXPECT_TRUE(s.Vuv.col(2).isZero(0));
  const double expected[][3] = {
      {0, 0, 0},
      {1, 0, 0.05},
      {2, 0.188465, 0},
      {3, 0.257622, 0.130578},
      {4, 0.356051, -0.086219},
      {5, 0.508245, 0.216336},
      {6, 0.525277, -0.169173},
      {7, 0.752374, 0.305618},
      {272, 9.669899, 11.272843},
      {273, 9.641337, 11.258231},
      {274, 9.561810, 11.329331},
  };
  for (const auto& row : expected) {
    const int r = static_cast<int>(row[0]);
    EXPECT_NEAR(s.Vuv(r, 0), row[1], 5e-7) << "row " << r;
    EXPECT_NEAR(s.Vuv(r, 1), row[2], 5e-7) << "row " << r;
  }
  EXPECT_TRUE(s.Vuv.bottomRows(474 - 275).isZero(0));
  EXPECT_NEAR(s.Vuv.col(0).minCoeff(), 0, 1e-12);
  EXPECT_NEAR(s.Vuv.col(0).maxCoeff(), 14.961250, 5e-7);
  EXPECT_NEAR(s.Vuv.col(1).minCoeff(), -1.158476, 5e-7);
  EXPECT_NEAR(s.Vuv.col(1).maxCoeff(), 11.329331, 5e-7);
  EXPECT_LT(WorstSideError(s.V, s.F, s.Vuv), 1e-13);
}

struct LayoutCase {
  const char* name;
  double r1, r2, h;
  int cir_res;
  double cut_angle;
  bool equidistant;
};

TEST(UnwarpCylinder, EveryFaceKeepsItsSides)
{
  const LayoutCase cases[] = {
      {"default", 3, 1.5, 5, 100, kPi / 4, false},
      {"equidistant", 3, 1.5, 5, 100, kPi / 4, true},
      {"coarsest", 3, 1.5, 5, 10, kPi / 4, false},
      {"swapped radii", 1.5, 3, 5, 100, kPi / 4, false},
      {"steepest key angle", 3, 1.5, 5, 100, kPi / 2 - kPi / 256, false},
      {"flattest key angle", 3, 1.5, 5, 100, kPi / 256, false},
      {"true cylinder", 2, 2, 5, 100, kPi / 4, false},
      {"nearly a cylinder", 2, 2 * (1 + 1e-12), 5, 100, kPi / 4, false},
      {"pointed bottom", 0, 1.5, 5, 100, kPi / 4, true},
      {"pointed top", 3, 0, 5, 100, kPi / 4, true},
      {"tall and fine", 1, 4, 40, 400, 0.3, false},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Strip s = BuildAndUnroll(c.r1, c.r2, c.h, c.cir_res, c.cut_angle, c.equidistant);
    ASSERT_EQ(s.problem, "");
    ASSERT_EQ(s.Vuv.rows(), s.V.rows());
    EXPECT_TRUE(s.Vuv.allFinite());
    EXPECT_TRUE(s.Vuv.col(2).isZero(0));
    EXPECT_LT(WorstSideError(s.V, s.F, s.Vuv), 1e-9);
    // Rows that no face uses stay at the origin.
    EXPECT_TRUE(s.Vuv.bottomRows(2 * c.cir_res - 1).isZero(0));
  }
}

TEST(UnwarpCylinder, FacesFoldOutAwayFromTheirNeighbour)
{
  // A face and the one it joins lie on opposite sides of their shared edge,
  // so the layout never folds back over itself.
  const Strip s = BuildAndUnroll(3, 1.5, 5, 100, kPi / 4, false);
  const auto side = [&](int a, int b, int p) {
    const Eigen::Vector2d e = s.Vuv.row(b).head<2>() - s.Vuv.row(a).head<2>();
    const Eigen::Vector2d d = s.Vuv.row(p).head<2>() - s.Vuv.row(a).head<2>();
    return e.x() * d.y() - e.y() * d.x();
  };
  for (Eigen::Index i = 1; i < s.F.rows(); ++i) {
    // Face i brings vertex 2i + 2 or 2i + 3 and joins face i - 1 along the
    // two vertices they share.
    std::vector<int> shared, only_new, only_old;
    for (int c = 0; c < 3; ++c) {
      const int v = s.F(i, c);
      const bool in_previous = (s.F.row(i - 1).array() == v).any();
      (in_previous ? shared : only_new).push_back(v);
    }
    for (int c = 0; c < 3; ++c) {
      const int v = s.F(i - 1, c);
      if (!(s.F.row(i).array() == v).any())
        only_old.push_back(v);
    }
    ASSERT_EQ(shared.size(), 2u);
    EXPECT_LT(side(shared[0], shared[1], only_new[0]) * side(shared[0], shared[1], only_old[0]), 0)
        << "face " << i;
  }
}

TEST(UnwarpCylinder, CoarsestStripPlacesOnlyUsedRows)
{
  const Strip s = BuildAndUnroll(3, 1.5, 5, 10, kPi / 4, false);
  ASSERT_EQ(s.Vuv.rows(), 48);
  EXPECT_EQ(s.F.rows(), 27);
  EXPECT_TRUE(s.Vuv.bottomRows(19).isZero(0));
  for (int r = 1; r <= 28; ++r)
    EXPECT_GT(s.Vuv.row(r).norm(), 0) << "row " << r;
}

TEST(UnwarpCylinder, SingleFaceAndEmptyFaces)
{
  const Eigen::MatrixXd V =
      (Eigen::MatrixXd(5, 3) << 0, 0, 3, 0, -0.05, 3, 0.3, 0, 2.9, 7, 7, 7, 8, 8, 8).finished();
  Eigen::MatrixXd Vuv = Eigen::MatrixXd::Constant(9, 4, 5.0);
  UnwarpCylinder(V, (Eigen::MatrixXi(1, 3) << 0, 2, 1).finished(), Vuv);
  ASSERT_EQ(Vuv.rows(), 5);
  ASSERT_EQ(Vuv.cols(), 3);
  EXPECT_EQ(Vuv.row(0), Eigen::RowVector3d(0, 0, 0));
  EXPECT_NEAR(Vuv(2, 0), (V.row(2) - V.row(0)).norm(), 1e-15);
  EXPECT_EQ(Vuv(2, 1), 0);
  EXPECT_NEAR((Vuv.row(1) - Eigen::RowVector3d(0, 0.05, 0)).norm(), 0, 1e-6);
  EXPECT_TRUE(Vuv.bottomRows(2).isZero(0));

  // A refused strip has no faces: the layout is all zeros, one row per vertex.
  UnwarpCylinder(V, Eigen::MatrixXi(0, 3), Vuv);
  EXPECT_EQ(Vuv, Eigen::MatrixXd::Zero(5, 3));
  UnwarpCylinder(Eigen::MatrixXd(0, 3), Eigen::MatrixXi(0, 3), Vuv);
  EXPECT_EQ(Vuv.rows(), 0);
}

TEST(UnwarpCylinder, SmallerStripReplacesALargerOne)
{
  Strip large = BuildAndUnroll(3, 1.5, 5, 100, kPi / 4, false);
  const Strip small = BuildAndUnroll(3, 1.5, 5, 10, kPi / 4, false);
  UnwarpCylinder(small.V, small.F, large.Vuv);
  EXPECT_EQ(large.Vuv, small.Vuv);
}

TEST(UnwarpCylinder, PlainCylinderOpensAtItsSeam)
{
  // The closed ring breaks strip order at its last two faces, which bring no
  // new vertex; the rest is laid out like any strip.
  const Strip s = BuildAndUnroll(2, 1, 5, 24, -1, false);
  ASSERT_EQ(s.problem, "");
  ASSERT_EQ(s.Vuv.rows(), s.V.rows());
  EXPECT_TRUE(s.Vuv.allFinite());
  EXPECT_LT(WorstSideError(s.V, s.F.topRows(s.F.rows() - 2), s.Vuv), 1e-9);
  for (Eigen::Index r = 1; r < s.Vuv.rows(); ++r)
    EXPECT_GT(s.Vuv.row(r).norm(), 0) << "row " << r;
}

TEST(UnwarpCylinder, LowestFaceHoldingTheEdgeDecidesTheSide)
{
  // Faces 0, 1 and 2 all hold the edge 1-2 that face 3 joins. The lowest,
  // face 0, is the reference for faces 1, 2 and 3 alike, so each folds away
  // from vertex 0; taking the face just before (face 2 for face 3) would fold
  // face 3 back over face 0.
  const Eigen::MatrixXd V =
      (Eigen::MatrixXd(6, 3) << 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, -1, 0.5, 0, 0.2, 0.2, 1).finished();
  const Eigen::MatrixXi F = (Eigen::MatrixXi(4, 3) << 0, 1, 2, 1, 3, 2, 1, 2, 4, 1, 5, 2).finished();
  Eigen::MatrixXd Vuv;
  UnwarpCylinder(V, F, Vuv);
  const auto side = [&](int p) {
    const Eigen::Vector2d e = Vuv.row(2).head<2>() - Vuv.row(1).head<2>();
    const Eigen::Vector2d d = Vuv.row(p).head<2>() - Vuv.row(1).head<2>();
    return e.x() * d.y() - e.y() * d.x();
  };
  EXPECT_LT(side(3) * side(0), 0); // face 1 against face 0
  EXPECT_LT(side(4) * side(0), 0); // face 2 against face 0, its lowest neighbour
  EXPECT_LT(side(5) * side(0), 0); // face 3 too, not against face 2
  EXPECT_NEAR((Vuv.row(5) - Vuv.row(1)).norm(), (V.row(5) - V.row(1)).norm(), 1e-12);
}

} // namespace
