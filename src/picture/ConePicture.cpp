#include "ConePicture.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "Pi.h"

namespace {

constexpr double kTurn = 2 * kPi;

// More copies round than this would be narrower than a texel of any
// picture the program takes; it keeps the count an int for any input.
constexpr int kMostRepeats = 1000000;

// The angle of step `i`, as the builder computes it.
double StepAngle(int i, int cir_res)
{
  return -kTurn + ((2 * i) * kPi) / cir_res;
}

double Fraction(double x)
{
  return x - std::floor(x);
}

// A picture coordinate as the picture takes it: wrapped round, or (a
// stretched picture's height) held to its edges.
double Wrapped(double x, bool repeats)
{
  return repeats ? Fraction(x) : std::clamp(x, 0.0, 1.0);
}

} // namespace

ConePicture MakeConePicture(const StripShape& shape, PictureFit fit, int picture_width, int picture_height)
{
  assert(shape.h > 0 && picture_width > 0 && picture_height > 0);
  ConePicture cone;
  cone.fit = fit;
  cone.slant = std::hypot(shape.h, shape.r2 - shape.r1);
  cone.slant_per_height = cone.slant / shape.h;
  cone.tile_slant = cone.slant;
  if (fit == PictureFit::kTile) {
    const double aspect = static_cast<double>(picture_width) / picture_height;
    const double mean_circumference = kPi * (shape.r1 + shape.r2);
    // A hair of slack, so that copies that fit exactly are not lost to
    // rounding.
    const double fits = std::floor(mean_circumference / (aspect * cone.slant) * (1 + 1e-12));
    cone.repeats = static_cast<int>(std::clamp(fits, 1.0, static_cast<double>(kMostRepeats)));
    cone.tile_slant = mean_circumference / (cone.repeats * aspect);
  }
  return cone;
}

Eigen::Vector2d PictureUv(const ConePicture& cone, const Eigen::Vector2d& plane)
{
  return Eigen::Vector2d(Fraction(plane.x()), Wrapped(plane.y(), cone.fit == PictureFit::kTile));
}

void StripPicturePlane(const StripShape& shape, const ConePicture& cone, const Eigen::MatrixXd& V,
                       Eigen::MatrixX2d& plane)
{
  const int cir_res = static_cast<int>(shape.cir_res);
  const bool ring = shape.mode == StripMode::kRing;
  const int height_column = ring ? 2 : 1;
  const double per_turn = cone.repeats / kTurn;
  const double per_height = cone.slant_per_height / cone.tile_slant;
  plane.resize(V.rows(), 2);
  for (Eigen::Index r = 0; r < V.rows(); ++r) {
    const int i = static_cast<int>(r / 2);
    const double theta = ring ? ((2 * i) * kPi) / cir_res : StepAngle(i, cir_res);
    plane(r, 0) = per_turn * theta;
    plane(r, 1) = per_height * V(r, height_column);
  }
}

void StripPictureCoordinates(const StripShape& shape, const ConePicture& cone, const Eigen::MatrixXd& V,
                             Eigen::MatrixXd& UV)
{
  Eigen::MatrixX2d plane;
  StripPicturePlane(shape, cone, V, plane);
  UV.resize(V.rows(), 2);
  for (Eigen::Index r = 0; r < V.rows(); ++r)
    UV.row(r) = PictureUv(cone, plane.row(r).transpose()).transpose();
}

void StripCornerPictureCoordinates(const StripShape& shape, const ConePicture& cone, const Eigen::MatrixXd& V,
                                   const Eigen::MatrixXi& F, Eigen::MatrixXd& UV)
{
  Eigen::MatrixX2d plane;
  StripPicturePlane(shape, cone, V, plane);
  const bool tiled = cone.fit == PictureFit::kTile;
  // The ring's last column of faces closes it: its corners' angles come
  // round to 0 again and are taken one turn on.
  const bool ring = shape.mode == StripMode::kRing;
  UV.resize(3 * F.rows(), 2);
  for (Eigen::Index f = 0; f < F.rows(); ++f) {
    Eigen::Vector3d u, w;
    for (int c = 0; c < 3; ++c) {
      u(c) = plane(F(f, c), 0);
      w(c) = plane(F(f, c), 1);
    }
    if (ring && u.maxCoeff() - u.minCoeff() > cone.repeats / 2.0)
      for (int c = 0; c < 3; ++c)
        if (u(c) < u.maxCoeff() - cone.repeats / 2.0)
          u(c) += cone.repeats;
    const double u_shift = std::floor(u.minCoeff());
    const double w_shift = tiled ? std::floor(w.minCoeff()) : 0.0;
    for (int c = 0; c < 3; ++c) {
      UV(3 * f + c, 0) = u(c) - u_shift;
      UV(3 * f + c, 1) = tiled ? w(c) - w_shift : std::clamp(w(c), 0.0, 1.0);
    }
  }
}

void PicturePixelsNeeded(const StripShape& shape, const ConePicture& cone, double dots_per_mm, int& width,
                         int& height)
{
  const double widest = kTurn * std::max(shape.r1, shape.r2) * 10; // mm
  const double across = std::ceil(widest / cone.repeats * dots_per_mm);
  const double down = std::ceil(cone.tile_slant * 10 * dots_per_mm);
  constexpr double most = 1 << 30;
  width = static_cast<int>(std::clamp(across, 1.0, most));
  height = static_cast<int>(std::clamp(down, 1.0, most));
}

double PictureDotsPerMm(const StripShape& shape, const ConePicture& cone, int picture_width,
                        int picture_height, double most_dots_per_mm)
{
  const double narrowest = kTurn * std::min(shape.r1, shape.r2) * 10; // mm
  const double along = picture_height / (cone.tile_slant * 10);
  const double round =
      narrowest > 0 ? static_cast<double>(picture_width) * cone.repeats / narrowest : most_dots_per_mm;
  return std::min(most_dots_per_mm, std::max(along, round));
}
