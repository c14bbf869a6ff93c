/*
 * Keeps one picture in step with the design's path and maps it onto the strip's faces.
 * BringStripTexture has to run first, since the coordinates depend on the image it leaves.
 */
#include "StripTexture.h"

#include <algorithm>
#include <cmath>

#include "ConePicture.h"
#include "PictureResample.h"

ConsoleLines BringStripTexture(const Design& design, StripTexture& texture)
{
  if (design.image == texture.path)
    return {};
  // Noted before loading, so a file that fails is neither read nor reported again until the path
  // changes.
  texture.path = design.image;
  texture.image = PictureImage();
  texture.problem = PictureProblem();
  // A change to no picture counts too, as the image has changed then as well.
  ++texture.loads;
  if (design.image.empty())
    return {};
  // Read at its own size (no dots asked for), then shrunk once: the
  // texture need not follow the cone's size, which every key changes.
  PictureImage read;
  texture.problem = LoadPicture(design.image, design.strip, design.image_fit, 0, read);
  if (texture.problem)
    return {PictureProblemLine(texture.problem)};
  const int longest = std::max(read.width, read.height);
  if (longest <= kMostTextureSide) {
    texture.image = std::move(read);
    return {};
  }
  const double scale = static_cast<double>(kMostTextureSide) / longest;
  // A 4096 x 1000 picture becomes 2048 x 500; for 10000 x 1 the height would round to 0, so the
  // floor of 1 keeps a row.
  const int width = std::max(1, static_cast<int>(std::lround(read.width * scale)));
  const int height = std::max(1, static_cast<int>(std::lround(read.height * scale)));
  ShrinkPicture(read, width, height, texture.image);
  return {};
}

bool HasTexture(const StripTexture& texture)
{
  return WholePicture(texture.image);
}

void StripTextureCoordinates(const Design& design, const StripTexture& texture, const Strip& strip,
                             Eigen::MatrixXd& UV)
{
  // Emptied first, so that an early return leaves 0 rows and not the coordinates of an earlier
  // strip.
  UV.resize(0, 2);
  if (!HasTexture(texture) || strip.problem || strip.F.rows() == 0)
    return;
  const PictureImage& image = texture.image;
  const ConePicture cone = MakeConePicture(design.strip, design.image_fit, std::max(1, image.source_width),
                                           std::max(1, image.source_height));
  StripCornerPictureCoordinates(design.strip, cone, strip.V, strip.F, UV);
}
