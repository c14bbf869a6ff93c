// The picture on the cone: where every point of the strip, wound or flat,
// lies in the picture, and the raster that prints on each piece, checked
// against the picture's colour at each point's place on the cone worked
// out afresh from the point's position in space.
#include <Eigen/Core>
#include <Eigen/LU>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Pelvanor.h"
#include "Pi.h"
#include "PolygonClipping.h"
#include "SheetGeometry.h"
#include "StripPicture.h"

namespace {

// A picture of `columns` x `rows` cells of one colour each, every cell
// `cell` texels square, no two cells alike.
PictureImage CellPicture(int columns, int rows, int cell)
{
  PictureImage p;
  p.width = p.source_width = columns * cell;
  p.height = p.source_height = rows * cell;
  p.rgba.resize(4 * static_cast<size_t>(p.width) * p.height);
  p.opaque = true;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      std::uint8_t* t = &p.rgba[4 * (static_cast<size_t>(y) * p.width + x)];
      const int column = x / cell, row = y / cell;
      // Neighbouring columns far apart in red, so that a place off by a
      // little shows by their borders.
      t[0] = static_cast<std::uint8_t>((37 + 97 * column) % 256);
      t[1] = static_cast<std::uint8_t>(30 + 61 * row);
      t[2] = static_cast<std::uint8_t>(250 - 13 * column - 17 * row);
      t[3] = 255;
    }
  return p;
}

struct Built {
  StripShape shape;
  Eigen::MatrixXd V, P, Vuv;
  Eigen::MatrixXi F;
  std::vector<int> outline;
  StripRims rims;
};

Built Build(const StripShape& shape)
{
  Built b;
  b.shape = shape;
  const StripProblem problem = CreateStrip(shape, b.V, b.F, b.P, b.outline);
  EXPECT_FALSE(problem);
  UnwarpCylinder(b.V, b.F, b.Vuv);
  ReadStripRims(b.Vuv, b.outline, b.rims);
  return b;
}

struct Case {
  const char* name;
  double r1, r2, h, degrees;
  bool equidistant;
  PictureFit fit;
  int columns, rows; // of the cell picture, 8 texels a cell
  double turn;       // the piece's placement: turned by this (radians), then shifted
  double shift_x, shift_y;
};

void PrintTo(const Case& c, std::ostream* out)
{
  *out << c.name;
}

const Case kCases[] = {
    {"default", 3, 1.5, 5, 45, false, PictureFit::kStretch, 8, 4, 0, 0, 0},
    {"cylinder", 3, 3, 5, 45, false, PictureFit::kStretch, 8, 4, 0, 0, 0},
    {"pointed top", 3, 0, 5, 30, true, PictureFit::kStretch, 8, 4, 0, 0, 0},
    {"steep", 3, 1.5, 5, 80, false, PictureFit::kStretch, 8, 4, 0, 0, 0},
    {"flat", 3, 1.5, 5, 12, false, PictureFit::kStretch, 8, 4, 0, 0, 0},
    {"widening", 1.5, 3, 5, 45, false, PictureFit::kStretch, 8, 4, 0, 0, 0},
    {"default tiled", 3, 1.5, 5, 45, false, PictureFit::kTile, 2, 4, 0, 0, 0},
    {"cylinder tiled, tall picture", 3, 3, 5, 45, false, PictureFit::kTile, 1, 4, 0, 0, 0},
    {"flat tiled, wide picture", 3, 1.5, 5, 20, false, PictureFit::kTile, 8, 1, 0, 0, 0},
    {"turned onto a page", 3, 1.5, 5, 45, false, PictureFit::kStretch, 8, 4, 2.1, 140, -35},
};

class PictureOnCone : public ::testing::TestWithParam<Case> {};

StripShape ShapeOf(const Case& c)
{
  StripShape shape;
  shape.r1 = c.r1;
  shape.r2 = c.r2;
  shape.h = c.h;
  shape.cut_angle = c.degrees * kPi / 180;
  shape.equidistant = c.equidistant;
  return shape;
}

// The picture's own coordinates at the point `X` of the wound strip, from
// its position alone: its angle round the axis, taken within half a turn of
// `near` (the angle of the step it lies at, which says which turn it is
// on), and its slant from the bottom end by its height.
Eigen::Vector2d ExpectedUv(const StripShape& shape, const ConePicture& cone, const Eigen::Vector3d& X,
                           double near)
{
  const double raw = std::atan2(X.x(), X.z());
  const double theta = raw + 2 * kPi * std::round((near - raw) / (2 * kPi));
  const double U = cone.repeats * theta / (2 * kPi);
  const double slant = X.y() * std::hypot(shape.h, shape.r2 - shape.r1) / shape.h;
  const double W = slant / cone.tile_slant;
  const double v = cone.fit == PictureFit::kTile ? W - std::floor(W) : std::clamp(W, 0.0, 1.0);
  return Eigen::Vector2d(U - std::floor(U), v);
}

double StepAngle(int i, const StripShape& shape)
{
  return -2 * kPi + ((2 * i) * kPi) / static_cast<int>(shape.cir_res);
}

// How far `x` lies from the nearest whole number.
double OffWhole(double x)
{
  return std::abs(x - std::round(x));
}

// The distance between two picture u's round the cone.
double RoundDistance(double a, double b)
{
  return OffWhole(a - b);
}

// Where `p` (in the flat strip's frame) lies in a face among rows
// [first, end) of F: the face and its weights; -1 when in none, -2 when
// well inside two, where the layout lays the strip over itself.
int FaceHolding(const Built& b, const Eigen::Vector2d& p, int first, int end, Eigen::Vector3d& weights)
{
  int found = -1;
  Eigen::Vector3d w = Eigen::Vector3d::Zero();
  weights.setZero();
  for (int f = first; f < end; ++f) {
    Eigen::Vector2d c[3];
    for (int k = 0; k < 3; ++k)
      c[k] = FlatPoint(b.Vuv.row(b.F(f, k)).head<2>().transpose());
    const auto cross = [](const Eigen::Vector2d& a, const Eigen::Vector2d& b2, const Eigen::Vector2d& q) {
      return (b2.x() - a.x()) * (q.y() - a.y()) - (b2.y() - a.y()) * (q.x() - a.x());
    };
    const double area = cross(c[0], c[1], c[2]);
    if (std::abs(area) < 1e-9)
      continue;
    w << cross(c[1], c[2], p) / area, cross(c[2], c[0], p) / area, cross(c[0], c[1], p) / area;
    if (w.minCoeff() < 0)
      continue;
    if (found >= 0 && w.minCoeff() > 1e-6 && weights.minCoeff() > 1e-6)
      return -2;
    if (found < 0 || w.minCoeff() > weights.minCoeff()) {
      found = f;
      weights = w;
    }
  }
  return found;
}

// The colour of the cell picture at (u, v).
void CellColour(const PictureImage& picture, int columns, int rows, const Eigen::Vector2d& uv,
                std::uint8_t* out)
{
  const int column = std::min(columns - 1, static_cast<int>(uv.x() * columns));
  const int row = std::min(rows - 1, static_cast<int>((1 - uv.y()) * rows));
  const int cell = picture.width / columns;
  const std::uint8_t* t =
      &picture.rgba[4 * (static_cast<size_t>(row * cell) * picture.width + column * cell)];
  std::copy(t, t + 4, out);
}

// The doubled area of face `f` laid flat, in the page's frame.
double FlatArea(const Built& b, Eigen::Index f)
{
  const Eigen::Vector2d p0 = FlatPoint(b.Vuv.row(b.F(f, 0)).head<2>().transpose()),
                        p1 = FlatPoint(b.Vuv.row(b.F(f, 1)).head<2>().transpose()),
                        p2 = FlatPoint(b.Vuv.row(b.F(f, 2)).head<2>().transpose());
  return (p1 - p0).x() * (p2 - p0).y() - (p1 - p0).y() * (p2 - p0).x();
}

// The last rung up to which the layout keeps every face on the side of
// the strip's second face (the first past the tip's turn). Past a pointed
// top the layout turns faces over, placing them from a neighbour of no
// area, and lays the strip over itself: no piece could be cut there.
int LastLaidOutRung(const Built& b)
{
  const int last = static_cast<int>(b.rims.lower.rows()) - 1;
  const bool side = FlatArea(b, 1) > 0;
  for (Eigen::Index f = 2; f < 2 * last; ++f)
    if (std::abs(FlatArea(b, f)) > 1e-9 && (FlatArea(b, f) > 0) != side)
      return static_cast<int>(f / 2);
  return last;
}

// The colour of an opaque `picture` at (u, v), blended from its four
// nearest texels: across its left and right edges, which meet round the
// cone, and across its top and bottom when tiled.
Eigen::Vector4d Blended(const PictureImage& picture, bool tiled, const Eigen::Vector2d& uv)
{
  const double x = uv.x() * picture.width - 0.5, y = (1 - uv.y()) * picture.height - 0.5;
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const double fx = x - x0, fy = y - y0;
  const auto texel = [&](int i, int j) {
    i = (i % picture.width + picture.width) % picture.width;
    j = tiled ? (j % picture.height + picture.height) % picture.height : std::clamp(j, 0, picture.height - 1);
    const std::uint8_t* t = &picture.rgba[4 * (static_cast<size_t>(j) * picture.width + i)];
    return Eigen::Vector4d(t[0], t[1], t[2], t[3]);
  };
  return (1 - fy) * ((1 - fx) * texel(x0, y0) + fx * texel(x0 + 1, y0)) +
         fy * ((1 - fx) * texel(x0, y0 + 1) + fx * texel(x0 + 1, y0 + 1));
}

// The rungs of the pieces the checks cut: the start of the strip, its
// middle and its end (as far as it is laid out), each at most `most` rungs
// long.
std::vector<Eigen::Vector2i> Spans(const Built& b, int most)
{
  const int last = LastLaidOutRung(b);
  const int length = std::min(last, most);
  const int middle = std::max(0, last / 2 - length / 2);
  return {Eigen::Vector2i(0, length), Eigen::Vector2i(middle, middle + length),
          Eigen::Vector2i(last - length, last)};
}

Eigen::Vector2d Pixel(const PieceRaster& raster, int i, int j)
{
  return raster.top_left + raster.pixel_size * Eigen::Vector2d(i + 0.5, j + 0.5);
}

const std::uint8_t* RasterAt(const PieceRaster& raster, int i, int j)
{
  return &raster.rgba[4 * (static_cast<size_t>(j) * raster.width + i)];
}

// The distance from `p` to the closed polygon's outline.
double OutlineDistance(const Eigen::MatrixX2d& P, const Eigen::Vector2d& p)
{
  double best = std::numeric_limits<double>::infinity();
  for (Eigen::Index k = 0; k < P.rows(); ++k) {
    const Eigen::Vector2d a = P.row(k).transpose(), d = P.row((k + 1) % P.rows()).transpose() - a;
    const double t = d.squaredNorm() > 0 ? std::clamp((p - a).dot(d) / d.squaredNorm(), 0.0, 1.0) : 0.0;
    best = std::min(best, (p - a - t * d).norm());
  }
  return best;
}

// Where row `y` crosses the closed polygon, sorted: between the first and
// second crossing lies inside, and so on (even-odd).
std::vector<double> RowCrossings(const Eigen::MatrixX2d& P, double y)
{
  std::vector<double> xs;
  for (Eigen::Index k = 0; k < P.rows(); ++k) {
    const Eigen::Vector2d a = P.row(k).transpose(), c = P.row((k + 1) % P.rows()).transpose();
    if ((a.y() <= y) != (c.y() <= y))
      xs.push_back(a.x() + (y - a.y()) * (c.x() - a.x()) / (c.y() - a.y()));
  }
  std::sort(xs.begin(), xs.end());
  return xs;
}

constexpr double kDotsPerMm = 4; // coarser than print, for speed; the checks hold at any
constexpr int kMostRungs = 60;

TEST_P(PictureOnCone, PrintedColourIsThePicturesColourAtThePointsPlaceOnTheCone)
{
  const Case& c = GetParam();
  const Built b = Build(ShapeOf(c));
  const PictureImage picture = CellPicture(c.columns, c.rows, 8);
  const ConePicture cone = MakeConePicture(b.shape, c.fit, picture.width, picture.height);
  FlatPicture flat;
  MakeFlatPicture(b.shape, cone, b.V, b.F, b.Vuv, flat);
  Rigid placement;
  placement.angle = c.turn;
  placement.shift = Eigen::Vector2d(c.shift_x, c.shift_y);
  // The placement undone: shifted back, then turned back.
  Rigid unshift, unturn;
  unshift.shift = -placement.shift;
  unturn.angle = -c.turn;
  const Rigid back = ComposeRigid(unshift, unturn);

  std::mt19937 random(16);
  std::printf("seed 16\n");
  int checked = 0, blended_checked = 0, bleed_checked = 0, overlaps = 0;
  // One raster for every piece, as a writer keeps it: nothing of one piece
  // may show in the next.
  PieceRaster raster;
  for (const Eigen::Vector2i& rungs : Spans(b, kMostRungs)) {
    Eigen::MatrixX2d strip_outline, outline;
    StripPolygon(b.rims, rungs(0), rungs(1), strip_outline);
    MoveRigid(strip_outline, placement, outline);
    const Eigen::Vector2i faces = RungFaces(rungs);
    RenderPiecePicture(flat, picture, faces, outline, placement, kDotsPerMm, kPictureBleed, raster);
    ASSERT_GT(raster.width, 0);
    ASSERT_EQ(raster.rgba.size(), 4 * static_cast<size_t>(raster.width) * raster.height);
    EXPECT_DOUBLE_EQ(raster.pixel_size, 1 / kDotsPerMm);

    // A picture not known to be opaque is sampled pixel by pixel with its
    // colours weighed by alpha: the same raster, to the rounding of
    // blending in whole bytes.
    if (rungs(0) == 0) {
      PictureImage unsure = picture;
      unsure.opaque = false;
      PieceRaster slow;
      RenderPiecePicture(flat, unsure, faces, outline, placement, kDotsPerMm, kPictureBleed, slow);
      ASSERT_EQ(slow.rgba.size(), raster.rgba.size());
      ASSERT_EQ(slow.top_left, raster.top_left);
      for (size_t k = 0; k < raster.rgba.size(); ++k)
        ASSERT_NEAR(slow.rgba[k], raster.rgba[k], 3) << c.name << ": byte " << k;
    }

    // Colours at pixel centres that lie on the piece, against the colour at
    // the same point of the wound strip.
    std::uniform_int_distribution<int> column(0, raster.width - 1), row(0, raster.height - 1);
    for (int s = 0; s < 4000; ++s) {
      const int i = column(random), j = row(random);
      Eigen::MatrixX2d at(1, 2);
      at.row(0) = Pixel(raster, i, j).transpose();
      MoveRigid(at, back, at);
      const Eigen::Vector2d p = at.row(0).transpose();
      Eigen::Vector3d w;
      const int f = FaceHolding(b, p, faces(0), faces(1), w);
      if (f == -2)
        ++overlaps;
      if (f < 0)
        continue;
      const Eigen::Vector3d X =
          w(0) * b.V.row(b.F(f, 0)) + w(1) * b.V.row(b.F(f, 1)) + w(2) * b.V.row(b.F(f, 2));
      const Eigen::Vector2d expected = ExpectedUv(b.shape, cone, X, StepAngle(f / 2, b.shape));
      // The point mapping agrees with the place in space, in the height
      // (linear over a face) and round the axis (away from it, where an
      // angle is a ratio of small numbers).
      const Eigen::Vector2d found = FlatPictureAt(flat, p, faces);
      const double radius = std::hypot(X.x(), X.z());
      EXPECT_NEAR(found.y(), expected.y(), 1e-9) << c.name << " at " << p.transpose();
      if (radius > 0.2) {
        EXPECT_LT(RoundDistance(found.x(), expected.x()), 1e-9) << c.name << " at " << p.transpose();
      }
      // Everywhere the colour blended from the texels around the point's
      // place, to the rounding of blending in whole bytes (a 256th of a
      // texel, half a unit a blend): a place off by a thousandth of a turn
      // shows as six units by the cells' borders.
      const Eigen::Vector4d blended = Blended(picture, c.fit == PictureFit::kTile, expected);
      for (int k = 0; k < 4; ++k)
        ASSERT_NEAR(RasterAt(raster, i, j)[k], blended(k), 2)
            << c.name << ": pixel (" << i << ", " << j << ") u " << expected.x() << " v " << expected.y();
      ++blended_checked;
      // Colours away from the cells' borders, where the four texels blended
      // are of one cell, exactly.
      const double margin = 0.25;
      const bool stretched_edge = c.fit == PictureFit::kStretch && (expected.y() <= 0 || expected.y() >= 1);
      if (OffWhole(expected.x() * c.columns) < margin ||
          (!stretched_edge && OffWhole(expected.y() * c.rows) < margin))
        continue;
      std::uint8_t want[4];
      CellColour(picture, c.columns, c.rows, expected, want);
      const std::uint8_t* got = RasterAt(raster, i, j);
      ASSERT_TRUE(std::equal(want, want + 4, got))
          << c.name << ": pixel (" << i << ", " << j << ") at " << p.transpose() << " u " << expected.x()
          << " v " << expected.y() << " shows " << int(got[0]) << " " << int(got[1]) << " " << int(got[2])
          << " " << int(got[3]) << " for " << int(want[0]) << " " << int(want[1]) << " " << int(want[2]);
      ++checked;
    }

    // No paper inside the outline: every pixel whose centre lies inside it
    // is opaque.
    for (int j = 0; j < raster.height; ++j) {
      const double y = Pixel(raster, 0, j).y();
      const std::vector<double> xs = RowCrossings(outline, y);
      for (size_t k = 0; k + 1 < xs.size(); k += 2)
        for (int i = 0; i < raster.width; ++i) {
          const double x = Pixel(raster, i, j).x();
          if (x > xs[k] && x < xs[k + 1]) {
            ASSERT_EQ(RasterAt(raster, i, j)[3], 255) << c.name << ": pixel (" << i << ", " << j << ")";
          }
        }
    }

    // The bleed: a point 0.75 mm past any side of the outline lies in an
    // opaque pixel (whose centre is then at most 0.75 + 0.18 mm past it);
    // and no pixel centre farther than the bleed and a rounding from the
    // outline is painted.
    const Eigen::Index n = outline.rows();
    for (Eigen::Index k = 0; k < n; ++k) {
      const Eigen::Vector2d a = outline.row(k).transpose(), d = outline.row((k + 1) % n).transpose() - a;
      if (d.norm() < 1e-9)
        continue;
      // Both sides of the side: outward, and inward, where a strip
      // narrower than that reaches past its other side.
      const Eigen::Vector2d across = Eigen::Vector2d(d.y(), -d.x()).normalized();
      for (double t : {0.1, 0.5, 0.9}) {
        for (const Eigen::Vector2d& point :
             {Eigen::Vector2d(a + t * d - 0.75 * across), Eigen::Vector2d(a + t * d + 0.75 * across)}) {
          const int i = static_cast<int>(std::floor((point.x() - raster.top_left.x()) / raster.pixel_size));
          const int j = static_cast<int>(std::floor((point.y() - raster.top_left.y()) / raster.pixel_size));
          ASSERT_TRUE(i >= 0 && j >= 0 && i < raster.width && j < raster.height) << c.name;
          ASSERT_EQ(RasterAt(raster, i, j)[3], 255)
              << c.name << ": " << point.transpose() << " by side " << k;
          ++bleed_checked;
        }
      }
    }
    const ClipperLib::Path path = ToClipperPath(outline);
    for (int s = 0; s < 3000; ++s) {
      const int i = column(random), j = row(random);
      const Eigen::Vector2d p = Pixel(raster, i, j);
      if (InsidePolygon(path, p) || OutlineDistance(outline, p) < kPictureBleed + 0.02)
        continue;
      const std::uint8_t* got = RasterAt(raster, i, j);
      ASSERT_EQ(got[3], 0) << c.name << ": pixel (" << i << ", " << j << ") " << OutlineDistance(outline, p)
                           << " mm outside";
      ASSERT_TRUE(got[0] == 255 && got[1] == 255 && got[2] == 255) << c.name;
    }
  }
  // Only past a pointed top does the layout lay the strip over itself.
  if (c.r2 > 0) {
    EXPECT_EQ(overlaps, 0) << c.name;
  }
  // Enough samples fell away from the borders to mean something.
  EXPECT_GT(checked, 600) << c.name;
  EXPECT_GT(blended_checked, checked) << c.name;
  EXPECT_GT(bleed_checked, 100) << c.name;
}

// The printed side of the flat strip is the cone's outside, so a picture
// that reads from left to right on the cone, seen from outside, reads so
// on the page too: over every face the picture's texel grid (columns right,
// rows down) lies on the page's frame (x right, y down) turned, never
// mirrored. Left out are the faces the strip itself folds under: at its
// tip, where the upper rim still lies below the lower, and those that the
// layout turns over (past a pointed top, where a face is placed from a
// neighbour of no area).
TEST_P(PictureOnCone, PrintsUnmirrored)
{
  const Case& c = GetParam();
  const Built b = Build(ShapeOf(c));
  const ConePicture cone = MakeConePicture(b.shape, c.fit, c.columns * 8, c.rows * 8);
  FlatPicture flat;
  MakeFlatPicture(b.shape, cone, b.V, b.F, b.Vuv, flat);
  // The side every face of a strip laid out whole shows: that of its
  // second face, the first one past the tip's turn.
  const bool side = FlatArea(b, 1) > 0;
  int faces = 0;
  for (Eigen::Index f = 0; f < b.F.rows(); ++f) {
    // Face f lies between the rungs of steps f / 2 and f / 2 + 1.
    const Eigen::Index i = f / 2;
    if (b.V(2 * i + 1, 1) <= b.V(2 * i, 1) || b.V(2 * i + 3, 1) <= b.V(2 * i + 2, 1) ||
        (FlatArea(b, f) > 0) != side)
      continue;
    const Eigen::Vector2d p0 = flat.points.row(b.F(f, 0)), p1 = flat.points.row(b.F(f, 1)),
                          p2 = flat.points.row(b.F(f, 2));
    const Eigen::Vector2d t0 = flat.plane.row(b.F(f, 0)), t1 = flat.plane.row(b.F(f, 1)),
                          t2 = flat.plane.row(b.F(f, 2));
    // Texel columns grow with U, texel rows downward as W grows upward.
    Eigen::Matrix2d page, texels;
    page << p1 - p0, p2 - p0;
    texels.col(0) << (t1 - t0).x(), -(t1 - t0).y();
    texels.col(1) << (t2 - t0).x(), -(t2 - t0).y();
    if (std::abs(page.determinant()) < 1e-9)
      continue;
    const Eigen::Matrix2d jacobian = texels * page.inverse();
    ASSERT_GT(jacobian.determinant(), 0) << c.name << ": face " << f;
    ++faces;
  }
  EXPECT_GT(faces, b.F.rows() / 2) << c.name;
}

// The wound strip in the window: every vertex's picture coordinates are
// those of its place on the cone, and every face's corners run on across
// the picture's edges rather than back over it.
TEST_P(PictureOnCone, WoundStripCoordinatesFollowThePlaceOnTheCone)
{
  const Case& c = GetParam();
  const Built b = Build(ShapeOf(c));
  const ConePicture cone = MakeConePicture(b.shape, c.fit, c.columns * 8, c.rows * 8);
  Eigen::MatrixXd UV, corners;
  StripPictureCoordinates(b.shape, cone, b.V, UV);
  StripCornerPictureCoordinates(b.shape, cone, b.V, b.F, corners);
  ASSERT_EQ(UV.rows(), b.V.rows());
  ASSERT_EQ(corners.rows(), 3 * b.F.rows());
  for (Eigen::Index r = 0; r < b.V.rows(); ++r) {
    const Eigen::Vector3d X = b.V.row(r);
    const Eigen::Vector2d expected =
        ExpectedUv(b.shape, cone, X, StepAngle(static_cast<int>(r / 2), b.shape));
    ASSERT_TRUE(UV(r, 0) >= 0 && UV(r, 0) < 1 && UV(r, 1) >= 0 && UV(r, 1) <= 1) << c.name << " row " << r;
    if (std::hypot(X.x(), X.z()) > 1e-9) {
      ASSERT_LT(RoundDistance(UV(r, 0), expected.x()), 1e-9) << c.name << " row " << r;
    }
    ASSERT_NEAR(UV(r, 1), expected.y(), 1e-12) << c.name << " row " << r;
  }
  // A face spans one step round the axis: 1 / cir_res of a turn, times the
  // copies round.
  const double step = cone.repeats / b.shape.cir_res;
  for (Eigen::Index f = 0; f < b.F.rows(); ++f) {
    const Eigen::Vector3d u = corners.block<3, 1>(3 * f, 0), v = corners.block<3, 1>(3 * f, 1);
    ASSERT_TRUE(u.minCoeff() >= 0 && u.minCoeff() < 1) << c.name << " face " << f;
    ASSERT_LE(u.maxCoeff() - u.minCoeff(), step * (1 + 1e-9)) << c.name << " face " << f;
    for (int k = 0; k < 3; ++k) {
      ASSERT_LT(OffWhole(u(k) - UV(b.F(f, k), 0)), 1e-12) << c.name << " face " << f;
      if (c.fit == PictureFit::kTile) {
        ASSERT_LT(OffWhole(v(k) - UV(b.F(f, k), 1)), 1e-12) << c.name << " face " << f;
      } else {
        ASSERT_EQ(v(k), UV(b.F(f, k), 1)) << c.name << " face " << f;
      }
    }
    // The corners keep their differences in height, whatever copy of the
    // picture they start in.
    if (c.fit == PictureFit::kTile) {
      ASSERT_TRUE(v.minCoeff() >= 0 && v.minCoeff() < 1) << c.name << " face " << f;
      const double per_height = cone.slant_per_height / cone.tile_slant;
      for (int k = 1; k < 3; ++k)
        ASSERT_NEAR(v(k) - v(0), per_height * (b.V(b.F(f, k), 1) - b.V(b.F(f, 0), 1)), 1e-12)
            << c.name << " face " << f;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cones, PictureOnCone, ::testing::ValuesIn(kCases));

// How a picture tiles: whole copies round, the picture's aspect ratio kept
// at the mean circumference.
TEST(MakeConePicture, TilesWholeCopiesAtThePicturesAspect)
{
  const struct {
    double r1, r2, h;
    int width, height;
    int repeats;
  } cases[] = {
      // Mean circumference 2 pi 3 = 18.85 cm, side 5 cm: a square picture
      // 5 cm across fits 3 times (15 cm), then widens to 6.28 cm.
      {3, 3, 5, 100, 100, 3},
      // A picture twice as wide as tall: 10 cm at the side's height, once.
      {3, 3, 5, 200, 100, 1},
      // Wider than the circumference: once round, and several rows up.
      {3, 3, 5, 1000, 100, 1},
      // A tall narrow picture: 18.85 / 0.5 = 37 copies.
      {3, 3, 5, 10, 100, 37},
      // A cone: mean radius 2.25, side hypot(5, 1.5) = 5.22 cm: 14.14 / 5.22.
      {3, 1.5, 5, 100, 100, 2},
  };
  for (const auto& c : cases) {
    StripShape shape;
    shape.r1 = c.r1;
    shape.r2 = c.r2;
    shape.h = c.h;
    const ConePicture cone = MakeConePicture(shape, PictureFit::kTile, c.width, c.height);
    EXPECT_EQ(cone.repeats, c.repeats) << c.width << " x " << c.height;
    const double mean = kPi * (c.r1 + c.r2), slant = std::hypot(c.h, c.r2 - c.r1);
    // Each copy keeps the aspect ratio at the mean circumference.
    EXPECT_NEAR(mean / cone.repeats / cone.tile_slant, static_cast<double>(c.width) / c.height, 1e-12);
    // Copies are never shorter than the side unless one alone is wider than
    // the circumference.
    if (static_cast<double>(c.width) / c.height * slant <= mean) {
      EXPECT_GE(cone.tile_slant, slant * (1 - 1e-12));
    }
    EXPECT_DOUBLE_EQ(cone.slant, slant);
    const ConePicture stretched = MakeConePicture(shape, PictureFit::kStretch, c.width, c.height);
    EXPECT_EQ(stretched.repeats, 1);
    EXPECT_DOUBLE_EQ(stretched.tile_slant, slant);
  }
}

// The plain ring closes on itself: the faces of its last column take their
// angle one turn on.
TEST(StripCornerPictureCoordinates, RingRunsOnAcrossItsSeam)
{
  StripShape shape;
  shape.mode = StripMode::kRing;
  shape.cir_res = 12;
  Eigen::MatrixXd V, P, UV;
  Eigen::MatrixXi F;
  std::vector<int> outline;
  ASSERT_FALSE(CreateStrip(shape, V, F, P, outline));
  const ConePicture cone = MakeConePicture(shape, PictureFit::kStretch, 64, 32);
  StripCornerPictureCoordinates(shape, cone, V, F, UV);
  for (Eigen::Index f = 0; f < F.rows(); ++f) {
    const Eigen::Vector3d u = UV.block<3, 1>(3 * f, 0);
    EXPECT_NEAR(u.maxCoeff() - u.minCoeff(), 1.0 / 12, 1e-12) << "face " << f;
    const Eigen::Vector3d v = UV.block<3, 1>(3 * f, 1);
    EXPECT_EQ(v.minCoeff(), 0) << "face " << f;
    EXPECT_EQ(v.maxCoeff(), 1) << "face " << f;
  }
}

// What the window and the writers shrink a picture to: 300 dpi on the
// widest circle and along the side, and no finer than the picture itself.
TEST(PicturePixels, NeededAndWorthPrinting)
{
  StripShape shape; // radii 3 and 1.5 cm, height 5
  const ConePicture cone = MakeConePicture(shape, PictureFit::kStretch, 4000, 3000);
  int width, height;
  PicturePixelsNeeded(shape, cone, kPictureDotsPerMm, width, height);
  EXPECT_EQ(width, static_cast<int>(std::ceil(2 * kPi * 30 * kPictureDotsPerMm)));
  EXPECT_EQ(height, static_cast<int>(std::ceil(std::hypot(50.0, 15.0) * kPictureDotsPerMm)));
  // A big picture prints at 300 dpi; a small one at its own resolution
  // where it is finest: round the top end's 94 mm, 100 texels.
  EXPECT_DOUBLE_EQ(PictureDotsPerMm(shape, cone, 4000, 3000, kPictureDotsPerMm), kPictureDotsPerMm);
  EXPECT_NEAR(PictureDotsPerMm(shape, cone, 100, 10, kPictureDotsPerMm), 100 / (2 * kPi * 15), 1e-12);
  // A pointed end has every resolution.
  StripShape pointed = shape;
  pointed.r2 = 0;
  pointed.equidistant = true;
  EXPECT_DOUBLE_EQ(PictureDotsPerMm(pointed, MakeConePicture(pointed, PictureFit::kStretch, 100, 10), 100, 10,
                                    kPictureDotsPerMm),
                   kPictureDotsPerMm);
}

// Sampling blends the four nearest texels, across the left and right
// edges (which meet round the cone) and, tiled, across the top and bottom.
TEST(SamplePicture, BlendsAcrossTheEdgesThatMeet)
{
  PictureImage p;
  p.width = p.source_width = 2;
  p.height = p.source_height = 2;
  // Top row: black, white; bottom row: red, blue.
  p.rgba = {0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0, 0, 255, 255};
  StripShape shape;
  const ConePicture stretched = MakeConePicture(shape, PictureFit::kStretch, 2, 2);
  const ConePicture tiled = MakeConePicture(shape, PictureFit::kTile, 2, 2);
  const struct {
    const ConePicture* cone;
    double U, W;
    int r, g, b;
  } cases[] = {
      {&stretched, 0.25, 0.75, 0, 0, 0},      // a texel's centre
      {&stretched, 0.5, 0.75, 128, 128, 128}, // between black and white
      {&stretched, 0.0, 0.75, 128, 128, 128}, // the left edge meets the right
      {&stretched, 7.0, 0.75, 128, 128, 128}, // any turn
      {&stretched, 0.25, 1.5, 0, 0, 0},       // above the top: the top row
      {&stretched, 0.25, -3, 255, 0, 0},      // below the bottom: the bottom row
      {&tiled, 0.25, 1.0, 128, 0, 0},         // the bottom row meets the top of the copy above
      {&tiled, 0.75, -1.0, 128, 128, 255},
  };
  // Known opaque, it is blended in whole bytes, to 1/256 of a texel.
  for (bool opaque : {false, true}) {
    p.opaque = opaque;
    const int slack = opaque ? 1 : 0;
    for (const auto& c : cases) {
      std::uint8_t out[4];
      SamplePicture(p, *c.cone, Eigen::Vector2d(c.U, c.W), out);
      EXPECT_NEAR(out[0], c.r, slack) << c.U << ", " << c.W << (opaque ? ", opaque" : "");
      EXPECT_NEAR(out[1], c.g, slack) << c.U << ", " << c.W << (opaque ? ", opaque" : "");
      EXPECT_NEAR(out[2], c.b, slack) << c.U << ", " << c.W << (opaque ? ", opaque" : "");
      EXPECT_EQ(out[3], 255);
    }
  }

  // A transparent texel lends no colour: halfway between an opaque red
  // and a transparent green is red, half covered.
  PictureImage a;
  a.width = a.source_width = 2;
  a.height = a.source_height = 1;
  a.rgba = {255, 0, 0, 255, 0, 255, 0, 0};
  std::uint8_t out[4];
  SamplePicture(a, stretched, Eigen::Vector2d(0.5, 0.5), out);
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[3], 128);
}

} // namespace
