/*
 * Checks that texture coordinates and pictures are stored only when their sizes fit, and that
 * box_downsample shrinks a picture by averaging blocks. Setter calls whose message matters run
 * inside stderr_of, so one round can check the message, the stored data and the dirty bits
 * together. The bits are set back to DIRTY_NONE before a refused call, since an accepted one
 * before it may have raised them. The downsampling tests draw grey pictures from a formula in x
 * and y and work out the expected blocks from that same formula.
 */
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ViewerData.h"
#include "texture_image.h"

namespace {

using meshview::TextureImage;
using meshview::ViewerData;

// Returns what f wrote to stderr, so an empty string means f took its input without complaint.
// GoogleTest allows one stderr capture at a time, so f must not call stderr_of itself.
template <class Function> std::string stderr_of(Function f)
{
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

const std::string uv_error =
    "ERROR (set_uv): Please provide two texture coordinates per vertex or per corner.\n";
const std::string texture_error =
    "ERROR (set_texture): Please provide width x height texels of 4 bytes (RGBA), rows top first.\n";

// Four vertices, two faces: #V = 4 and 3*#F = 6 tell the kinds apart.
struct Square : testing::Test {
  ViewerData data;
  void SetUp() override
  {
    // The mesh has to be there first, because set_uv checks its row count against the vertices and
    // corners.
    data.set_mesh((Eigen::MatrixXd(4, 3) << 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0).finished(),
                  (Eigen::MatrixXi(2, 3) << 0, 1, 2, 0, 2, 3).finished());
    data.dirty = ViewerData::DIRTY_NONE;
  }
};

TEST_F(Square, SetUvTakesOnePairPerVertexOrPerCornerAsFloats)
{
  for (int rows : {4, 6}) {
    // Run again by hand so that the round with 6 rows starts without the bit raised by the round
    // with 4.
    SetUp();
    const Eigen::MatrixXd UV = Eigen::MatrixXd::Random(rows, 2);
    EXPECT_EQ(stderr_of([&] { data.set_uv(UV); }), "") << rows;
    EXPECT_EQ(data.uv, UV.cast<float>()) << rows;
    EXPECT_EQ(data.dirty, ViewerData::DIRTY_UV) << rows;
  }
  // Zero rows match neither count, yet they are taken as a request to drop the coordinates and not
  // as an error.
  data.set_uv(Eigen::MatrixXd(0, 2));
  EXPECT_EQ(data.uv.rows(), 0) << "no rows drop them";
}

TEST_F(Square, SetUvRefusesOtherSizesAndKeepsTheOldOnes)
{
  const Eigen::MatrixXd UV = Eigen::MatrixXd::Random(4, 2);
  data.set_uv(UV);
  data.dirty = ViewerData::DIRTY_NONE;
  // Five rows fit neither 4 vertices nor 6 corners, 4 x 3 has a column too many, and 2 rows is the
  // face count, which has no meaning for texture coordinates.
  for (const Eigen::MatrixXd& bad :
       {Eigen::MatrixXd(Eigen::MatrixXd::Ones(5, 2)), Eigen::MatrixXd(Eigen::MatrixXd::Ones(4, 3)),
        Eigen::MatrixXd(Eigen::MatrixXd::Ones(2, 2))}) {
    EXPECT_EQ(stderr_of([&] { data.set_uv(bad); }), uv_error) << bad.rows() << "x" << bad.cols();
    EXPECT_EQ(data.uv, UV.cast<float>());
    EXPECT_EQ(data.dirty, ViewerData::DIRTY_NONE);
  }
}

TEST_F(Square, UvStayWithAMeshOfTheSameSizeAndGoWithClear)
{
  const Eigen::MatrixXd UV = Eigen::MatrixXd::Random(6, 2);
  data.set_uv(UV);
  // Only the positions change. With 2 faces as before, the 6 pairs still match the corners and are
  // kept.
  data.set_mesh(2 * data.V, data.F);
  EXPECT_EQ(data.uv, UV.cast<float>());
  data.clear();
  EXPECT_EQ(data.uv.rows(), 0);
}

TEST(Texture, SetTextureTakesAWholePictureOrNothingAndRefusesTheRest)
{
  ViewerData data;
  data.dirty = ViewerData::DIRTY_NONE;
  // 4 bytes for each of 3 x 2 texels, 24 in all.
  std::vector<std::uint8_t> bytes(4 * 3 * 2, 7);
  EXPECT_EQ(stderr_of([&] { data.set_texture(3, 2, bytes); }), "");
  EXPECT_EQ(data.texture.width, 3);
  EXPECT_EQ(data.texture.height, 2);
  EXPECT_EQ(data.texture.rgba, bytes);
  EXPECT_EQ(data.dirty, ViewerData::DIRTY_TEXTURE);

  struct Case {
    int width, height;
    size_t bytes;
  };
  // 2 x 2 needs 16 bytes, not 24, and 23 is one short for 3 x 2. The two negative sides multiply
  // to 6 texels, which 24 bytes would fit, so the signs must be checked as well. 0 x 6 and 6 x 0
  // agree with their empty data but are still no picture.
  for (const Case& c : {Case{2, 2, 24}, Case{3, 2, 23}, Case{-3, -2, 24}, Case{0, 6, 0}, Case{6, 0, 0}}) {
    data.dirty = ViewerData::DIRTY_NONE;
    // The refused bytes are 1 and the stored ones 7, so even a partial overwrite would show.
    EXPECT_EQ(stderr_of([&] { data.set_texture(c.width, c.height, std::vector<std::uint8_t>(c.bytes, 1)); }),
              texture_error)
        << c.width << "x" << c.height << " " << c.bytes;
    EXPECT_EQ(data.texture.rgba, bytes);
    EXPECT_EQ(data.dirty, ViewerData::DIRTY_NONE);
  }

  // Zero by zero without bytes removes the picture. The last refused case left no bits set, so the
  // bit below comes from this call.
  data.set_texture(0, 0, {});
  EXPECT_EQ(data.texture.width, 0);
  EXPECT_TRUE(data.texture.rgba.empty());
  EXPECT_EQ(data.dirty, ViewerData::DIRTY_TEXTURE);
}

// Input: width x height texels of one grey level each, from level(x, y).
template <class Level> TextureImage grey(int width, int height, Level level)
{
  TextureImage image{width, height, std::vector<std::uint8_t>(4 * static_cast<size_t>(width) * height)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 4; ++c)
        image.rgba[4 * (static_cast<size_t>(y) * width + x) + c] = static_cast<std::uint8_t>(level(x, y));
  return image;
}

TEST(BoxDownsample, AFittingPictureIsCopied)
{
  const TextureImage image = grey(5, 3, [](int x, int y) { return 10 * x + y; });
  TextureImage small;
  meshview::box_downsample(image, 5, small);
  EXPECT_EQ(small.width, 5);
  EXPECT_EQ(small.height, 3);
  EXPECT_EQ(small.rgba, image.rgba);
}

TEST(BoxDownsample, ShrinksByTheSmallestWholeFactorAveragingEachBlock)
{
  struct Case {
    int width, height, max_size, small_width, small_height;
  };
  // 9 x 4 with a limit of 4 needs a factor of 9 / 4 rounded up, which is 3. That gives 3 columns
  // and 2 rows, the second row made from the single source row left over.
  for (const Case& c :
       {Case{8, 4, 4, 4, 2}, Case{9, 4, 4, 3, 2}, Case{4, 13, 4, 1, 4}, Case{7, 7, 3, 3, 3}}) {
    const TextureImage image = grey(c.width, c.height, [](int x, int y) { return (7 * x + 13 * y) % 256; });
    TextureImage small;
    meshview::box_downsample(image, c.max_size, small);
    ASSERT_EQ(small.width, c.small_width) << c.width << "x" << c.height;
    ASSERT_EQ(small.height, c.small_height) << c.width << "x" << c.height;
    // The loops below index small.rgba by its width and height, so a buffer of the wrong length
    // has to end the test here.
    ASSERT_TRUE(meshview::is_whole_image(small));
    const int k = (std::max(c.width, c.height) + c.max_size - 1) / c.max_size;
    for (int by = 0; by < small.height; ++by)
      for (int bx = 0; bx < small.width; ++bx) {
        // The mean of the block, the edge blocks cut short, rounded.
        double sum = 0;
        int count = 0;
        // count goes up with x, so a block cut short at the edge is divided by the texels it
        // really has: the lower blocks of 9 x 4 hold 3 texels, not 9.
        for (int y = by * k; y < std::min(c.height, (by + 1) * k); ++y)
          for (int x = bx * k; x < std::min(c.width, (bx + 1) * k); ++x, ++count)
            sum += (7 * x + 13 * y) % 256;
        const int expected = static_cast<int>(sum / count + 0.5);
        for (int ch = 0; ch < 4; ++ch)
          EXPECT_NEAR(small.rgba[4 * (static_cast<size_t>(by) * small.width + bx) + ch], expected, 0)
              << c.width << "x" << c.height << " block " << bx << "," << by;
      }
  }
}

TEST(BoxDownsample, AFineCheckerboardBecomesItsAverageNotStripes)
{
  // The factor is 64 / 16 = 4, so a block has 8 texels of 255 and 8 of 0, and its mean of 127.5
  // rounds up to 128. Taking every fourth texel instead would give 0 everywhere.
  const TextureImage image = grey(64, 64, [](int x, int y) { return (x + y) % 2 ? 255 : 0; });
  TextureImage small;
  meshview::box_downsample(image, 16, small);
  ASSERT_EQ(small.width, 16);
  for (std::uint8_t level : small.rgba)
    EXPECT_EQ(level, 128);
}

} // namespace
