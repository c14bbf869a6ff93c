// The spiral cut worked out once for a cone, so that walking it repeats no
// work per sample. Sampling through it does the very same floating-point
// operations as working it out per sample.
#ifndef PELVANOR_SPIRAL_CUT_H
#define PELVANOR_SPIRAL_CUT_H

#include <Eigen/Core>
#include <algorithm>
#include <cmath>

// Below this relative difference of the radii the closed form of the cone's
// cut loses too many digits to cancellation, so the cut is evaluated through
// expm1 instead. At the switch both forms agree to about 1e-13 of the height.
constexpr double kNearCylinder = 1e-3;

inline bool NearlyEqualRadii(double r1, double r2)
{
  return std::abs(r2 - r1) <= kNearCylinder * std::max(std::abs(r1), std::abs(r2));
}

struct SpiralCut {
  double r1, h, tan_a, slope, k, q;
  enum Mode { kEquidistant, kNearCylinderMode, kCone } mode;
};

inline SpiralCut MakeSpiralCut(double r1, double r2, double h, double cut_angle, bool equidistant)
{
  SpiralCut cut;
  cut.r1 = r1;
  cut.h = h;
  cut.tan_a = std::tan(cut_angle);
  cut.slope = (r2 - r1) / h;
  cut.k = (-cut.tan_a) * cut.slope;
  cut.q = (cut.tan_a * r1) / cut.k;
  cut.mode = equidistant                ? SpiralCut::kEquidistant
             : NearlyEqualRadii(r1, r2) ? SpiralCut::kNearCylinderMode
                                        : SpiralCut::kCone;
  return cut;
}

// Point of `cut` at angle `theta`; its height and the radius there into
// `sample_height` and `sample_radius`.
inline Eigen::Vector3d Sample(const SpiralCut& cut, double theta, double& sample_height,
                              double& sample_radius)
{
  double z;
  switch (cut.mode) {
  case SpiralCut::kEquidistant:
    z = cut.tan_a * theta;
    break;
  case SpiralCut::kNearCylinderMode: {
    // q - q exp(-k theta) rewritten as tan(a) r1 theta expm1(x) / x with
    // x = -k theta; at x = 0 this is the helix of a true cylinder.
    const double x = (-cut.k) * theta;
    z = cut.tan_a * cut.r1 * theta * (x == 0 ? 1.0 : std::expm1(x) / x);
    break;
  }
  default:
    z = cut.q - cut.q * std::exp((-cut.k) * theta);
    break;
  }
  if (z < 0)
    z = 0;
  else if (z > cut.h)
    z = cut.h;
  sample_height = z;
  sample_radius = cut.r1 + cut.slope * z;
  return Eigen::Vector3d(sample_radius * std::sin(theta), z, sample_radius * std::cos(theta));
}

#endif
