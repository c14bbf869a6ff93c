#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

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

// The crease rule written out plainly, corner by corner, over a list of the
// faces at each vertex: O(#F * valence), with nothing shared between corners.
Eigen::MatrixXd reference_corner_normals(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F, double crease)
{
  Eigen::MatrixXd FN;
  meshview::per_face_normals(V, F, FN);
  std::vector<std::vector<int>> faces_at(V.rows());
  for (int i = 0; i < F.rows(); ++i)
    for (int j = 0; j < 3; ++j)
      if (faces_at[F(i, j)].empty() || faces_at[F(i, j)].back() != i)
        faces_at[F(i, j)].push_back(i);
  const double min_cosine = std::cos(crease * pi / 180.0);
  Eigen::MatrixXd N = Eigen::MatrixXd::Zero(3 * F.rows(), 3);
  for (int i = 0; i < F.rows(); ++i) {
    const Eigen::RowVector3d own = FN.row(i);
    if (own.isZero(0.0))
      continue;
    for (int j = 0; j < 3; ++j) {
      Eigen::RowVector3d sum = own;
      for (int f : faces_at[F(i, j)])
        if (f != i && FN.row(f).dot(own) > min_cosine)
          sum += FN.row(f);
      if (sum.norm() > 1e-12)
        N.row(3 * i + j) = sum.normalized();
    }
  }
  return N;
}

// A band of triangles wound as a helix, the shape of the program's strip:
// two vertices per step, one on each edge of the band, and two faces per
// step. Faces are listed as the strip lists them, the first one (0, 2, 1).
// turns_per_step sets how sharply neighbouring faces fold.
void helix_band(int steps, double turns_per_step, Eigen::MatrixXd& V, Eigen::MatrixXi& F)
{
  V.resize(2 * steps, 3);
  for (int s = 0; s < steps; ++s) {
    const double t = 2 * pi * turns_per_step * s;
    const double r = 3.0 - 1.5 * s / steps;
    V.row(2 * s) << r * std::cos(t), r * std::sin(t), 0.01 * s;
    V.row(2 * s + 1) << r * std::cos(t), r * std::sin(t), 0.01 * s + 1.0;
  }
  F.resize(2 * (steps - 1), 3);
  for (int s = 0; s + 1 < steps; ++s) {
    F.row(2 * s) << 2 * s, 2 * s + 2, 2 * s + 1;
    F.row(2 * s + 1) << 2 * s + 1, 2 * s + 2, 2 * s + 3;
  }
}

// The six faces of a unit cube as twelve triangles, outward normals.
void cube(Eigen::MatrixXd& V, Eigen::MatrixXi& F)
{
  V.resize(8, 3);
  for (int v = 0; v < 8; ++v)
    V.row(v) << (v & 1), (v >> 1) & 1, (v >> 2) & 1;
  F.resize(12, 3);
  F << 0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3,
      7, 5;
}

// A bumpy height field on a grid, with the faces shuffled and the vertices
// renumbered at random, a few zero-area faces, a face naming a vertex twice
// and vertices no face uses.
void shuffled_bumps(unsigned seed, Eigen::MatrixXd& V, Eigen::MatrixXi& F)
{
  const int n = 12;
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> jitter(-0.3, 0.3);
  V.resize(n * n + 5, 3);
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b)
      V.row(a * n + b) << a + jitter(random), b + jitter(random), std::sin(a) * std::cos(0.7 * b);
  V.bottomRows(5).setRandom();
  std::vector<Eigen::RowVector3i> faces;
  for (int a = 0; a + 1 < n; ++a)
    for (int b = 0; b + 1 < n; ++b) {
      const int v = a * n + b;
      faces.push_back({v, v + n, v + 1});
      faces.push_back({v + 1, v + n, v + n + 1});
    }
  faces.push_back({0, 1, 1});                 // names vertex 1 twice
  faces.push_back({n, n, n});                 // a point
  V.row(n * n) = 0.5 * (V.row(2) + V.row(3)); // on the segment 2-3: no area
  faces.push_back({2, n * n, 3});
  std::shuffle(faces.begin(), faces.end(), random);
  std::vector<int> renumber(V.rows());
  std::iota(renumber.begin(), renumber.end(), 0);
  std::shuffle(renumber.begin(), renumber.end(), random);
  Eigen::MatrixXd shuffled(V.rows(), 3);
  for (int v = 0; v < V.rows(); ++v)
    shuffled.row(renumber[v]) = V.row(v);
  V = shuffled;
  F.resize(static_cast<Eigen::Index>(faces.size()), 3);
  for (size_t i = 0; i < faces.size(); ++i)
    for (int j = 0; j < 3; ++j)
      F(static_cast<Eigen::Index>(i), j) = renumber[faces[i](j)];
}

// A fan of `count` thin triangles around vertex 0 on a gently curved cap,
// more faces at one vertex than a byte counts.
void wide_fan(int count, Eigen::MatrixXd& V, Eigen::MatrixXi& F)
{
  V.resize(count + 1, 3);
  V.row(0) << 0, 0, 0;
  for (int k = 0; k < count; ++k) {
    const double t = 2 * pi * k / count;
    V.row(k + 1) << std::cos(t), std::sin(t), -0.1 - 0.05 * std::cos(3 * t);
  }
  F.resize(count, 3);
  for (int k = 0; k < count; ++k)
    F.row(k) << 0, k + 1, (k + 1) % count + 1;
}

struct ReferenceCase {
  std::string name;
  Eigen::MatrixXd V;
  Eigen::MatrixXi F;
};

std::vector<ReferenceCase> reference_cases()
{
  std::vector<ReferenceCase> cases;
  ReferenceCase c;
  for (double turns : {0.01, 0.05, 0.2}) {
    c.name = "helix band, " + std::to_string(turns) + " turns per step";
    helix_band(300, turns, c.V, c.F);
    cases.push_back(c);
  }
  c.name = "cube";
  cube(c.V, c.F);
  cases.push_back(c);
  for (unsigned seed : {1u, 2u, 3u}) {
    c.name = "shuffled bumps " + std::to_string(seed);
    shuffled_bumps(seed, c.V, c.F);
    cases.push_back(c);
  }
  // Three faces around the z axis with normals 120 degrees apart: wherever
  // all three count, their sum cancels.
  c.name = "cancelling normals";
  c.V.resize(5, 3);
  c.V.topRows(2) << 0, 0, 0, 0, 0, 1;
  c.F.resize(3, 3);
  for (int k = 0; k < 3; ++k) {
    const Eigen::Vector3d n(std::cos(2 * pi * k / 3), std::sin(2 * pi * k / 3), 0);
    c.V.row(2 + k) = Eigen::Vector3d::UnitZ().cross(n).transpose();
    c.F.row(k) << 0, 2 + k, 1;
  }
  cases.push_back(c);
  // A face so large that its cross product overflows has no direction
  // either, and must not spread NaN to the faces it shares vertices with.
  c.name = "overflowing face";
  tilted_fan(c.V, c.F);
  c.V.conservativeResize(6, 3);
  c.V.row(5) << 1e200, -1e200, 1e200;
  c.F.conservativeResize(5, 3);
  c.F.row(4) << 1, 5, 2;
  cases.push_back(c);
  c.name = "wide fan";
  wide_fan(300, c.V, c.F);
  cases.push_back(c);
  // More vertices than corners, the extra ones used by no face: after the
  // face's own and among them.
  c.V = Eigen::MatrixXd::Random(9, 3);
  for (const Eigen::RowVector3i& face : {Eigen::RowVector3i(0, 2, 1), Eigen::RowVector3i(7, 2, 5)}) {
    c.name = "one face among many vertices";
    c.F = face;
    cases.push_back(c);
  }
  return cases;
}

TEST(PerCornerNormals, AgreesWithTheCornerByCornerRule)
{
  for (const ReferenceCase& c : reference_cases())
    for (double crease : {0.0, 1.0, 5.0, 20.0, 45.0, 89.0, 135.0, 180.0}) {
      SCOPED_TRACE(c.name + ", crease " + std::to_string(crease));
      const Eigen::MatrixXd expected = reference_corner_normals(c.V, c.F, crease);
      // Garbage of the right size: every row must be written.
      Eigen::MatrixXd N =
          Eigen::MatrixXd::Constant(3 * c.F.rows(), 3, std::numeric_limits<double>::quiet_NaN());
      meshview::per_corner_normals(c.V, c.F, crease, N);
      ASSERT_EQ(N.rows(), expected.rows());
      ASSERT_EQ(N.cols(), 3);
      ASSERT_TRUE(N.allFinite());
      EXPECT_LT((N - expected).cwiseAbs().maxCoeff(), 1e-12);
    }
}

TEST(PerCornerNormals, VertexNumberingDoesNotChangeTheNormals)
{
  Eigen::MatrixXd V;
  Eigen::MatrixXi F;
  helix_band(200, 0.05, V, F);
  // Reversed numbering puts every mean where the in-place layout cannot
  // hold it.
  const Eigen::Index nv = V.rows();
  const Eigen::MatrixXd reversed = V.colwise().reverse();
  const Eigen::MatrixXi renumbered = (nv - 1) - F.array();
  Eigen::MatrixXd N, N_renumbered;
  meshview::per_corner_normals(V, F, 20, N);
  meshview::per_corner_normals(reversed, renumbered, 20, N_renumbered);
  EXPECT_LT((N - N_renumbered).cwiseAbs().maxCoeff(), 1e-12);
}

TEST(PerCornerNormals, EmptyMeshGivesEmptyOutput)
{
  Eigen::MatrixXd N(2, 3);
  meshview::per_corner_normals(Eigen::MatrixXd(0, 3), Eigen::MatrixXi(0, 3), 30, N);
  EXPECT_EQ(N.rows(), 0);
}

} // namespace
