/*
 * Pins down which input ViewerData takes, what a refused call leaves alone and which dirty bits
 * the setters raise. A mesh has to be set first, because its vertex and face counts decide how
 * rows of normals and colours are read. Normals are given by the caller or filled in by
 * compute_missing_normals, and a new mesh of the same size drops them while the colours stay.
 * Another size is taken only after clear(), which keeps storage for a mesh of equal size to reuse.
 */
#include <string>

#include <gtest/gtest.h>

#include "Viewer.h"

namespace {

using meshview::ViewerData;

// This text and the next are compared in full, so they must change together with the setters. For
// malformed meshes, colours and points only the start of the message is checked.
const std::string size_error = "ERROR (set_mesh): The new mesh has a different number of vertices/faces. "
                               "Please clear the mesh before plotting.\n";
const std::string normals_error =
    "ERROR (set_normals): Please provide a normal per face, per corner or per vertex.\n";

// Two triangles of a unit square in z = 0, counter-clockwise from +z.
struct SquareData : testing::Test {
  Eigen::MatrixXd V{(Eigen::MatrixXd(4, 3) << 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0).finished()};
  Eigen::MatrixXi F{(Eigen::MatrixXi(2, 3) << 0, 1, 2, 0, 2, 3).finished()};
  ViewerData data;

  // Some tests call this again inside a loop. The mesh has the same size each time, so set_mesh
  // accepts it and drops the normals of the round before.
  void SetUp() override
  {
    data.set_mesh(V, F);
    data.dirty = ViewerData::DIRTY_NONE;
  }
};

// Runs f and returns what it wrote to std::cerr.
template <class Function> std::string stderr_of(Function f)
{
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

TEST(ViewerDataEmpty, SetMeshTakesAnyMeshWithOneColourEachAndNormalsOnDemand)
{
  ViewerData data;
  Eigen::MatrixXd V2(3, 2); // planar input, padded with z = 0
  V2 << 0, 0, 2, 0, 0, 2;
  Eigen::MatrixXi F(1, 3);
  F << 0, 1, 2;
  // Cleared so that the comparison at the end of the test sees only bits raised from here on.
  data.dirty = ViewerData::DIRTY_NONE;
  const std::string err = stderr_of([&] { data.set_mesh(V2, F); });
  EXPECT_EQ(err, "");
  ASSERT_EQ(data.V.rows(), 3);
  ASSERT_EQ(data.V.cols(), 3);
  EXPECT_EQ(data.V.row(1), Eigen::RowVector3d(2, 0, 0));
  EXPECT_EQ(data.V.col(2), Eigen::Vector3d::Zero());
  EXPECT_EQ(data.F, F);
  // set_mesh computes no normals. Zero rows mean that a kind is absent, and
  // compute_missing_normals fills the face and vertex kinds later.
  EXPECT_EQ(data.F_normals.rows(), 0);
  EXPECT_EQ(data.V_normals.rows(), 0);
  EXPECT_EQ(data.F_normals_corner.rows(), 0);
  data.compute_missing_normals();
  EXPECT_TRUE(data.F_normals.isApprox(Eigen::RowVector3d(0, 0, 1)));
  EXPECT_TRUE(data.V_normals.isApprox(Eigen::RowVector3d(0, 0, 1).replicate(3, 1)));
  // The default colours are a single row per material, so they fit a mesh with any number of
  // vertices.
  for (const Eigen::MatrixXd* c :
       {&data.V_material_ambient, &data.V_material_diffuse, &data.V_material_specular}) {
    EXPECT_EQ(c->rows(), 1);
    EXPECT_EQ(c->cols(), 3);
    EXPECT_TRUE((c->array() >= 0 && c->array() <= 1).all()) << *c;
  }
  // Ambient must be darker than diffuse, or unlit sides would glare.
  EXPECT_LT(data.V_material_ambient.sum(), data.V_material_diffuse.sum());
  // compute_missing_normals has run by now as well, so it must not raise a bit outside this set.
  // No coordinates or picture were given, so their bits stay clear.
  const unsigned int expected = ViewerData::DIRTY_POSITION | ViewerData::DIRTY_FACE |
                                ViewerData::DIRTY_NORMAL | ViewerData::DIRTY_AMBIENT |
                                ViewerData::DIRTY_DIFFUSE | ViewerData::DIRTY_SPECULAR;
  EXPECT_EQ(data.dirty, expected);
}

TEST(ViewerDataEmpty, MalformedMeshIsRefused)
{
  Eigen::MatrixXd V(3, 3);
  V.setRandom();
  Eigen::MatrixXi out_of_range(1, 3), negative(1, 3), two_columns(1, 2);
  // With three vertices the valid indices are 0 to 2, so 3 is the first one past the end.
  out_of_range << 0, 1, 3;
  negative << 0, -1, 2;
  two_columns << 0, 1;
  for (const Eigen::MatrixXi* F : {&out_of_range, &negative, &two_columns}) {
    // A new object for each case, so that a mesh wrongly accepted in one round cannot cause a size
    // error in the next.
    ViewerData data;
    const std::string err = stderr_of([&] { data.set_mesh(V, *F); });
    // rfind with position 0 can match only at the start of the string, which makes this a test of
    // the prefix.
    EXPECT_EQ(err.rfind("ERROR (set_mesh): ", 0), 0u) << err;
    EXPECT_EQ(data.V.rows(), 0);
  }
}

TEST_F(SquareData, DifferentSizeIsRefusedAndOldMeshStays)
{
  Eigen::MatrixXd bigger(5, 3);
  bigger.setOnes();
  Eigen::MatrixXi one_face(1, 3);
  one_face << 0, 1, 2;
  // Each pair changes one count and is a valid mesh by itself: the old faces use vertices 0 to 3,
  // which also exist among five. Only the size can be the reason to refuse it.
  const std::pair<Eigen::MatrixXd, Eigen::MatrixXi> cases[] = {{bigger, F}, {V, one_face}};
  for (const auto& c : cases) {
    EXPECT_EQ(stderr_of([&] { data.set_mesh(c.first, c.second); }), size_error);
    EXPECT_EQ(data.V, V);
    EXPECT_EQ(data.F, F);
    EXPECT_EQ(data.dirty, ViewerData::DIRTY_NONE);
  }
}

TEST_F(SquareData, SameSizeReplacesPositionsDropsNormalsKeepsColours)
{
  // Gives the old shape computed and hand-set normals, so that there is something for the new mesh
  // to drop.
  data.compute_missing_normals();
  data.set_normals(Eigen::MatrixXd::Ones(6, 3));
  Eigen::MatrixXd C(1, 3);
  C << 0.1, 0.2, 0.3;
  data.set_colors(C);
  data.dirty = ViewerData::DIRTY_NONE;

  Eigen::MatrixXd turned = V; // the square stood up into the plane y = 0
  turned.col(2) = V.col(1);
  turned.col(1).setZero();
  data.set_mesh(turned, F);
  EXPECT_EQ(data.V, turned);
  EXPECT_EQ(data.F_normals.rows(), 0) << "face normals of the old shape must go";
  EXPECT_EQ(data.V_normals.rows(), 0) << "vertex normals of the old shape must go";
  EXPECT_EQ(data.F_normals_corner.rows(), 0) << "corner normals of the old shape must go";
  EXPECT_EQ(data.V_material_diffuse, C);
  // No colour bits: the colours were kept, so a mesh of the same size does not ask for them to be
  // sent again.
  EXPECT_EQ(data.dirty, ViewerData::DIRTY_POSITION | ViewerData::DIRTY_FACE | ViewerData::DIRTY_NORMAL);
  data.compute_missing_normals();
  // The first face now has edges (1, 0, 0) and (1, 0, 1), whose cross product is (0, -1, 0).
  // Normals left from the flat square would still point along +z.
  EXPECT_TRUE(data.F_normals.isApprox(Eigen::RowVector3d(0, -1, 0).replicate(2, 1)));
  EXPECT_TRUE(data.V_normals.isApprox(Eigen::RowVector3d(0, -1, 0).replicate(4, 1)));
}

// One round of the test below. The row count selects the kind through the sizes of the square: 2
// faces, 4 vertices, 6 corners.
struct GivenNormals {
  const char* what;
  int rows; // 0 for none given
};

TEST_F(SquareData, ComputeMissingNormalsKeepsTheGivenOnes)
{
  // Unit face and area-weighted vertex normals of the flat square.
  const Eigen::MatrixXd face = Eigen::RowVector3d(0, 0, 1).replicate(2, 1);
  const Eigen::MatrixXd vertex = Eigen::RowVector3d(0, 0, 1).replicate(4, 1);
  for (const GivenNormals& c : {GivenNormals{"none", 0}, GivenNormals{"per face", 2},
                                GivenNormals{"per vertex", 4}, GivenNormals{"per corner", 6}}) {
    SCOPED_TRACE(c.what);
    SetUp();
    const Eigen::MatrixXd given = Eigen::MatrixXd::Random(c.rows, 3);
    // set_normals refuses an empty matrix, so giving no normals means not calling it at all.
    if (c.rows > 0)
      data.set_normals(given);
    data.compute_missing_normals();
    // The given rows are random and not of unit length, so normalising or recomputing them would
    // show.
    EXPECT_TRUE(data.F_normals.isApprox(c.rows == 2 ? given : face)) << data.F_normals;
    // With per-face normals given, the expected vertex normals are still those of the shape, so
    // the random face rows must not feed into them.
    EXPECT_TRUE(data.V_normals.isApprox(c.rows == 4 ? given : vertex)) << data.V_normals;
    // Corner normals are never filled in: they exist only if the caller gave them.
    EXPECT_EQ(data.F_normals_corner.rows(), c.rows == 6 ? 6 : 0);
  }
}

TEST_F(SquareData, ClearEmptiesEverythingAndAllowsANewSize)
{
  // Points, coordinates and a picture are added to the mesh so that clear() has each of them to
  // deal with.
  data.set_points(Eigen::MatrixXd::Zero(2, 3), Eigen::MatrixXd::Ones(1, 3));
  data.set_uv(Eigen::MatrixXd::Ones(4, 2));
  data.set_texture(1, 1, {1, 2, 3, 4});
  data.dirty = ViewerData::DIRTY_NONE;
  data.clear();
  EXPECT_EQ(data.dirty, ViewerData::DIRTY_ALL);
  for (const Eigen::MatrixXd* m :
       {&data.V, &data.F_normals, &data.V_normals, &data.F_normals_corner, &data.V_material_ambient,
        &data.V_material_diffuse, &data.V_material_specular, &data.points})
    EXPECT_EQ(m->rows(), 0);
  EXPECT_EQ(data.F.rows(), 0);
  EXPECT_EQ(data.uv.rows(), 0);
  // The picture belongs to no mesh, so a rebuilt one shows it without a new upload.
  EXPECT_EQ(data.texture.rgba, (std::vector<std::uint8_t>{1, 2, 3, 4}));
  // Together with the check for DIRTY_ALL above, this requires that DIRTY_ALL leaves out the
  // texture bit.
  EXPECT_EQ(data.dirty & ViewerData::DIRTY_TEXTURE, 0u);

  Eigen::MatrixXd V3(3, 3);
  V3 << 0, 0, 0, 1, 0, 0, 0, 1, 0;
  Eigen::MatrixXi F1(1, 3);
  F1 << 0, 1, 2;
  // Three vertices and one face would be refused while the square is loaded; the silence shows
  // that the size rule does not apply after clear().
  EXPECT_EQ(stderr_of([&] { data.set_mesh(V3, F1); }), "");
  EXPECT_EQ(data.V, V3);
  EXPECT_EQ(data.F, F1);
}

TEST(ViewerDataClear, KeepsStorageForTheSameSizesOnly)
{
  Eigen::MatrixXd V = Eigen::MatrixXd::Random(40, 3);
  Eigen::MatrixXi F(30, 3);
  // The largest index is 29 + 5 = 34, within the 40 vertices.
  for (int i = 0; i < 30; ++i)
    F.row(i) << i, i + 1, i + 5;
  const Eigen::MatrixXd N = Eigen::MatrixXd::Random(90, 3), P = Eigen::MatrixXd::Random(7, 3);
  ViewerData data;
  data.set_mesh(V, F);
  data.set_normals(N);
  data.set_points(P, Eigen::RowVector3d(1, 0, 0));
  // These addresses are only compared later and never read through, since the blocks behind them
  // might be gone by then.
  const double* V_storage = data.V.data();
  const int* F_storage = data.F.data();
  const double* N_storage = data.F_normals_corner.data();
  const double* P_storage = data.points.data();
  data.clear();
  EXPECT_EQ(data.V.rows(), 0);
  EXPECT_EQ(data.F.rows(), 0);
  EXPECT_EQ(data.F_normals_corner.rows(), 0);
  EXPECT_EQ(data.points.rows(), 0);
  // Blocks of the same sizes taken now would get storage that clear()
  // freed; kept storage must come back instead.
  const Eigen::MatrixXd other_V(40, 3), other_N(90, 3), other_P(7, 6);
  const Eigen::MatrixXi other_F(30, 3);

  const Eigen::MatrixXd V2 = Eigen::MatrixXd::Random(40, 3), N2 = Eigen::MatrixXd::Random(90, 3);
  data.set_mesh(V2, F);
  data.set_normals(N2);
  // The colour differs from the first call, so the check of the last three columns fails if reused
  // storage still shows old values.
  data.set_points(P, Eigen::RowVector3d(0, 1, 0));
  EXPECT_EQ(data.V.data(), V_storage);
  EXPECT_EQ(data.F.data(), F_storage);
  EXPECT_EQ(data.F_normals_corner.data(), N_storage);
  EXPECT_EQ(data.points.data(), P_storage);
  EXPECT_EQ(data.V, V2);
  EXPECT_EQ(data.F, F);
  EXPECT_EQ(data.F_normals_corner, N2);
  EXPECT_EQ(data.points.rightCols(3), Eigen::RowVector3d(0, 1, 0).replicate(7, 1));

  // Another size takes fresh storage with the right values.
  data.clear();
  // The first 20 faces reach index 19 + 5 = 24 at most, so 35 vertices are enough, and 60 normals
  // make one per corner.
  const Eigen::MatrixXd V3 = V2.topRows(35);
  const Eigen::MatrixXi F3 = F.topRows(20);
  const Eigen::MatrixXd N3 = N2.topRows(60);
  data.set_mesh(V3, F3);
  data.set_normals(N3);
  EXPECT_EQ(data.V, V3);
  EXPECT_EQ(data.F, F3);
  EXPECT_EQ(data.F_normals_corner, N3);
}

// The pointer to member names the matrix that a given row count should end up in, so one loop can
// check all three kinds.
struct NormalsCase {
  int rows;
  Eigen::MatrixXd ViewerData::*target;
};

TEST_F(SquareData, SetNormalsPicksTheKindByRowCount)
{
  // #F = 2, 3*#F = 6, #V = 4 are all distinct here.
  const NormalsCase cases[] = {
      {2, &ViewerData::F_normals}, {6, &ViewerData::F_normals_corner}, {4, &ViewerData::V_normals}};
  for (const NormalsCase& c : cases) {
    // Drops the normals and the dirty bit of the round before, so that the checks see this call
    // alone.
    SetUp();
    Eigen::MatrixXd N = Eigen::MatrixXd::Random(c.rows, 3);
    EXPECT_EQ(stderr_of([&] { data.set_normals(N); }), "") << c.rows;
    EXPECT_EQ(data.*c.target, N) << c.rows;
    EXPECT_EQ(data.dirty, ViewerData::DIRTY_NORMAL) << c.rows;
  }
}

TEST_F(SquareData, PerFaceOrVertexNormalsReplaceEarlierCornerNormals)
{
  for (int rows : {2, 4}) {
    // Set anew in each round, because the call after it has just emptied them.
    data.set_normals(Eigen::MatrixXd::Ones(6, 3));
    data.set_normals(Eigen::MatrixXd::Ones(rows, 3));
    EXPECT_EQ(data.F_normals_corner.rows(), 0) << rows;
  }
}

TEST_F(SquareData, SetNormalsRefusesOtherSizes)
{
  // Both are empty here, as SetUp computes no normals, so a refused call must not fill them
  // either.
  const Eigen::MatrixXd before_face = data.F_normals, before_vertex = data.V_normals;
  // Five rows match no count, and 4 x 2 has the vertex count but lacks a column. Zero rows are
  // refused too, unlike in set_uv, where they drop the data.
  for (const Eigen::MatrixXd& N : {Eigen::MatrixXd(Eigen::MatrixXd::Ones(5, 3)),
                                   Eigen::MatrixXd(Eigen::MatrixXd::Ones(4, 2)), Eigen::MatrixXd(0, 3)}) {
    EXPECT_EQ(stderr_of([&] { data.set_normals(N); }), normals_error);
    EXPECT_EQ(data.F_normals, before_face);
    EXPECT_EQ(data.V_normals, before_vertex);
    EXPECT_EQ(data.F_normals_corner.rows(), 0);
    EXPECT_EQ(data.dirty, ViewerData::DIRTY_NONE);
  }
}

TEST(ViewerDataNormals, AmbiguousCountsPreferFaceThenVertex)
{
  ViewerData data;
  // Triangle soup: 2 faces, 6 vertices, so 3*#F == #V.
  Eigen::MatrixXd V = Eigen::MatrixXd::Random(6, 3);
  Eigen::MatrixXi F(2, 3);
  F << 0, 1, 2, 3, 4, 5;
  data.set_mesh(V, F);
  const Eigen::MatrixXd N6 = Eigen::MatrixXd::Random(6, 3);
  data.set_normals(N6);
  // Six rows equal both the vertex count and three times the face count; they are taken as per
  // vertex and the corner matrix stays empty.
  EXPECT_EQ(data.V_normals, N6);
  EXPECT_EQ(data.F_normals_corner.rows(), 0);

  // One face on three vertices: #F == 1, #V == 3 == 3*#F; a single face wins.
  ViewerData one;
  one.set_mesh(V.topRows(3), F.topRows(1));
  const Eigen::MatrixXd N1 = Eigen::MatrixXd::Random(1, 3);
  one.set_normals(N1);
  EXPECT_EQ(one.F_normals, N1);
}

TEST_F(SquareData, SetPointsWithOneColourOrOnePerPoint)
{
  Eigen::MatrixXd P(3, 3);
  P << 1, 2, 3, 4, 5, 6, 7, 8, 9;
  Eigen::MatrixXd one(1, 3), each(3, 3);
  one << 1, 0, 0;
  each << 0, 0, 1, 0, 1, 0, 1, 0, 0;
  for (const Eigen::MatrixXd* C : {&one, &each}) {
    data.dirty = ViewerData::DIRTY_NONE;
    EXPECT_EQ(stderr_of([&] { data.set_points(P, *C); }), "");
    ASSERT_EQ(data.points.rows(), 3);
    // Columns 0 to 2 hold the position and columns 3 to 5 the colour. A single colour is repeated
    // for every point, so the layout is the same for both inputs.
    ASSERT_EQ(data.points.cols(), 6);
    EXPECT_EQ(data.points.leftCols(3), P);
    EXPECT_EQ(data.points.rightCols(3), C->rows() == 1 ? C->replicate(3, 1) : *C);
    EXPECT_EQ(data.dirty, ViewerData::DIRTY_OVERLAY_POINTS);
  }
  // A new call replaces, not appends.
  data.set_points(P.topRows(1), one);
  EXPECT_EQ(data.points.rows(), 1);
  // Planar points lie in z = 0.
  data.set_points(P.leftCols(2), each);
  ASSERT_EQ(data.points.rows(), 3);
  EXPECT_EQ(data.points.leftCols(2), P.leftCols(2));
  EXPECT_EQ(data.points.col(2), Eigen::Vector3d::Zero());
  EXPECT_EQ(data.points.rightCols(3), each);
}

TEST_F(SquareData, SetPointsRefusesMismatchedColours)
{
  const Eigen::MatrixXd P = Eigen::MatrixXd::Zero(3, 3);
  // Valid points are stored first, so that the loop can tell a refused call from one that emptied
  // or changed them.
  data.set_points(P, Eigen::MatrixXd::Ones(1, 3));
  data.dirty = ViewerData::DIRTY_NONE;
  // For three points, two colours are neither one for all nor one each, and 3 x 2 lacks a column.
  for (const Eigen::MatrixXd& C :
       {Eigen::MatrixXd(Eigen::MatrixXd::Ones(2, 3)), Eigen::MatrixXd(Eigen::MatrixXd::Ones(3, 2))}) {
    const std::string err = stderr_of([&] { data.set_points(P, C); });
    EXPECT_EQ(err.rfind("ERROR (set_points): ", 0), 0u) << err;
    EXPECT_EQ(data.points.rightCols(3), Eigen::MatrixXd::Ones(3, 3));
    EXPECT_EQ(data.dirty, ViewerData::DIRTY_NONE);
  }
}

TEST_F(SquareData, SetColorsTakesOnePerVertexOrOneForAll)
{
  // Random gives values from -1 to 1; the absolute value brings them into the range of a colour.
  Eigen::MatrixXd each = Eigen::MatrixXd::Random(4, 3).cwiseAbs();
  data.set_colors(each);
  EXPECT_EQ(data.V_material_diffuse, each);
  // Ambient is a fifth of diffuse, which is smaller unless the component is 0. The small margin
  // lets that equal case pass the strict comparison.
  EXPECT_TRUE((data.V_material_ambient.array() < each.array() + 1e-15).all());
  EXPECT_EQ(data.dirty, ViewerData::DIRTY_DIFFUSE | ViewerData::DIRTY_AMBIENT);

  const std::string err = stderr_of([&] { data.set_colors(Eigen::MatrixXd::Ones(3, 3)); });
  EXPECT_EQ(err.rfind("ERROR (set_colors): ", 0), 0u) << err;
  EXPECT_EQ(data.V_material_diffuse, each);

  const Eigen::RowVector3d one(0.5, 0.25, 1.0);
  // One row replaces four without a clear(): the two forms may follow each other on the same mesh.
  data.set_colors(one);
  EXPECT_EQ(data.V_material_diffuse, one);
  EXPECT_EQ(data.V_material_ambient, 0.2 * one);
}

} // namespace
