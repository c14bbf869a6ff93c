// A picture as the program holds it once decoded: RGBA8, the top row first,
// sized for what it is printed and shown at.
#ifndef PELVANOR_PICTURE_IMAGE_H
#define PELVANOR_PICTURE_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <vector>

struct PictureImage {
  int width = 0, height = 0; // texels; 0 x 0 is no picture
  // height rows of width texels, top row first, four bytes (red, green,
  // blue, alpha; alpha not premultiplied) a texel.
  std::vector<std::uint8_t> rgba;
  // The size of the file's own picture before any shrinking: its aspect
  // ratio, not the shrunk one's rounding, decides how it tiles.
  int source_width = 0, source_height = 0;
  // Every alpha is 255, as whoever fills `rgba` says (the decoder and the
  // shrinker do): then sampling need not weigh colours by their alpha,
  // which costs a photograph's worth of pixels twice the time. False is
  // always safe.
  bool opaque = false;
};

// Whether every texel of `picture` has alpha 255.
inline bool AllOpaque(const PictureImage& picture)
{
  for (size_t i = 3; i < picture.rgba.size(); i += 4)
    if (picture.rgba[i] != 255)
      return false;
  return true;
}

// Whether `picture` has a positive size and its bytes fill it.
inline bool WholePicture(const PictureImage& picture)
{
  return picture.width > 0 && picture.height > 0 &&
         picture.rgba.size() == 4 * static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
}

#endif
