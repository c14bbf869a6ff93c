#include <cmath>

#include <gtest/gtest.h>

#include "per_corner_normals.h"
#include "per_face_normals.h"
#include "per_vertex_normals.h"
#include "vertex_face_adjacency.h"

namespace {

const double pi = 3.14159265358979323846;

void expect_row_near(const Eigen::RowVector3d& expected, const Eigen::RowVector3d& actual, const char* what)
{
  EXPECT_LT((expected - actual).norm(), 1e-12) << what << ": expected " << expected << ", got " << actual;
}

// A square on the plane z = 0.3x + 0.2y cut into four triangles around its
// centre, all counter-clockwise seen from +z.
void tilted_fan(Eigen::MatrixXd& V, Eigen::MatrixXi& F)
{
  V.resize(5, 3);
  const double xy[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.5}};
  for (int i = 0; i < 5; ++i)
    V.row(i) << xy[i][0], xy[i][1], 0.3 * xy[i][0] + 0.2 * xy[i][1];
  F.resize(4, 3);
  F << 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4;
}

// Two triangles on the shared edge (0,0,0)-(1,0,0); the second is turned
// about that edge so that the face normals are fold_degrees apart:
// n0 = (0,0,1), n1 = (0, sin a, cos a).
void folded_pair(double fold_degrees, Eigen::MatrixXd& V, Eigen::MatrixXi& F)
{
  const double a = fold_degrees * pi / 180.0;
  V.resize(4, 3);
  V << 0, 0, 0, 1, 0, 0, 0.5, 1, 0, 0.5, -std::cos(a), std::sin(a);
  F.resize(2, 3);
  F << 0, 1, 2, 1, 0, 3;
}

TEST(PerFaceNormals, RightHandRuleAndZeroForDegenerateFaces)
{
  Eigen::MatrixXd V(5, 3);
  V << 0, 0, 0, 2, 0, 0, 0, 3, 0, 4, 0, 0, 1e200, 1e200, 0;
  Eigen::MatrixXi F(4, 3);
  F << 0, 1, 2, // counter-clockwise from +z
      0, 2, 1,  // clockwise
      0, 1, 3,  // collinear: no area
      0, 1, 4;  // the cross product's length overflows
  Eigen::MatrixXd N;
  meshview::per_face_normals(V, F, N);
  ASSERT_EQ(N.rows(), 4);
  expect_row_near({0, 0, 1}, N.row(0), "ccw face");
  expect_row_near({0, 0, -1}, N.row(1), "cw face");
  expect_row_near({0, 0, 0}, N.row(2), "degenerate face");
  EXPECT_EQ(N.row(3), Eigen::RowVector3d::Zero()) << "overflowing face";
}

TEST(PerVertexNormals, FlatSheetGivesSheetNormalAndIsolatedVertexZero)
{
  Eigen::MatrixXd V;
  Eigen::MatrixXi F;
  tilted_fan(V, F);
  V.conservativeResize(6, 3);
  V.row(5) << 7, 7, 7; // used by no face
  Eigen::MatrixXd N;
  meshview::per_vertex_normals(V, F, N);
  ASSERT_EQ(N.rows(), 6);
  const Eigen::RowVector3d sheet = Eigen::RowVector3d(-0.3, -0.2, 1).normalized();
  for (int v = 0; v < 5; ++v)
    expect_row_near(sheet, N.row(v), "sheet vertex");
  expect_row_near({0, 0, 0}, N.row(5), "isolated vertex");
}

TEST(VertexFaceAdjacency, ListsEachFaceUnderEachOfItsVertices)
{
  Eigen::MatrixXi F(3, 3);
  F << 0, 1, 2, 2, 1, 3, 3, 3, 0; // the last face names vertex 3 twice
  Eigen::VectorXi offsets, faces;
  meshview::vertex_face_adjacency(F, 5, offsets, faces);
  ASSERT_EQ(offsets.size(), 6);
  ASSERT_EQ(faces.size(), 9);
  const std::vector<std::vector<int>> expected = {{0, 2}, {0, 1}, {0, 1}, {1, 2, 2}, {}};
  for (int v = 0; v < 5; ++v) {
    std::vector<int> got(faces.data() + offsets(v), faces.data() + offsets(v + 1));
    EXPECT_EQ(expected[v], got) << "vertex " << v;
  }

  // The same runs by corner 3i+j.
  Eigen::VectorXi corners;
  meshview::vertex_corner_adjacency(F, 5, offsets, corners);
  ASSERT_EQ(offsets.size(), 6);
  ASSERT_EQ(corners.size(), 9);
  const std::vector<std::vector<int>> expected_corners = {{0, 8}, {1, 4}, {2, 3}, {5, 6, 7}, {}};
  for (int v = 0; v < 5; ++v) {
    std::vector<int> got(corners.data() + offsets(v), corners.data() + offsets(v + 1));
    EXPECT_EQ(expected_corners[v], got) << "vertex " << v;
  }
}

TEST(PerCornerNormals, FlatSheetsGiveTheSheetNormalAtEveryCorner)
{
  Eigen::MatrixXd V;
  Eigen::MatrixXi F;
  tilted_fan(V, F);
  const Eigen::RowVector3d sheet = Eigen::RowVector3d(-0.3, -0.2, 1).normalized();
  for (double crease : {1.0, 30.0, 179.0}) {
    Eigen::MatrixXd N;
    meshview::per_corner_normals(V, F, crease, N);
    ASSERT_EQ(N.rows(), 12);
    ASSERT_EQ(N.cols(), 3);
    for (int c = 0; c < 12; ++c)
      expect_row_near(sheet, N.row(c), "corner");
  }
}

struct FoldCase {
  double fold_degrees;
  double crease_degrees;
  bool smooth; // whether the corners on the shared edge are averaged
};

void PrintTo(const FoldCase& c, std::ostream* os)
{
  *os << "fold " << c.fold_degrees << " crease " << c.crease_degrees;
}

class PerCornerNormalsFold : public testing::TestWithParam<FoldCase> {};

TEST_P(PerCornerNormalsFold, SharedCornersAverageOnlyBelowTheCrease)
{
  const FoldCase c = GetParam();
  Eigen::MatrixXd V;
  Eigen::MatrixXi F;
  folded_pair(c.fold_degrees, V, F);
  Eigen::MatrixXd N;
  meshview::per_corner_normals(V, F, c.crease_degrees, N);
  ASSERT_EQ(N.rows(), 6);

  const double a = c.fold_degrees * pi / 180.0;
  const Eigen::RowVector3d n0(0, 0, 1), n1(0, std::sin(a), std::cos(a));
  const Eigen::RowVector3d mean = (n0 + n1).normalized();
  // Corners 0,1 of face 0 and 0,1 of face 1 sit on the shared edge.
  expect_row_near(c.smooth ? mean : n0, N.row(0), "face 0 corner 0");
  expect_row_near(c.smooth ? mean : n0, N.row(1), "face 0 corner 1");
  expect_row_near(n0, N.row(2), "face 0 apex");
  expect_row_near(c.smooth ? mean : n1, N.row(3), "face 1 corner 0");
  expect_row_near(c.smooth ? mean : n1, N.row(4), "face 1 corner 1");
  expect_row_near(n1, N.row(5), "face 1 apex");
}

INSTANTIATE_TEST_SUITE_P(Folds, PerCornerNormalsFold,
                         testing::Values(FoldCase{30, 20, false}, FoldCase{30, 45, true},
                                         FoldCase{90, 60, false}, FoldCase{90, 100, true},
                                         FoldCase{10, 11, true}, FoldCase{10, 9, false},
                                         FoldCase{40, 0, false}));

TEST(PerCornerNormals, DegenerateFaceGivesZeroNotNaN)
{
  Eigen::MatrixXd V;
  Eigen::MatrixXi F;
  folded_pair(20, V, F);
  V.conservativeResize(5, 3);
  V.row(4) << 2, 0, 0; // on the line through vertices 0 and 1
  F.conservativeResize(3, 3);
  F.row(2) << 0, 1, 4;
  Eigen::MatrixXd N;
  meshview::per_corner_normals(V, F, 45, N);
  ASSERT_EQ(N.rows(), 9);
  EXPECT_TRUE(N.allFinite());
  for (int c = 6; c < 9; ++c)
    expect_row_near({0, 0, 0}, N.row(c), "degenerate corner");
  // The zero-area face must not disturb its neighbours.
  const double a = 20 * pi / 180.0;
  const Eigen::RowVector3d mean =
      (Eigen::RowVector3d(0, 0, 1) + Eigen::RowVector3d(0, std::sin(a), std::cos(a))).normalized();
  expect_row_near(mean, N.row(0), "neighbour corner");
}

TEST(PerCornerNormals, EmptyMeshGivesEmptyOutput)
{
  Eigen::MatrixXd N(2, 3);
  meshview::per_corner_normals(Eigen::MatrixXd(0, 3), Eigen::MatrixXi(0, 3), 30, N);
  EXPECT_EQ(N.rows(), 0);
}

} // namespace
