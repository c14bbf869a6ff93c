// The design's picture in the window: read once per file, laid on the
// wound strip and the flat layout by the same corners, given way to the
// winding colours, and a file that cannot be used said once and shown on
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Commands.h"
#include "PictureFile.h"
#include "Pi.h"
#include "StripTexture.h"
#include "Window.h"
#include "window_fixture.h"

namespace {

// A picture file of `width` x `height` in the test's own folder: left half
// red, right half blue, so that a wrong texel is seen.
std::string PictureFileOf(const std::string& name, int width, int height)
{
  std::vector<std::uint8_t> rgba(4 * static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* t = &rgba[4 * (static_cast<size_t>(y) * width + x)];
      t[0] = x < width / 2 ? 255 : 0;
      t[2] = x < width / 2 ? 0 : 255;
      t[1] = 0;
      t[3] = 255;
    }
  std::vector<std::uint8_t> png;
  EXPECT_TRUE(EncodePng(width, height, rgba, png));
  const std::string path = ::testing::TempDir() + "strip_texture_" + std::to_string(getpid()) + "_" + name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
  return path;
}

std::string Frame(Window& w)
{
  ::testing::internal::CaptureStdout();
  EndFrame(w);
  return ::testing::internal::GetCapturedStdout();
}

TEST(StripTexture, ThePictureLiesOnTheWoundAndFlatStripByTheSameCorners)
{
  const std::string file = PictureFileOf("columns.png", 64, 32);
  const std::unique_ptr<Window> window = StartUpWindow(ConeDesign(50, 30, 10, 10));
  Window& w = *window;
  meshview::ViewerData& data = w.viewer.data;
  EXPECT_FALSE(w.viewer.core.show_texture);
  EXPECT_EQ(data.uv.rows(), 0);

  SetImage(w.design, file);
  EXPECT_EQ(Frame(w), "");
  ASSERT_TRUE(w.viewer.core.show_texture);
  EXPECT_EQ(data.texture.width, 64);
  EXPECT_EQ(data.texture.height, 32);
  ASSERT_EQ(data.uv.rows(), 3 * w.strip->F.rows());
  Eigen::MatrixXd expected;
  StripTextureCoordinates(w.design, w.texture, *w.strip, expected);
  EXPECT_TRUE(data.uv.cast<double>().isApprox(expected, 1e-6));
  // The corners' u runs round the cone once, stretched; v from the bottom
  // end to the top.
  EXPECT_NEAR(data.uv.col(1).minCoeff(), 0, 0.05);
  EXPECT_NEAR(data.uv.col(1).maxCoeff(), 1, 0.05);

  // A key rebuilds the strip: new corners, the texels handed over once.
  const std::uint64_t loads = w.texture.loads;
  ::testing::internal::CaptureStdout();
  key_down(w, '3', 0);
  key_down(w, 'q', 0);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(w.texture.loads, loads) << "the file is read once";
  EXPECT_EQ(data.V, w.strip->Vuv);
  ASSERT_TRUE(w.viewer.core.show_texture) << "the flat layout shows it too";
  StripTextureCoordinates(w.design, w.texture, *w.strip, expected);
  EXPECT_TRUE(data.uv.cast<double>().isApprox(expected, 1e-6));

  // Tiled: laid anew at the picture's own shape, from the same file.
  const Eigen::MatrixXd stretched = data.uv.cast<double>();
  SetImageFit(w.design, PictureFit::kTile);
  Frame(w);
  ASSERT_TRUE(w.viewer.core.show_texture);
  EXPECT_EQ(w.texture.loads, loads);
  StripTextureCoordinates(w.design, w.texture, *w.strip, expected);
  EXPECT_TRUE(data.uv.cast<double>().isApprox(expected, 1e-6));
  EXPECT_FALSE(data.uv.cast<double>().isApprox(stretched, 1e-3));

  // The winding colours take the picture's place, and give it back.
  SetColours(w.view, StripColours::kTurns);
  Frame(w);
  EXPECT_FALSE(w.viewer.core.show_texture);
  SetColours(w.view, StripColours::kOwn);
  Frame(w);
  EXPECT_TRUE(w.viewer.core.show_texture);

  // Cleared: nothing on the strip.
  SetImage(w.design, "");
  Frame(w);
  EXPECT_FALSE(w.viewer.core.show_texture);
  std::remove(file.c_str());
}

TEST(StripTexture, AFileThatCannotBeUsedIsSaidOnceAndShownOnNothing)
{
  const std::string missing = ::testing::TempDir() + "no_such_picture.png";
  const std::string text = ::testing::TempDir() + "strip_texture_" + std::to_string(getpid()) + "_text.png";
  std::ofstream(text) << "not a picture\n";
  const std::unique_ptr<Window> window = StartUpWindow(ConeDesign(50, 30, 10, 10));
  Window& w = *window;
  for (const std::string& path : {missing, text}) {
    SCOPED_TRACE(path);
    SetImage(w.design, path);
    const std::string said = Frame(w);
    EXPECT_EQ(said.rfind("[ERROR] Cannot use the picture \"" + path + "\": ", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(Frame(w), "") << "said once";
    EXPECT_FALSE(w.viewer.core.show_texture);
    ASSERT_TRUE(w.texture.problem);
    EXPECT_GT(w.strip->F.rows(), 0) << "the strip stays";
  }
  // A picture that can be used after one that cannot.
  const std::string good = PictureFileOf("good.png", 8, 8);
  SetImage(w.design, good);
  EXPECT_EQ(Frame(w), "");
  EXPECT_TRUE(w.viewer.core.show_texture);
  EXPECT_FALSE(w.texture.problem);
  std::remove(text.c_str());
  std::remove(good.c_str());
}

TEST(StripTexture, ALargePictureIsShrunkForTheTextureKeepingItsShape)
{
  const std::string file = PictureFileOf("large.png", 3000, 1000);
  Design design;
  design.image = file;
  StripTexture texture;
  EXPECT_TRUE(BringStripTexture(design, texture).empty());
  ASSERT_TRUE(HasTexture(texture));
  EXPECT_EQ(texture.image.width, kMostTextureSide);
  EXPECT_NEAR(texture.image.height, kMostTextureSide / 3.0, 1);
  EXPECT_EQ(texture.image.source_width, 3000) << "the file's own shape decides how it tiles";
  // Its left texels red, its right ones blue, as the file's.
  EXPECT_EQ(texture.image.rgba[0], 255);
  EXPECT_EQ(texture.image.rgba[4 * (kMostTextureSide - 1) + 2], 255);
  std::remove(file.c_str());
}

} // namespace
