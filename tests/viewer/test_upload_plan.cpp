/*
 * Checks which GL buffers are to be filled, given the dirty bits of a ViewerData and a HeldBuffers
 * record of what the GL side has. The functions under test work on plain data, so no GL context is
 * created. The fixture makes both sides agree; a test then changes one of them and compares the
 * returned bit mask. A single colour for the whole mesh is compared by value with the one held,
 * while per-vertex colours need a buffer. The last tests count bytes, on the GL side and in the
 * ViewerData.
 */
#include <gtest/gtest.h>

#include "Viewer.h"
#include "upload_plan.h"

namespace {

using meshview::HeldBuffers;
using meshview::ViewerData;
using D = ViewerData;

// A square of two faces, as the GL side holds it after its first upload:
// every per-corner buffer filled, the default colours as constants.
struct Uploaded : testing::Test {
  ViewerData data;
  HeldBuffers held;
  void SetUp() override
  {
    data.set_mesh((Eigen::MatrixXd(4, 3) << 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0).finished(),
                  (Eigen::MatrixXi(2, 3) << 0, 1, 2, 0, 2, 3).finished());
    // Two faces of three corners. A count that differs from the mesh would renew the per-corner
    // buffers in every test.
    held.corners = 6;
    // uniform_colour returns whether one colour serves the whole mesh and writes that colour to
    // its last argument, so each round fills both the flag and the value.
    for (meshview::Material m : {meshview::ambient, meshview::diffuse, meshview::specular})
      held.uniform[m] = meshview::uniform_colour(meshview::material_colours(data, m), 4, m, held.colour[m]);
    data.dirty = D::DIRTY_NONE;
  }
};

TEST_F(Uploaded, NothingIsFilledWithoutADirtyBit)
{
  EXPECT_EQ(meshview::buffers_to_fill(data, held), D::DIRTY_NONE);
}

TEST_F(Uploaded, ColourBitsOnUnchangedUniformColoursFillNothing)
{
  // What a pre-draw callback that flags the colours before every frame asks.
  data.dirty = D::DIRTY_AMBIENT | D::DIRTY_DIFFUSE | D::DIRTY_SPECULAR;
  EXPECT_EQ(meshview::buffers_to_fill(data, held), D::DIRTY_NONE);

  data.set_colors(Eigen::RowVector3d(0.1, 0.2, 0.3));
  EXPECT_EQ(meshview::buffers_to_fill(data, held), D::DIRTY_AMBIENT | D::DIRTY_DIFFUSE)
      << "the specular bit is still set, but its colour is the one held";
  // Ambient is 0.2 times diffuse, so 0.1, 0.2, 0.3 becomes 0.02, 0.04, 0.06. The dirty bits stay
  // set, so it is the comparison of values that leaves nothing to fill.
  held.colour[meshview::ambient] = Eigen::RowVector3f(0.02f, 0.04f, 0.06f);
  held.colour[meshview::diffuse] = Eigen::RowVector3f(0.1f, 0.2f, 0.3f);
  EXPECT_EQ(meshview::buffers_to_fill(data, held), D::DIRTY_NONE) << "once held, nothing is filled again";
}

TEST_F(Uploaded, PerVertexColoursAreFilledWhenFlagged)
{
  // Four equal rows still count as per-vertex colours: the number of rows decides, not their
  // values.
  data.set_colors(Eigen::MatrixXd::Ones(4, 3));
  Eigen::RowVector3f unused;
  EXPECT_FALSE(meshview::uniform_colour(data.V_material_diffuse, 4, meshview::diffuse, unused));
  EXPECT_EQ(meshview::buffers_to_fill(data, held), D::DIRTY_AMBIENT | D::DIRTY_DIFFUSE);
}

TEST_F(Uploaded, EachBitFillsItsOwnBuffer)
{
  // The face bit is left out because it renews other buffers too, and the colour bits because a
  // uniform colour already held fills nothing.
  for (unsigned int bit : {D::DIRTY_POSITION, D::DIRTY_NORMAL, D::DIRTY_UV, D::DIRTY_TEXTURE,
                           D::DIRTY_OVERLAY_POINTS, D::DIRTY_OVERLAY_LINES}) {
    data.dirty = bit;
    EXPECT_EQ(meshview::buffers_to_fill(data, held), bit) << bit;
  }
}

TEST_F(Uploaded, NewFacesOrANewCornerCountRenewEveryPerCornerBuffer)
{
  const unsigned int per_corner = D::DIRTY_POSITION | D::DIRTY_FACE | D::DIRTY_NORMAL | D::DIRTY_UV;
  data.dirty = D::DIRTY_FACE;
  EXPECT_EQ(meshview::buffers_to_fill(data, held), per_corner);
  data.dirty = D::DIRTY_NONE;
  // No bit is set now, so the refill comes only from 3 held corners against 6 in the mesh.
  held.corners = 3;
  EXPECT_EQ(meshview::buffers_to_fill(data, held), per_corner) << "uniform colours need no renewal";
  held.corners = -1; // before the first upload
  EXPECT_EQ(meshview::buffers_to_fill(data, held), per_corner);
  data.set_colors(Eigen::MatrixXd::Ones(4, 3));
  // Drops the bits set_colors raised, so the colour buffers below are renewed by the corner count
  // alone.
  data.dirty = D::DIRTY_NONE;
  EXPECT_EQ(meshview::buffers_to_fill(data, held), per_corner | D::DIRTY_AMBIENT | D::DIRTY_DIFFUSE)
      << "per-vertex colours follow the faces; the specular one stays a constant";
}

TEST_F(Uploaded, ColoursOfAWrongSizeDrawTheFallbackAsAConstant)
{
  // Written straight to the member, since set_colors would refuse 3 rows for 4 vertices.
  data.V_material_diffuse = Eigen::MatrixXd::Ones(3, 3); // edited by hand
  Eigen::RowVector3f colour;
  EXPECT_TRUE(meshview::uniform_colour(data.V_material_diffuse, 4, meshview::diffuse, colour));
  EXPECT_EQ(colour, Eigen::RowVector3f(0.8f, 0.8f, 0.8f));
}

TEST_F(Uploaded, GlBytesCountPositionsNormalsAndWhatIsGivenPerVertex)
{
  // Six corners of 4-byte floats: positions and normals only while the
  // colours are one row each.
  EXPECT_EQ(meshview::gl_buffer_bytes(data), 6u * 4 * 6);
  data.set_colors(Eigen::MatrixXd::Ones(4, 3)); // diffuse and ambient per vertex
  data.set_uv(Eigen::MatrixXd::Zero(6, 2));
  // Ambient and diffuse add 6 floats to a corner and uv add 2, so 6 * 4 * 14 = 336 bytes. Specular
  // is still one row and adds nothing.
  EXPECT_EQ(meshview::gl_buffer_bytes(data), 6u * 4 * (6 + 6 + 2));
}

TEST(BytesHeld, CountsEveryMatrixAndWhatClearKept)
{
  ViewerData data;
  const Eigen::MatrixXd V = Eigen::MatrixXd::Random(10, 3);
  Eigen::MatrixXi F(8, 3);
  for (int i = 0; i < 8; ++i)
    F.row(i) << i, i + 1, i + 2;
  data.set_mesh(V, F);
  data.set_normals(Eigen::MatrixXd::Random(24, 3));
  data.set_uv(Eigen::MatrixXd::Random(10, 2));
  data.set_texture(2, 1, std::vector<std::uint8_t>(8, 0));
  const size_t colours = 3 * 3 * sizeof(double);
  // Vertices, faces, corner normals, uv, picture and colours: 240 + 96 + 576 + 80 + 8 + 72 = 1072
  // bytes. After clear() 1000 remain, although the matrices then report no rows.
  const size_t held = 30 * 8 + 24 * 4 + 72 * 8 + 20 * 4 + 8 + colours;
  EXPECT_EQ(data.bytes_held(), held);
  data.clear(); // keeps the vertices, faces, corner normals and uv for reuse, the picture too
  EXPECT_EQ(data.bytes_held(), held - colours);
}

} // namespace
