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
    held.corners = 6;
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
  held.colour[meshview::ambient] = Eigen::RowVector3f(0.02f, 0.04f, 0.06f);
  held.colour[meshview::diffuse] = Eigen::RowVector3f(0.1f, 0.2f, 0.3f);
  EXPECT_EQ(meshview::buffers_to_fill(data, held), D::DIRTY_NONE) << "once held, nothing is filled again";
}

TEST_F(Uploaded, PerVertexColoursAreFilledWhenFlagged)
{
  data.set_colors(Eigen::MatrixXd::Ones(4, 3));
  Eigen::RowVector3f unused;
  EXPECT_FALSE(meshview::uniform_colour(data.V_material_diffuse, 4, meshview::diffuse, unused));
  EXPECT_EQ(meshview::buffers_to_fill(data, held), D::DIRTY_AMBIENT | D::DIRTY_DIFFUSE);
}

TEST_F(Uploaded, EachBitFillsItsOwnBuffer)
{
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
  held.corners = 3;
  EXPECT_EQ(meshview::buffers_to_fill(data, held), per_corner) << "uniform colours need no renewal";
  held.corners = -1; // before the first upload
  EXPECT_EQ(meshview::buffers_to_fill(data, held), per_corner);
  data.set_colors(Eigen::MatrixXd::Ones(4, 3));
  data.dirty = D::DIRTY_NONE;
  EXPECT_EQ(meshview::buffers_to_fill(data, held), per_corner | D::DIRTY_AMBIENT | D::DIRTY_DIFFUSE)
      << "per-vertex colours follow the faces; the specular one stays a constant";
}

TEST_F(Uploaded, ColoursOfAWrongSizeDrawTheFallbackAsAConstant)
{
  data.V_material_diffuse = Eigen::MatrixXd::Ones(3, 3); // edited by hand
  Eigen::RowVector3f colour;
  EXPECT_TRUE(meshview::uniform_colour(data.V_material_diffuse, 4, meshview::diffuse, colour));
  EXPECT_EQ(colour, Eigen::RowVector3f(0.8f, 0.8f, 0.8f));
}

} // namespace
