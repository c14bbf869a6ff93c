/*
 * Checks how arrays with one row per vertex or per face become buffers with one row per triangle
 * corner, and which normals and colours end up there when several kinds, none or badly sized ones
 * are present. The first test compares the two expansions with the raw arrays; later tests build
 * their expected buffers from those expansions and so rest on it. The fixture fills the normals by
 * hand, while the NormalsToDraw test starts without them and has them derived.
 */
#include <gtest/gtest.h>

#include "Viewer.h"
#include "corner_buffers.h"
#include "per_face_normals.h"
#include "per_vertex_normals.h"

namespace {

using meshview::RowMatrixXf;
using meshview::ViewerData;

// Two triangles sharing an edge, with distinct made-up normals of each kind
// so that the chosen kind can be told apart.
struct TwoFaces : testing::Test {
  ViewerData data;
  void SetUp() override
  {
    Eigen::MatrixXd V(4, 3);
    V << 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1;
    Eigen::MatrixXi F(2, 3);
    F << 0, 1, 2, 0, 2, 3;
    data.set_mesh(V, F);
    // Random rows are not of unit length and the tests compare them exactly, so corner_normals has
    // to pass them on without normalising.
    data.V_normals = Eigen::MatrixXd::Random(4, 3);
    data.F_normals = Eigen::MatrixXd::Random(2, 3);
  }
};

TEST_F(TwoFaces, ExpansionsPutCornerJOfFaceIAtRow3iPlusJ)
{
  RowMatrixXf out;
  meshview::expand_per_vertex(data.V, data.F, out);
  ASSERT_EQ(out.rows(), 6);
  // Row 4, for example, is corner 1 of face 1, which is vertex F(1, 1) = 2.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(out.row(3 * i + j), data.V.row(data.F(i, j)).cast<float>());

  meshview::expand_per_face(data.F_normals, out);
  ASSERT_EQ(out.rows(), 6);
  // Integer division gives the face: rows 0 to 2 belong to face 0, rows 3 to 5 to face 1.
  for (int r = 0; r < 6; ++r)
    EXPECT_EQ(out.row(r), data.F_normals.row(r / 3).cast<float>());
}

TEST_F(TwoFaces, CornerNormalsPreferFaceBasedThenGivenCornersThenVertex)
{
  RowMatrixXf vertex, face, N;
  meshview::expand_per_vertex(data.V_normals, data.F, vertex);
  meshview::expand_per_face(data.F_normals, face);

  struct Case {
    bool face_based, invert;
    const RowMatrixXf* expected;
    float sign;
  };
  for (const Case& c : {Case{false, false, &vertex, 1}, Case{true, false, &face, 1},
                        Case{false, true, &vertex, -1}, Case{true, true, &face, -1}}) {
    meshview::corner_normals(data, c.face_based, c.invert, N);
    EXPECT_EQ(N, c.sign * *c.expected) << c.face_based << c.invert;
  }

  // Given corners win over the vertex normals, but flat shading, asked for
  // by the user, wins over them.
  const Eigen::MatrixXd corners = Eigen::MatrixXd::Random(6, 3);
  // Six rows are three for each of the two faces, so these are taken as corner normals. Computing
  // the missing ones afterwards must leave both these and the made-up face normals as they are.
  data.set_normals(corners);
  data.compute_missing_normals();
  meshview::corner_normals(data, false, false, N);
  EXPECT_EQ(N, corners.cast<float>());
  meshview::corner_normals(data, true, false, N);
  EXPECT_EQ(N, face);
  meshview::corner_normals(data, true, true, N);
  EXPECT_EQ(N, -face);
}

TEST_F(TwoFaces, BadlySizedNormalsOrColoursFallBackInsteadOfReadingPastTheEnd)
{
  RowMatrixXf N;
  // Face 1 uses vertex 3, which three rows do not have. The face normals step in, and once those
  // are gone too the result is zeros, still six rows long so that it matches the positions.
  data.V_normals.resize(3, 3); // edited by hand to a wrong size
  meshview::corner_normals(data, false, false, N);
  RowMatrixXf face;
  meshview::expand_per_face(data.F_normals, face);
  EXPECT_EQ(N, face);
  data.F_normals.resize(0, 3);
  meshview::corner_normals(data, false, false, N);
  EXPECT_EQ(N, RowMatrixXf::Zero(6, 3));

  const Eigen::RowVector3d fallback(0.1, 0.2, 0.3);
  RowMatrixXf C;
  // Three rows are neither one colour for all nor one for each of the 4 vertices, so the fallback
  // fills every corner.
  meshview::corner_colors(Eigen::MatrixXd::Ones(3, 3), data.F, 4, fallback, C);
  EXPECT_EQ(C, fallback.cast<float>().replicate(6, 1));
  meshview::corner_colors(Eigen::RowVector3d(1, 0, 0), data.F, 4, fallback, C);
  EXPECT_EQ(C, Eigen::RowVector3f(1, 0, 0).replicate(6, 1));
  const Eigen::MatrixXd each = Eigen::MatrixXd::Random(4, 3);
  meshview::corner_colors(each, data.F, 4, fallback, C);
  RowMatrixXf expected;
  meshview::expand_per_vertex(each, data.F, expected);
  EXPECT_EQ(C, expected);
  // The default after set_mesh: one row, spread over every corner.
  meshview::corner_colors(data.V_material_diffuse, data.F, 4, fallback, C);
  EXPECT_EQ(C, data.V_material_diffuse.cast<float>().replicate(6, 1));
}

TEST(NormalsToDraw, DerivesFaceAndVertexNormalsOnlyWhenTheyAreShown)
{
  Eigen::MatrixXd V(4, 3);
  V << 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1;
  Eigen::MatrixXi F(2, 3);
  F << 0, 1, 2, 0, 2, 3;
  Eigen::MatrixXd face, vertex;
  meshview::per_face_normals(V, F, face);
  meshview::per_vertex_normals(V, F, vertex);
  RowMatrixXf face_corners, vertex_corners, N;
  meshview::expand_per_face(face, face_corners);
  meshview::expand_per_vertex(vertex, F, vertex_corners);

  for (bool face_based : {false, true}) {
    ViewerData data;
    data.set_mesh(V, F);
    // With no corners given, both kinds are stored in the data whichever one is drawn.
    meshview::normals_to_draw(data, face_based, false, N);
    EXPECT_EQ(N, face_based ? face_corners : vertex_corners) << face_based;
    EXPECT_EQ(data.F_normals, face);
    EXPECT_EQ(data.V_normals, vertex);

    ViewerData given;
    given.set_mesh(V, F);
    const Eigen::MatrixXd corners = Eigen::MatrixXd::Random(6, 3);
    given.set_normals(corners);
    // Inversion applies to the drawn buffer only: the stored face normals checked below keep their
    // sign.
    meshview::normals_to_draw(given, face_based, true, N);
    if (face_based) {
      // Flat shading from the faces even though corners were handed over.
      EXPECT_EQ(N, -face_corners);
      EXPECT_EQ(given.F_normals, face);
    } else {
      EXPECT_EQ(N, -corners.cast<float>());
      EXPECT_EQ(given.F_normals.rows(), 0) << "no face normals are needed for drawing";
      EXPECT_EQ(given.V_normals.rows(), 0) << "no vertex normals are needed for drawing";
    }
  }
}

TEST(FacesIndexVertices, RejectsIndicesOutsideTheVertexRange)
{
  struct Case {
    Eigen::MatrixXi F;
    bool ok;
  };
  // With 3 vertices the valid indices are 0 to 2, so 3 is one past the end. No faces at all is
  // fine, while a fourth column is refused even though its indices are in range.
  const Case cases[] = {{Eigen::MatrixXi(0, 3), true},
                        {(Eigen::MatrixXi(1, 3) << 0, 1, 2).finished(), true},
                        {(Eigen::MatrixXi(1, 3) << 0, 1, 3).finished(), false},
                        {(Eigen::MatrixXi(1, 3) << -1, 1, 2).finished(), false},
                        {(Eigen::MatrixXi(1, 4) << 0, 1, 2, 0).finished(), false}};
  for (const Case& c : cases)
    EXPECT_EQ(meshview::faces_index_vertices(c.F, 3), c.ok) << c.F;
}

} // namespace
