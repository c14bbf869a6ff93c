/*
 * Shrinks a picture with a separable box filter, so the cost per output texel follows the tap
 * counts across and down added, not multiplied. ShrinkPicture builds one tap list per axis, then
 * for each output row has ShrinkRow shrink the input rows it covers and adds them up by their
 * vertical shares. Colours stay premultiplied floats until both passes are done; only then are
 * they divided by alpha and rounded to bytes. ShrunkSize stands apart and merely picks a size that
 * ShrinkPicture accepts.
 */
#include "PictureResample.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

// For each of `out` texels along one side of `in`, the input texels it
// covers (`first[j]` to `first[j + 1]` of `index` and `weight`) and the share
// each gives; the shares of one output texel add up to 1.
struct BoxTaps {
  std::vector<int> first, index;
  std::vector<float> weight;
};

// Shrinking 5 texels to 2 gives spans of 2.5: output 0 takes texels 0, 1, 2 with shares 0.4, 0.4,
// 0.2, and output 1 takes 2, 3, 4 with 0.2, 0.4, 0.4. `first` is then 0, 3, 6.
void MakeBoxTaps(int in, int out, BoxTaps& taps)
{
  const double scale = static_cast<double>(in) / out;
  taps.first.assign(1, 0);
  taps.index.clear();
  taps.weight.clear();
  for (int j = 0; j < out; ++j) {
    // The last span ends at exactly `in`, since the product could round to just beside it.
    const double a = j * scale, b = j + 1 == out ? in : (j + 1) * scale;
    const int k0 = static_cast<int>(std::floor(a));
    const int k1 = std::min(in, static_cast<int>(std::ceil(b)));
    for (int k = k0; k < k1; ++k) {
      const double share = (std::min<double>(k + 1, b) - std::max<double>(k, a)) / (b - a);
      // Rounding in floor and ceil can bring in a texel that the span only touches; it gets no
      // tap.
      if (share > 0) {
        taps.index.push_back(k);
        taps.weight.push_back(static_cast<float>(share));
      }
    }
    taps.first.push_back(static_cast<int>(taps.index.size()));
  }
}

// Row `y` of the texels `rgba`, `width` a row, shrunk across by `taps`, as
// premultiplied floats (red, green and blue times alpha, alpha in [0, 1]),
// into `row`.
void ShrinkRow(const std::uint8_t* rgba, int width, int y, const BoxTaps& taps, std::vector<float>& row)
{
  const std::uint8_t* src = rgba + 4 * static_cast<size_t>(y) * width;
  const size_t out = taps.first.size() - 1;
  row.assign(4 * out, 0.0f);
  for (size_t j = 0; j < out; ++j) {
    float r = 0, g = 0, b = 0, a = 0;
    for (int t = taps.first[j]; t < taps.first[j + 1]; ++t) {
      const std::uint8_t* p = src + 4 * static_cast<size_t>(taps.index[t]);
      const float wa = taps.weight[t] * (p[3] / 255.0f);
      r += wa * p[0];
      g += wa * p[1];
      b += wa * p[2];
      a += wa;
    }
    row[4 * j] = r;
    row[4 * j + 1] = g;
    row[4 * j + 2] = b;
    row[4 * j + 3] = a;
  }
}

std::uint8_t Byte(float x)
{
  return static_cast<std::uint8_t>(std::clamp(x + 0.5f, 0.0f, 255.0f));
}

} // namespace

// Both picture sides must be positive, as they divide. 4000 x 3000 needing 1000 x 1000 scales by
// the larger ratio, 1/3, to 1333 x 1000.
void ShrunkSize(int picture_width, int picture_height, int need_width, int need_height, int& width,
                int& height)
{
  const double scale = std::max(static_cast<double>(need_width) / picture_width,
                                static_cast<double>(need_height) / picture_height);
  if (scale >= 1) {
    width = picture_width;
    height = picture_height;
    return;
  }
  // A very thin picture could round to 0 on its short side, hence the lower bound.
  width = std::clamp(static_cast<int>(std::lround(picture_width * scale)), 1, picture_width);
  height = std::clamp(static_cast<int>(std::lround(picture_height * scale)), 1, picture_height);
}

void ShrinkPicture(const PictureImage& picture, int width, int height, PictureImage& shrunk)
{
  assert(WholePicture(picture));
  // Read before the call, because `shrunk` may be `picture` itself.
  const int source_width = picture.source_width, source_height = picture.source_height;
  ShrinkPicture(picture.rgba.data(), picture.width, picture.height, width, height, shrunk);
  shrunk.source_width = source_width;
  shrunk.source_height = source_height;
}

void ShrinkPicture(const std::uint8_t* rgba, int picture_width, int picture_height, int width, int height,
                   PictureImage& shrunk)
{
  assert(1 <= width && width <= picture_width && 1 <= height && height <= picture_height);
  BoxTaps across, down;
  MakeBoxTaps(picture_width, width, across);
  MakeBoxTaps(picture_height, height, down);

  PictureImage result;
  result.width = width;
  result.height = height;
  result.source_width = picture_width;
  result.source_height = picture_height;
  result.rgba.resize(4 * static_cast<size_t>(width) * height);
  result.opaque = true;
  std::vector<float> sum(4 * static_cast<size_t>(width)), row;
  // Neighbouring output rows share at most the input row between them, so
  // the last row shrunk across is kept for the next.
  int row_y = -1;
  for (int i = 0; i < height; ++i) {
    std::fill(sum.begin(), sum.end(), 0.0f);
    for (int t = down.first[i]; t < down.first[i + 1]; ++t) {
      if (down.index[t] != row_y) {
        row_y = down.index[t];
        ShrinkRow(rgba, picture_width, row_y, across, row);
      }
      const float w = down.weight[t];
      for (size_t k = 0; k < sum.size(); ++k)
        sum[k] += w * row[k];
    }
    std::uint8_t* dst = result.rgba.data() + 4 * static_cast<size_t>(i) * width;
    for (int j = 0; j < width; ++j) {
      const float* s = &sum[4 * static_cast<size_t>(j)];
      const float a = s[3];
      // Where alpha sums to 0 the colour becomes 0 instead of a division by zero. Opaque red 200
      // averaged evenly with a clear texel sums to 100 at alpha 0.5, which gives back 200 with
      // alpha byte 128.
      const float unpremultiply = a > 0 ? 1.0f / a : 0.0f;
      dst[4 * j] = Byte(s[0] * unpremultiply);
      dst[4 * j + 1] = Byte(s[1] * unpremultiply);
      dst[4 * j + 2] = Byte(s[2] * unpremultiply);
      dst[4 * j + 3] = Byte(a * 255.0f);
      // Tested on the rounded byte, so small float errors in the shares don't make an opaque
      // picture count as transparent.
      result.opaque = result.opaque && dst[4 * j + 3] == 255;
    }
  }
  // Assigned only now, so `rgba` may point into the old texels of `shrunk` throughout the loop.
  shrunk = std::move(result);
}
