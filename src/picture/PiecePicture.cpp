#include "PiecePicture.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>

#include "Pi.h"
#include "PolygonClipping.h"

namespace {

// What a pixel of the raster holds while it is made: outside the grown
// outline, inside it with no face yet, or the face it shows (>= 0).
constexpr int kOutside = -2;
constexpr int kNoFace = -1;

// The picture, ready for sampling.
struct Texels {
  const std::uint8_t* rgba;
  int width, height;
  bool tiled, opaque;
};

// The whole number at or below `x` (|x| < 2^63): a truncation and a
// compare, where floor takes a long chain of steps on the processors the
// program is built for.
inline long long FloorInt(double x)
{
  const long long i = static_cast<long long>(x);
  return i - (static_cast<double>(i) > x);
}

// The two texels along one side of `size` that a sample at `x` (texel
// centres at whole numbers, x in [-1, size)) falls between, round the edge,
// and the share of the second.
inline void WrappedPair(double x, int size, int& t0, int& t1, float& share)
{
  const long long low = FloorInt(x);
  share = static_cast<float>(x - static_cast<double>(low));
  t0 = static_cast<int>(low);
  t1 = t0 + 1;
  if (t0 < 0)
    t0 += size;
  if (t1 >= size)
    t1 -= size;
  // Rounding at 1 - epsilon can put a sample just past the last texel.
  t0 = std::clamp(t0, 0, size - 1);
  t1 = std::clamp(t1, 0, size - 1);
}

// The same held to the edges.
inline void ClampedPair(double x, int size, int& t0, int& t1, float& share)
{
  const long long low = FloorInt(x);
  share = static_cast<float>(x - static_cast<double>(low));
  if (low < 0) {
    t0 = t1 = 0;
  } else if (low >= size - 1) {
    t0 = t1 = size - 1;
  } else {
    t0 = static_cast<int>(low);
    t1 = t0 + 1;
  }
}

// The fraction of `x` above the whole number below it.
inline double Fraction(double x)
{
  return x - static_cast<double>(FloorInt(x));
}

inline std::uint8_t Byte(float x)
{
  return static_cast<std::uint8_t>(std::clamp(x + 0.5f, 0.0f, 255.0f));
}

// Two texels' red and blue (or green and alpha) bytes, each in the low
// byte of a 16-bit lane, blended by `f` of 256 toward the second and
// rounded: the weighted bytes of one lane and the half for rounding add up
// to at most 255 * 256 + 128, so no lane spills into the next.
inline std::uint32_t BlendLanes(std::uint32_t a, std::uint32_t b, std::uint32_t f)
{
  return ((a * (256 - f) + b * f + 0x00800080u) >> 8) & 0x00FF00FFu;
}

inline std::uint32_t BlendTexels(std::uint32_t a, std::uint32_t b, std::uint32_t f)
{
  return BlendLanes(a & 0x00FF00FFu, b & 0x00FF00FFu, f) |
         (BlendLanes((a >> 8) & 0x00FF00FFu, (b >> 8) & 0x00FF00FFu, f) << 8);
}

inline std::uint32_t TexelAt(const Texels& t, int x, int y)
{
  std::uint32_t texel;
  std::memcpy(&texel, t.rgba + 4 * (static_cast<size_t>(y) * t.width + x), 4);
  return texel;
}

// The colour at unwrapped picture coordinates (U, W), into `out`, for any
// U and W. Colours are weighed by their alpha, so that a transparent texel
// lends none; an opaque picture is blended in whole bytes, to 1/256 of a
// texel, four channels at once.
inline void SampleAnywhere(const Texels& t, double U, double W, std::uint8_t* out)
{
  const double u = Fraction(U);
  const double v = t.tiled ? Fraction(W) : std::clamp(W, 0.0, 1.0);
  int x0, x1, y0, y1;
  float fx, fy;
  WrappedPair(u * t.width - 0.5, t.width, x0, x1, fx);
  // Rows run from the top, v up from the bottom edge.
  if (t.tiled)
    WrappedPair((1 - v) * t.height - 0.5, t.height, y0, y1, fy);
  else
    ClampedPair((1 - v) * t.height - 0.5, t.height, y0, y1, fy);
  if (t.opaque) {
    const std::uint32_t gx = static_cast<std::uint32_t>(fx * 256), gy = static_cast<std::uint32_t>(fy * 256);
    const std::uint32_t top = BlendTexels(TexelAt(t, x0, y0), TexelAt(t, x1, y0), gx);
    const std::uint32_t bottom = BlendTexels(TexelAt(t, x0, y1), TexelAt(t, x1, y1), gx);
    const std::uint32_t texel = BlendTexels(top, bottom, gy);
    std::memcpy(out, &texel, 4);
    return;
  }
  const std::uint8_t* p[4] = {t.rgba + 4 * (static_cast<size_t>(y0) * t.width + x0),
                              t.rgba + 4 * (static_cast<size_t>(y0) * t.width + x1),
                              t.rgba + 4 * (static_cast<size_t>(y1) * t.width + x0),
                              t.rgba + 4 * (static_cast<size_t>(y1) * t.width + x1)};
  const float w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
  float r = 0, g = 0, b = 0, a = 0;
  for (int k = 0; k < 4; ++k) {
    const float wa = w[k] * p[k][3];
    r += wa * p[k][0];
    g += wa * p[k][1];
    b += wa * p[k][2];
    a += wa;
  }
  const float unpremultiply = a > 0 ? 1.0f / a : 0.0f;
  out[0] = Byte(r * unpremultiply);
  out[1] = Byte(g * unpremultiply);
  out[2] = Byte(b * unpremultiply);
  out[3] = Byte(a);
}

// The same, for every U and W, fastest where an opaque picture is
// sampled within a picture's width or two of U = 0 (and, tiled, a few
// copies of W = 0), as faces sample it once their whole pictures are taken
// out: there whole texels and their shares come from one conversion each,
// with no floor to take.
inline void Sample(const Texels& t, double U, double W, std::uint8_t* out)
{
  constexpr double kCopies = 8; // tiled copies below W = 0 that a face may reach into
  const double X = (U + 1) * t.width - 0.5;
  const double Y = t.tiled ? (kCopies - W) * t.height - 0.5 : (1 - std::clamp(W, 0.0, 1.0)) * t.height + 0.5;
  if (!t.opaque || !(X >= 0 && X < 3.0 * t.width) || !(Y >= 0 && Y < (kCopies + 8) * t.height)) {
    SampleAnywhere(t, U, W, out);
    return;
  }
  const auto xs = static_cast<std::uint64_t>(X * 256), ys = static_cast<std::uint64_t>(Y * 256);
  const std::uint32_t gx = xs & 255, gy = ys & 255;
  int x0 = static_cast<int>(xs >> 8);
  x0 -= x0 >= 2 * t.width ? 2 * t.width : x0 >= t.width ? t.width : 0;
  const int x1 = x0 + 1 == t.width ? 0 : x0 + 1;
  int y0, y1;
  if (t.tiled) {
    y0 = static_cast<int>((ys >> 8) % static_cast<std::uint64_t>(t.height));
    y1 = y0 + 1 == t.height ? 0 : y0 + 1;
  } else {
    // Y is one texel down from the centre-based row, so that rows above
    // the top edge count from 0 without a sign.
    const int row = static_cast<int>(ys >> 8) - 1;
    y0 = std::max(row, 0);
    y1 = std::min(row + 1, t.height - 1);
  }
  const std::uint32_t top = BlendTexels(TexelAt(t, x0, y0), TexelAt(t, x1, y0), gx);
  const std::uint32_t bottom = BlendTexels(TexelAt(t, x0, y1), TexelAt(t, x1, y1), gx);
  const std::uint32_t texel = BlendTexels(top, bottom, gy);
  std::memcpy(out, &texel, 4);
}

// What places a face's pixels in the picture, from raster coordinates p
// (pixel centres at whole numbers): the point's position across the axis,
// turned back by the face's first corner's angle, x = x0 + dx . (p - at)
// and z alike, and its W = w0 + dw . (p - at), all linear over the face;
// then U = u0 + per_turn AngleAcross(x, z). The face's own whole pictures
// are taken out of u0 (and, tiled, w0), so that sampling finds its texels
// without reducing a coordinate that grows turn by turn along the strip.
struct FaceMap {
  Eigen::Vector2d at = Eigen::Vector2d::Zero(), dx = Eigen::Vector2d::Zero(), dz = Eigen::Vector2d::Zero(),
                  dw = Eigen::Vector2d::Zero();
  double x0 = 0, z0 = 0, w0 = 0, u0 = 0, per_turn = 0;
};

// The gradient over the face with sides `e1`, `e2` (raster) and doubled
// area `area` of a value that changes by `d1`, `d2` along them.
inline Eigen::Vector2d Gradient(const Eigen::Vector2d& e1, const Eigen::Vector2d& e2, double area, double d1,
                                double d2)
{
  return Eigen::Vector2d(d1 * e2.y() - d2 * e1.y(), d2 * e1.x() - d1 * e2.x()) / area;
}

inline Eigen::Vector2d MapAt(const FaceMap& m, double px, double py)
{
  const Eigen::Vector2d d(px - m.at.x(), py - m.at.y());
  const double x = m.x0 + m.dx.dot(d), z = m.z0 + m.dz.dot(d);
  return Eigen::Vector2d(m.u0 + m.per_turn * AngleAcross(x, z), m.w0 + m.dw.dot(d));
}

// The x where the side from `p` to `q` meets row `y` (between their
// heights). Both faces of a side take its ends in the same order, so they
// find the very same x and no pixel centre on it falls between them.
inline double SideAt(const Eigen::Vector2d& p, const Eigen::Vector2d& q, double y)
{
  const bool p_first = p.y() < q.y() || (p.y() == q.y() && p.x() < q.x());
  const Eigen::Vector2d& a = p_first ? p : q;
  const Eigen::Vector2d& b = p_first ? q : p;
  return a.x() + (y - a.y()) * ((b.x() - a.x()) / (b.y() - a.y()));
}

// Marks the pixels whose centres lie inside `polygons` (raster coordinates,
// nonzero winding, so the holes Clipper gives lie outside) with kNoFace.
void FillPolygons(const std::vector<Eigen::MatrixX2d>& polygons, int width, int height,
                  std::vector<int>& state)
{
  struct Side {
    double x0, y0, slope;
    int direction, last_row;
  };
  std::vector<std::vector<Side>> starting(static_cast<size_t>(height));
  for (const Eigen::MatrixX2d& P : polygons) {
    const Eigen::Index n = P.rows();
    for (Eigen::Index k = 0; k < n; ++k) {
      const Eigen::Vector2d p = P.row(k).transpose(), q = P.row((k + 1) % n).transpose();
      if (p.y() == q.y())
        continue;
      const bool up = p.y() < q.y();
      const Eigen::Vector2d& a = up ? p : q;
      const Eigen::Vector2d& b = up ? q : p;
      // Rows whose centre y lies in [a.y, b.y).
      const int first = std::max(0, static_cast<int>(std::ceil(a.y())));
      const int last = std::min(height - 1, static_cast<int>(std::ceil(b.y())) - 1);
      if (first > last)
        continue;
      starting[static_cast<size_t>(first)].push_back(
          {a.x(), a.y(), (b.x() - a.x()) / (b.y() - a.y()), up ? 1 : -1, last});
    }
  }
  std::vector<Side> active;
  std::vector<std::pair<double, int>> crossings;
  for (int y = 0; y < height; ++y) {
    active.erase(std::remove_if(active.begin(), active.end(), [&](const Side& s) { return s.last_row < y; }),
                 active.end());
    active.insert(active.end(), starting[static_cast<size_t>(y)].begin(),
                  starting[static_cast<size_t>(y)].end());
    crossings.clear();
    for (const Side& s : active)
      crossings.emplace_back(s.x0 + (y - s.y0) * s.slope, s.direction);
    std::sort(crossings.begin(), crossings.end());
    int winding = 0;
    int* row = state.data() + static_cast<size_t>(y) * width;
    for (size_t k = 0; k + 1 < crossings.size(); ++k) {
      winding += crossings[k].second;
      if (winding == 0)
        continue;
      const int from = std::max(0, static_cast<int>(std::ceil(crossings[k].first)));
      const int to = std::min(width, static_cast<int>(std::ceil(crossings[k + 1].first)));
      for (int x = from; x < to; ++x)
        row[x] = kNoFace;
    }
  }
}

// Texel coordinates in fixed point, 32 bits of them below the texel, for
// runs of pixels that step through the picture by whole additions.
constexpr double kFixedOne = 4294967296.0;

// How far a run of pixels that steps through the picture linearly between
// exact places may stray from them, mm on the cone. U is not linear along
// a row of a face: it is the angle of a ratio of linear positions, which
// bends most near the axis. Over a run of length L at radius r its chord
// strays by about L^2 / (8 r) round the cone, so runs are kept as short as
// that allows: at 300 dpi, 11 pixels at 3 cm from the axis, one pixel
// (every place exact) at a pointed end.
constexpr double kRunStray = 0.005;

// Runs never take more pixels than this, where the pixel work beyond the
// exact places stops paying.
constexpr int kMostRunPixels = 16;

// The pixels of a run over a face whose corners come no nearer the axis
// than `radius` (mm), at `dots_per_mm`.
int RunPixels(double radius, double dots_per_mm)
{
  const double length = std::sqrt(8 * std::max(radius, 0.0) * kRunStray); // mm
  return std::clamp(static_cast<int>(length * dots_per_mm), 1, kMostRunPixels);
}

// The texel column and row, counted as Sample's fast path counts them, at
// (U, W): a stretched picture's row unclamped, since its index is held to
// the edges instead.
inline double ColumnOf(const Texels& t, double U)
{
  return (U + 1) * t.width - 0.5;
}

inline double RowOf(const Texels& t, double W)
{
  return t.tiled ? (8 - W) * t.height - 0.5 : (1 - W) * t.height + 0.5;
}

// Whether a run from column and row (x0, y0) to (x1, y1) stays where fixed
// point takes it: columns within three widths of 0, and rows from 0 to
// sixteen copies tiled, or within 2^30 texels stretched.
inline bool RunFits(const Texels& t, double x0, double x1, double y0, double y1)
{
  const double most = 3.0 * t.width;
  const bool columns = x0 >= 0 && x1 >= 0 && x0 < most && x1 < most;
  const double low = t.tiled ? 0 : -1073741824.0, high = t.tiled ? 16.0 * t.height : 1073741824.0;
  return columns && y0 >= low && y1 >= low && y0 < high && y1 < high;
}

// The colour at fixed-point texel coordinates `xs`, `ys` as FixedX and
// RowOf give them: Sample's fast path, with a stretched picture's rows held
// to its edges by their index.
inline std::uint32_t SampleFixed(const Texels& t, std::int64_t xs, std::int64_t ys)
{
  int x0 = static_cast<int>(xs >> 32);
  x0 -= x0 >= 2 * t.width ? 2 * t.width : x0 >= t.width ? t.width : 0;
  const int x1 = x0 + 1 == t.width ? 0 : x0 + 1;
  const std::uint32_t gx = static_cast<std::uint32_t>(xs >> 24) & 255;
  const std::uint32_t gy = static_cast<std::uint32_t>(ys >> 24) & 255;
  int y0, y1;
  if (t.tiled) {
    y0 = static_cast<int>((ys >> 32) % t.height);
    y1 = y0 + 1 == t.height ? 0 : y0 + 1;
  } else {
    const std::int64_t row = (ys >> 32) - 1;
    y0 = static_cast<int>(std::clamp<std::int64_t>(row, 0, t.height - 1));
    y1 = static_cast<int>(std::clamp<std::int64_t>(row + 1, 0, t.height - 1));
  }
  const std::uint32_t top = BlendTexels(TexelAt(t, x0, y0), TexelAt(t, x1, y0), gx);
  const std::uint32_t bottom = BlendTexels(TexelAt(t, x0, y1), TexelAt(t, x1, y1), gx);
  return BlendTexels(top, bottom, gy);
}

// Scans face `f` (corners `c` in raster coordinates) over the raster: each
// pixel inside the grown outline whose centre lies in the face shows the
// picture there and remembers the face.
void ScanFace(const Eigen::Vector2d c[3], const FaceMap& map, int run_pixels, int f, const Texels& texels,
              int width, int height, std::vector<int>& state, std::uint8_t* rgba)
{
  const double top = std::min({c[0].y(), c[1].y(), c[2].y()});
  const double bottom = std::max({c[0].y(), c[1].y(), c[2].y()});
  const int first = std::max(0, static_cast<int>(std::ceil(top)));
  const int last = std::min(height - 1, static_cast<int>(std::floor(bottom)));
  for (int y = first; y <= last; ++y) {
    double left = std::numeric_limits<double>::infinity(), right = -left;
    for (int k = 0; k < 3; ++k) {
      const Eigen::Vector2d& p = c[k];
      const Eigen::Vector2d& q = c[(k + 1) % 3];
      if (std::min(p.y(), q.y()) > y || std::max(p.y(), q.y()) < y)
        continue;
      if (p.y() == q.y()) {
        left = std::min({left, p.x(), q.x()});
        right = std::max({right, p.x(), q.x()});
        continue;
      }
      const double x = SideAt(p, q, y);
      left = std::min(left, x);
      right = std::max(right, x);
    }
    const int x0 = std::max(0, static_cast<int>(std::ceil(left)));
    const int x1 = std::min(width - 1, static_cast<int>(std::floor(right)));
    if (x0 > x1)
      continue;
    int* row = state.data() + static_cast<size_t>(y) * width;
    std::uint8_t* out = rgba + 4 * static_cast<size_t>(y) * width;
    // Runs of pixels exact at their ends, whole additions between, where
    // they fit; elsewhere pixel by pixel, the position across the axis and
    // W stepping evenly along the row.
    const int run = run_pixels > 0 ? run_pixels : x1 - x0 + 1;
    for (int r0 = x0; r0 <= x1; r0 += run) {
      const int r1 = std::min(r0 + run, x1 + 1);
      if (run_pixels > 0) {
        const Eigen::Vector2d a = MapAt(map, r0, y), b = MapAt(map, r1, y);
        const double ca = ColumnOf(texels, a.x()), cb = ColumnOf(texels, b.x());
        const double ra = RowOf(texels, a.y()), rb = RowOf(texels, b.y());
        if (RunFits(texels, ca, cb, ra, rb)) {
          std::int64_t xs = static_cast<std::int64_t>(ca * kFixedOne),
                       ys = static_cast<std::int64_t>(ra * kFixedOne);
          const std::int64_t dxs = (static_cast<std::int64_t>(cb * kFixedOne) - xs) / (r1 - r0);
          const std::int64_t dys = (static_cast<std::int64_t>(rb * kFixedOne) - ys) / (r1 - r0);
          for (int x = r0; x < r1; ++x, xs += dxs, ys += dys) {
            if (row[x] == kOutside)
              continue;
            row[x] = f;
            const std::uint32_t texel = SampleFixed(texels, xs, ys);
            std::memcpy(out + 4 * x, &texel, 4);
          }
          continue;
        }
      }
      const Eigen::Vector2d d(r0 - map.at.x(), y - map.at.y());
      double ax = map.x0 + map.dx.dot(d), az = map.z0 + map.dz.dot(d), w = map.w0 + map.dw.dot(d);
      for (int x = r0; x < r1; ++x, ax += map.dx.x(), az += map.dz.x(), w += map.dw.x()) {
        if (row[x] == kOutside)
          continue;
        row[x] = f;
        Sample(texels, map.u0 + map.per_turn * AngleAcross(ax, az), w, out + 4 * x);
      }
    }
  }
}

// Gives every pixel inside the grown outline that no face covers (the
// bleed past the strip's edges) the face of the nearest covered pixel,
// spreading out from them ring by ring, and shows the picture there by
// that face's map, carried on past its sides.
void FillBleed(const std::vector<FaceMap>& maps, int first_face, const Texels& texels, int width, int height,
               std::vector<int>& state, std::uint8_t* rgba)
{
  std::vector<std::pair<size_t, int>> seeds;
  const auto face_near = [&](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= width || ny >= height)
          continue;
        const int s = state[static_cast<size_t>(ny) * width + nx];
        if (s >= 0)
          return s;
      }
    return kNoFace;
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t i = static_cast<size_t>(y) * width + x;
      if (state[i] != kNoFace)
        continue;
      const int f = face_near(x, y);
      if (f >= 0)
        seeds.emplace_back(i, f);
    }
  std::vector<size_t> reached;
  reached.reserve(seeds.size());
  for (const auto& [i, f] : seeds) {
    state[i] = f;
    reached.push_back(i);
  }
  for (size_t next = 0; next < reached.size(); ++next) {
    const size_t i = reached[next];
    const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= width || ny >= height)
          continue;
        const size_t j = static_cast<size_t>(ny) * width + nx;
        if (state[j] == kNoFace) {
          state[j] = state[i];
          reached.push_back(j);
        }
      }
  }
  for (const size_t i : reached) {
    const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
    const Eigen::Vector2d uw = MapAt(maps[static_cast<size_t>(state[i] - first_face)], x, y);
    Sample(texels, uw.x(), uw.y(), rgba + 4 * i);
  }
}

} // namespace

void SamplePicture(const PictureImage& picture, const ConePicture& cone, const Eigen::Vector2d& plane,
                   std::uint8_t* rgba)
{
  assert(WholePicture(picture));
  const Texels texels{picture.rgba.data(), picture.width, picture.height, cone.fit == PictureFit::kTile,
                      picture.opaque};
  Sample(texels, plane.x(), plane.y(), rgba);
}

void RenderPiecePicture(const FlatPicture& flat, const PictureImage& picture, const Eigen::Vector2i& faces,
                        const Eigen::MatrixX2d& outline, const Rigid& placement, double dots_per_mm,
                        double bleed, PieceRaster& raster)
{
  assert(WholePicture(picture) && dots_per_mm > 0 && bleed >= 0);
  // The pixels' storage is kept: a writer renders piece after piece into
  // one raster, and fresh memory for each would cost more than its filling.
  raster.width = raster.height = 0;
  raster.top_left.setZero();
  raster.rgba.clear();
  raster.bleed.clear();
  raster.pixel_size = 1 / dots_per_mm;
  if (outline.rows() < 3)
    return;
  if (bleed > 0)
    GrowPolygon(outline, bleed, raster.bleed);
  else
    raster.bleed.push_back(outline);
  if (raster.bleed.empty())
    return;

  Eigen::Vector2d lo = Eigen::Vector2d::Constant(std::numeric_limits<double>::infinity()), hi = -lo;
  for (const Eigen::MatrixX2d& P : raster.bleed) {
    lo = lo.cwiseMin(P.colwise().minCoeff().transpose());
    hi = hi.cwiseMax(P.colwise().maxCoeff().transpose());
  }
  const double ps = raster.pixel_size;
  const double x0 = std::floor(lo.x() / ps), y0 = std::floor(lo.y() / ps);
  raster.top_left = Eigen::Vector2d(x0 * ps, y0 * ps);
  raster.width = static_cast<int>(std::ceil(hi.x() / ps) - x0);
  raster.height = static_cast<int>(std::ceil(hi.y() / ps) - y0);
  if (raster.width <= 0 || raster.height <= 0) {
    raster.width = raster.height = 0;
    return;
  }
  const int width = raster.width, height = raster.height;
  const size_t pixels = static_cast<size_t>(width) * height;
  // Frame to raster: pixel centres at whole numbers.
  const auto to_raster = [&](const Eigen::Vector2d& p) {
    return Eigen::Vector2d((p.x() - raster.top_left.x()) / ps - 0.5,
                           (p.y() - raster.top_left.y()) / ps - 0.5);
  };

  std::vector<int> state(pixels, kOutside);
  std::vector<Eigen::MatrixX2d> grown(raster.bleed.size());
  for (size_t k = 0; k < grown.size(); ++k) {
    grown[k].resize(raster.bleed[k].rows(), 2);
    for (Eigen::Index r = 0; r < raster.bleed[k].rows(); ++r)
      grown[k].row(r) = to_raster(raster.bleed[k].row(r).transpose()).transpose();
  }
  FillPolygons(grown, width, height, state);

  // White with no alpha, a row at a time.
  raster.rgba.resize(4 * pixels);
  std::vector<std::uint8_t> blank(4 * static_cast<size_t>(width));
  for (int i = 0; i < width; ++i) {
    blank[4 * i] = blank[4 * i + 1] = blank[4 * i + 2] = 255;
    blank[4 * i + 3] = 0;
  }
  for (int j = 0; j < height; ++j)
    std::memcpy(raster.rgba.data() + 4 * static_cast<size_t>(j) * width, blank.data(), blank.size());

  const Texels texels{picture.rgba.data(), picture.width, picture.height, flat.cone.fit == PictureFit::kTile,
                      picture.opaque};
  const int first = std::max(0, faces(0));
  const int end = std::min(static_cast<int>(flat.F.rows()), faces(1));
  std::vector<FaceMap> maps(static_cast<size_t>(std::max(0, end - first)));
  Eigen::Matrix2d turn;
  turn << std::cos(placement.angle), -std::sin(placement.angle), std::sin(placement.angle),
      std::cos(placement.angle);
  const double per_turn = flat.cone.repeats / (2 * kPi);
  for (int f = first; f < end; ++f) {
    Eigen::Vector2d c[3];
    for (int k = 0; k < 3; ++k)
      c[k] = to_raster(turn * flat.points.row(flat.F(f, k)).transpose() + placement.shift);
    const Eigen::Vector2d e1 = c[1] - c[0], e2 = c[2] - c[0];
    const double area = e1.x() * e2.y() - e1.y() * e2.x();
    // A face of no area, where rim vertices meet at a pointed end, holds no
    // pixel centre.
    if (!(std::abs(area) > 1e-12))
      continue;
    FaceMap& map = maps[static_cast<size_t>(f - first)];
    Eigen::Vector3d x, z;
    double theta;
    FaceAcross(flat, f, theta, x, z);
    double w[3] = {flat.plane(flat.F(f, 0), 1), flat.plane(flat.F(f, 1), 1), flat.plane(flat.F(f, 2), 1)};
    if (texels.tiled) {
      const double whole = std::floor(w[0]);
      for (double& wk : w)
        wk -= whole;
    }
    map.at = c[0];
    map.per_turn = per_turn;
    map.u0 = per_turn * theta - std::floor(per_turn * theta);
    map.x0 = x(0);
    map.z0 = z(0);
    map.w0 = w[0];
    map.dx = Gradient(e1, e2, area, x(1) - x(0), x(2) - x(0));
    map.dz = Gradient(e1, e2, area, z(1) - z(0), z(2) - z(0));
    map.dw = Gradient(e1, e2, area, w[1] - w[0], w[2] - w[0]);
    // Runs blend in whole bytes, so they serve opaque pictures alone.
    const double radius = 10 * std::sqrt(std::min({x(0) * x(0) + z(0) * z(0), x(1) * x(1) + z(1) * z(1),
                                                   x(2) * x(2) + z(2) * z(2)}));
    ScanFace(c, map, texels.opaque ? RunPixels(radius, dots_per_mm) : 0, f, texels, width, height, state,
             raster.rgba.data());
  }
  FillBleed(maps, first, texels, width, height, state, raster.rgba.data());
}
