/*
 * Shrinks an RGBA picture by averaging k x k blocks of pixels, k being the smallest whole factor
 * that fits the longer side into max_size; a picture that already fits is copied.
 */
#include "texture_image.h"

#include <algorithm>
#include <cassert>

namespace meshview {

bool is_whole_image(const TextureImage& image)
{
  return image.width > 0 && image.height > 0 &&
         image.rgba.size() == 4 * static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
}

void box_downsample(const TextureImage& image, int max_size, TextureImage& small)
{
  assert(is_whole_image(image) && max_size > 0);
  const int longest = std::max(image.width, image.height);
  // Rounded up: 1000 pixels into 256 gives k = 4 and 250 pixels, where rounding down would leave
  // 334.
  const int k = (longest + max_size - 1) / max_size;
  if (k <= 1) {
    small = image;
    return;
  }
  small.width = (image.width + k - 1) / k;
  small.height = (image.height + k - 1) / k;
  small.rgba.assign(4 * static_cast<size_t>(small.width) * static_cast<size_t>(small.height), 0);
  // One row of block sums at a time: the source is read once, in order.
  std::vector<std::uint32_t> sums(4 * static_cast<size_t>(small.width));
  for (int by = 0; by < small.height; ++by) {
    std::fill(sums.begin(), sums.end(), 0u);
    const int y0 = by * k, y1 = std::min(image.height, y0 + k);
    for (int y = y0; y < y1; ++y) {
      const std::uint8_t* row = image.rgba.data() + 4 * static_cast<size_t>(y) * image.width;
      for (int x = 0; x < image.width; ++x)
        for (int c = 0; c < 4; ++c)
          sums[4 * (x / k) + c] += row[4 * x + c];
    }
    std::uint8_t* out = small.rgba.data() + 4 * static_cast<size_t>(by) * small.width;
    for (int bx = 0; bx < small.width; ++bx) {
      // Blocks at the right and bottom edges may be cut short, so only pixels present are counted:
      // width 10 with k = 4 leaves 2 columns in the last.
      const std::uint32_t count =
          static_cast<std::uint32_t>((std::min(image.width, (bx + 1) * k) - bx * k) * (y1 - y0));
      // Adding count / 2 rounds to the nearest value.
      for (int c = 0; c < 4; ++c)
        out[4 * bx + c] = static_cast<std::uint8_t>((sums[4 * bx + c] + count / 2) / count);
    }
  }
}

} // namespace meshview
