// Pictures as files: what a user's PNG or JPEG becomes, why a bad one is
// refused, and how a picture larger than the cone needs is shrunk.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "ConePicture.h"
#include "PictureFile.h"
#include "PictureResample.h"
#include "PiecePicture.h"
#include "Pi.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A folder of its own for each test, gone afterwards.
class PictureFiles : public ::testing::Test {
protected:
  void SetUp() override
  {
    char name[] = "/tmp/pelvanor-picture-test-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { ASSERT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0); }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  std::string Write(const std::string& name, const Bytes& bytes) const
  {
    const std::string path = Path(name);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  std::string dir_;
};

void Append(void* context, void* data, int size)
{
  auto* bytes = static_cast<Bytes*>(context);
  bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}

// A picture of noise, `channels` bytes a texel, that compresses poorly: a
// file of it cut short loses pixel data, not just its end.
Bytes NoiseTexels(int width, int height, int channels)
{
  Bytes texels(static_cast<size_t>(width) * height * channels);
  unsigned x = 2024;
  for (std::uint8_t& t : texels) {
    x = x * 1103515245u + 12345u;
    t = static_cast<std::uint8_t>(x >> 23);
  }
  return texels;
}

Bytes Png(int width, int height, int channels, const Bytes& texels)
{
  Bytes bytes;
  stbi_write_png_to_func(Append, &bytes, width, height, channels, texels.data(), width * channels);
  return bytes;
}

Bytes Jpeg(int width, int height, const Bytes& rgb)
{
  Bytes bytes;
  stbi_write_jpg_to_func(Append, &bytes, width, height, 3, rgb.data(), 90);
  return bytes;
}

std::uint32_t Crc32(const std::uint8_t* p, size_t n)
{
  std::uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k)
      c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c ^ 0xFFFFFFFFu;
}

void PutBig32(Bytes& b, std::uint32_t v)
{
  for (int s = 24; s >= 0; s -= 8)
    b.push_back(static_cast<std::uint8_t>(v >> s));
}

void PutChunk(Bytes& b, const char* type, const Bytes& data)
{
  PutBig32(b, static_cast<std::uint32_t>(data.size()));
  const size_t start = b.size();
  b.insert(b.end(), type, type + 4);
  b.insert(b.end(), data.begin(), data.end());
  PutBig32(b, Crc32(&b[start], b.size() - start));
}

// A PNG that is nothing but a header claiming `width` x `height` RGBA
// texels and an end: what a hostile or broken file can say of itself.
Bytes HeaderOnlyPng(std::uint32_t width, std::uint32_t height)
{
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  PutBig32(ihdr, width);
  PutBig32(ihdr, height);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  PutChunk(b, "IHDR", ihdr);
  PutChunk(b, "IEND", {});
  return b;
}

// `jpeg` with its frame header saying `width` x `height`.
Bytes JpegSized(Bytes jpeg, unsigned width, unsigned height)
{
  for (size_t i = 2; i + 9 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<std::uint8_t>(height);
      jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<std::uint8_t>(width);
      return jpeg;
    }
  ADD_FAILURE() << "no frame header";
  return jpeg;
}

// The offset of the first byte of the first chunk of `type` in `png`.
size_t ChunkData(const Bytes& png, const char* type)
{
  for (size_t at = 8; at + 8 <= png.size();) {
    const size_t length =
        (size_t{png[at]} << 24) | (size_t{png[at + 1]} << 16) | (size_t{png[at + 2]} << 8) | png[at + 3];
    if (std::equal(type, type + 4, png.begin() + static_cast<long>(at) + 4))
      return at + 8;
    at += 12 + length;
  }
  ADD_FAILURE() << "no " << type;
  return 0;
}

StripShape DefaultCone()
{
  return StripShape();
}

PictureImage Marked()
{
  PictureImage p;
  p.width = p.height = 1;
  p.rgba = {1, 2, 3, 4};
  return p;
}

TEST_F(PictureFiles, BadPicturesAreRefusedByNameAndReason)
{
  const Bytes png = Png(64, 64, 4, NoiseTexels(64, 64, 4));
  const Bytes jpeg = Jpeg(64, 64, NoiseTexels(64, 64, 3));
  ASSERT_GT(png.size(), 1000u);
  ASSERT_GT(jpeg.size(), 1000u);
  Bytes wrong_zlib = png;
  wrong_zlib[ChunkData(png, "IDAT")] = 0x77; // a compression method zlib does not know
  Bytes no_header = png;
  std::copy_n("IHDX", 4, no_header.begin() + 12);
  ASSERT_EQ(mkdir(Path("pictures.png").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(Path("pipe.png").c_str(), 0644), 0);
  // A file no one can read, root included: a link that leads to itself.
  ASSERT_EQ(symlink("loop.png", Path("loop.png").c_str()), 0);

  const struct {
    std::string name;
    Bytes bytes; // written unless empty, but for "empty.png"
    std::string reason;
  } cases[] = {
      {"none.png", {}, "there is no such file"},
      {"pictures.png", {}, "it is a folder, not a file"},
      {"pipe.png", {}, "it is not a regular file"},
      {"loop.png", {}, "it cannot be read: Too many levels of symbolic links"},
      {"empty.png", {}, "it is empty"},
      {"notes.png", {'a', ' ', 'l', 'i', 's', 't', '\n'}, "it is not a PNG or JPEG image"},
      {"cut.png", Bytes(png.begin(), png.begin() + static_cast<long>(png.size() / 2)), "it is cut short"},
      {"cut-in-header.png", Bytes(png.begin(), png.begin() + 20), "it is cut short"},
      {"signature.png", Bytes(png.begin(), png.begin() + 4), "it is cut short"},
      {"cut.jpg", Bytes(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() * 6 / 10)),
       "it is cut short"},
      {"no-pixels.png", HeaderOnlyPng(0, 16), "it has no pixels (0 x 16)"},
      {"no-pixels.jpg", JpegSized(jpeg, 64, 0), "it has no pixels (64 x 0)"},
      {"huge.png", HeaderOnlyPng(20000, 20000), "it is 20000 x 20000 pixels, more than 100 megapixels"},
      {"huge.jpg", JpegSized(jpeg, 65000, 2000), "it is 65000 x 2000 pixels, more than 100 megapixels"},
      {"no-header.png", no_header, "it cannot be decoded: its layout is damaged"},
  };
  for (const auto& c : cases) {
    std::string path = Path(c.name);
    if (!c.bytes.empty() || c.name == "empty.png")
      path = Write(c.name, c.bytes);
    PictureImage picture = Marked();
    const PictureProblem problem =
        LoadPicture(path, DefaultCone(), PictureFit::kStretch, kPictureDotsPerMm, picture);
    ASSERT_TRUE(problem) << c.name;
    EXPECT_EQ(problem.path, path);
    EXPECT_EQ(PictureProblemLine(problem), "[ERROR] Cannot use the picture \"" + path + "\": " + c.reason);
    // Nothing of a refused picture is kept.
    EXPECT_EQ(picture.rgba, Marked().rgba) << c.name;
  }

  // What the decoder itself refuses, it says in its own words.
  const std::string path = Write("wrong-zlib.png", wrong_zlib);
  PictureImage picture = Marked();
  const PictureProblem problem = LoadPicture(path, DefaultCone(), PictureFit::kStretch, 0, picture);
  ASSERT_EQ(problem.fault, PictureFault::kUndecodable);
  const std::string start = "[ERROR] Cannot use the picture \"" + path + "\": it cannot be decoded: ";
  EXPECT_EQ(PictureProblemLine(problem).rfind(start, 0), 0u) << PictureProblemLine(problem);
  EXPECT_GT(PictureProblemLine(problem).size(), start.size());
  EXPECT_EQ(picture.rgba, Marked().rgba);
}

// A picture the cone needs whole is read as it is: RGBA, the top row
// first, alpha as the file has it.
TEST_F(PictureFiles, ReadsPngAndJpegAsTheyAre)
{
  const Bytes rgba = NoiseTexels(5, 3, 4);
  PictureImage picture;
  ASSERT_FALSE(LoadPicture(Write("a.png", Png(5, 3, 4, rgba)), DefaultCone(), PictureFit::kStretch,
                           kPictureDotsPerMm, picture));
  EXPECT_EQ(picture.width, 5);
  EXPECT_EQ(picture.height, 3);
  EXPECT_EQ(picture.source_width, 5);
  EXPECT_EQ(picture.source_height, 3);
  EXPECT_EQ(picture.rgba, rgba);
  EXPECT_FALSE(picture.opaque);

  const Bytes rgb = NoiseTexels(5, 3, 3);
  ASSERT_FALSE(LoadPicture(Write("b.png", Png(5, 3, 3, rgb)), DefaultCone(), PictureFit::kStretch,
                           kPictureDotsPerMm, picture));
  EXPECT_TRUE(picture.opaque);
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(picture.rgba[4 * i], rgb[3 * i]);
    EXPECT_EQ(picture.rgba[4 * i + 2], rgb[3 * i + 2]);
    EXPECT_EQ(picture.rgba[4 * i + 3], 255);
  }

  // A JPEG of flat colours comes back as them, to its compression.
  Bytes halves(3 * 32 * 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) {
      std::uint8_t* p = &halves[3 * (static_cast<size_t>(y) * 32 + x)];
      p[0] = y < 8 ? 200 : 30;
      p[1] = 100;
      p[2] = y < 8 ? 20 : 220;
    }
  ASSERT_FALSE(LoadPicture(Write("c.jpeg", Jpeg(32, 16, halves)), DefaultCone(), PictureFit::kTile,
                           kPictureDotsPerMm, picture));
  ASSERT_EQ(picture.width, 32);
  ASSERT_EQ(picture.height, 16);
  EXPECT_TRUE(picture.opaque);
  EXPECT_NEAR(picture.rgba[4 * (2 * 32 + 10)], 200, 6);      // top half
  EXPECT_NEAR(picture.rgba[4 * (13 * 32 + 10) + 2], 220, 6); // bottom half
}

// A picture larger than the cone needs is shrunk once, keeping its aspect
// ratio, to what 300 dpi round the widest circle and along the side take:
// here 4 dots per mm on a cone of 3 and 1.5 cm radii, 5 cm high, needs
// 754 texels round and 209 along.
TEST_F(PictureFiles, ShrinksAPictureLargerThanNeeded)
{
  const int width = 2400, height = 1200;
  Bytes quarters(3 * static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &quarters[3 * (static_cast<size_t>(y) * width + x)];
      p[0] = x < width / 2 ? 250 : 10;
      p[1] = y < height / 2 ? 240 : 20;
      p[2] = (x + y) % 2 ? 255 : 0; // a fine pattern, half lit
    }
  const std::string path = Write("big.png", Png(width, height, 3, quarters));
  const StripShape cone = DefaultCone();
  const double dots = 4;
  int need_width, need_height;
  PicturePixelsNeeded(cone, MakeConePicture(cone, PictureFit::kStretch, width, height), dots, need_width,
                      need_height);
  ASSERT_EQ(need_width, static_cast<int>(std::ceil(2 * kPi * 30 * dots)));
  PictureImage picture;
  ASSERT_FALSE(LoadPicture(path, cone, PictureFit::kStretch, dots, picture));
  EXPECT_EQ(picture.width, need_width);
  EXPECT_EQ(picture.height, static_cast<int>(std::lround(height * static_cast<double>(need_width) / width)));
  EXPECT_EQ(picture.source_width, width);
  EXPECT_EQ(picture.source_height, height);
  EXPECT_TRUE(picture.opaque);
  ASSERT_EQ(picture.rgba.size(), 4 * static_cast<size_t>(picture.width) * picture.height);
  const auto at = [&](int x, int y) {
    return &picture.rgba[4 * (static_cast<size_t>(y) * picture.width + x)];
  };
  const int w = picture.width, h = picture.height;
  EXPECT_EQ(at(w / 4, h / 4)[0], 250);
  EXPECT_EQ(at(w / 4, h / 4)[1], 240);
  EXPECT_EQ(at(3 * w / 4, 3 * h / 4)[0], 10);
  EXPECT_EQ(at(3 * w / 4, 3 * h / 4)[1], 20);
  // A box filter keeps the picture's mean: the fine pattern's is half.
  double blue = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      blue += at(x, y)[2];
  EXPECT_NEAR(blue / (static_cast<double>(w) * h), 127.5, 0.5);

  // Without a resolution it stays whole, and so it does for a design whose
  // strip does not build: it has no surface to size the picture for.
  ASSERT_FALSE(LoadPicture(path, cone, PictureFit::kStretch, 0, picture));
  EXPECT_EQ(picture.width, width);
  EXPECT_EQ(picture.height, height);
  StripShape no_strip = cone;
  no_strip.h = 0;
  ASSERT_FALSE(LoadPicture(path, no_strip, PictureFit::kTile, dots, picture));
  EXPECT_EQ(picture.width, width);
}

TEST(ShrinkPicture, EachTexelIsTheMeanOfWhatItCovers)
{
  PictureImage p;
  p.width = p.source_width = 3;
  p.height = p.source_height = 2;
  // Red 0, 90, 180 across; the second row the same plus 30.
  p.rgba = {0, 0, 0, 255, 90, 0, 0, 255, 180, 0, 0, 255, 30, 0, 0, 255, 120, 0, 0, 255, 210, 0, 0, 255};
  p.opaque = true;
  PictureImage s;
  ShrinkPicture(p, 2, 1, s);
  ASSERT_EQ(s.width, 2);
  ASSERT_EQ(s.height, 1);
  EXPECT_EQ(s.source_width, 3);
  // Texel 0 covers texels 0 and half of 1: (0 + 45) / 1.5 = 30, plus 15 for
  // the rows' mean; texel 1 (45 + 180) / 1.5 = 150, plus 15.
  EXPECT_EQ(s.rgba[0], 45);
  EXPECT_EQ(s.rgba[4], 165);
  EXPECT_EQ(s.rgba[3], 255);
  EXPECT_TRUE(s.opaque);

  // A transparent texel lends no colour, only its lack of cover.
  PictureImage a;
  a.width = a.source_width = 2;
  a.height = a.source_height = 1;
  a.rgba = {255, 0, 0, 255, 0, 255, 0, 0};
  ShrinkPicture(a, 1, 1, s);
  EXPECT_EQ(s.rgba[0], 255);
  EXPECT_EQ(s.rgba[1], 0);
  EXPECT_EQ(s.rgba[3], 128);
  EXPECT_FALSE(s.opaque);

  int w, h;
  ShrunkSize(4000, 3000, 1000, 100, w, h);
  EXPECT_EQ(w, 1000);
  EXPECT_EQ(h, 750);
  ShrunkSize(4000, 3000, 100, 1500, w, h);
  EXPECT_EQ(w, 2000);
  EXPECT_EQ(h, 1500);
  ShrunkSize(400, 300, 1000, 100, w, h);
  EXPECT_EQ(w, 400);
  EXPECT_EQ(h, 300);
}

// A piece's raster written out for a template: PNG keeps it exactly, JPEG
// lays it on white paper.
TEST_F(PictureFiles, RastersEncodeForTheTemplate)
{
  const Bytes rgba = {10, 20, 30, 255, 200, 100, 50, 255, 1, 2, 3, 0, 40, 80, 120, 255};
  Bytes png;
  ASSERT_TRUE(EncodePng(2, 2, rgba, png));
  PictureImage back;
  ASSERT_FALSE(LoadPicture(Write("piece.png", png), DefaultCone(), PictureFit::kStretch, 0, back));
  EXPECT_EQ(back.rgba, rgba);

  Bytes white(4 * 16 * 16, 0); // transparent black throughout
  Bytes jpeg;
  ASSERT_TRUE(EncodeJpeg(16, 16, white, 90, jpeg));
  ASSERT_FALSE(LoadPicture(Write("piece.jpg", jpeg), DefaultCone(), PictureFit::kStretch, 0, back));
  ASSERT_EQ(back.width, 16);
  for (size_t i = 0; i < back.rgba.size(); ++i)
    EXPECT_GE(back.rgba[i], 250) << i;

  EXPECT_FALSE(EncodePng(2, 2, Bytes(3), png));
  EXPECT_FALSE(EncodeJpeg(0, 2, Bytes(), 90, jpeg));
}

} // namespace
