#pragma once
#include <cstdint>
#include <vector>

namespace meshview {

// An RGBA8 picture as decoders hand it over and as GL takes it: `height`
// rows of `width` texels, the top row first, four bytes (red, green, blue,
// alpha) a texel. Empty (0 x 0) means no picture.
struct TextureImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Input: image, whose width and height are positive and whose rgba holds
// 4 * width * height bytes. Output: true when it does.
bool is_whole_image(const TextureImage& image);

// Inputs: image (whole), max_size > 0. Output: small, the image shrunk by
// the smallest whole factor k that brings both sides to max_size or less,
// each texel the mean of the k x k block it covers (blocks at the right and
// bottom edges are cut short and average what they hold); a copy when no
// side exceeds max_size. A box filter keeps every colour's share of the
// picture, so a fine pattern turns into its average rather than into
// aliasing stripes.
void box_downsample(const TextureImage& image, int max_size, TextureImage& small);

} // namespace meshview
