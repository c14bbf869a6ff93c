#include "StripInputs.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "Pi.h"

namespace {

constexpr double kTurn = 2 * kPi;

// The lengths, in cm, of a cone that paper can make: a circumference (or 0,
// a pointed end) or a height.
constexpr double kSmallestLength = 0.001;
constexpr double kLargestLength = 100000;

// A circumference comes from a radius times 2 pi, which may land an ulp
// beside the figure the user typed.
bool InLengthRange(double length)
{
  return length >= kSmallestLength * (1 - 1e-12) && length <= kLargestLength * (1 + 1e-12);
}

double Degrees(double radians)
{
  return radians / kPi * 180;
}

// Whether a strip at `degrees` stays inside the step budget, with a few
// steps to spare for the rounding of the angle on its way to radians.
bool FitsTheBudget(double r1, double r2, double h, int cir_res, double degrees, bool equidistant)
{
  const double tan_a = std::tan(degrees / 180 * kPi);
  return tan_a > 0 &&
         StepsNeeded(AngleToTop(r1, r2, h, tan_a, equidistant), cir_res) <= kStripStepBudget - 4.0;
}

// The figure with the fewest significant digits (six at least) that is not
// below `degrees`, lies below 90 and builds within the budget: advice must
// name an angle that works. Into `figure` and `digits`, its value and the
// digits that show it; false when no printed figure works.
bool SmallestWorkingAngle(double r1, double r2, double h, int cir_res, double degrees, bool equidistant,
                          double& figure, int& digits)
{
  for (digits = 6; digits <= 17; ++digits) {
    const double unit = std::pow(10.0, std::floor(std::log10(degrees)) - digits + 1);
    figure = std::ceil(degrees / unit) * unit;
    for (int bump = 0; bump < 10 && figure < 90; ++bump, figure += unit) {
      std::ostringstream out;
      out.precision(digits);
      out << figure;
      const double shown = std::stod(out.str());
      if (shown >= degrees && shown < 90 && FitsTheBudget(r1, r2, h, cir_res, shown, equidistant))
        return true;
    }
  }
  return false;
}

StripProblem Fault(StripFault fault, double r1, double r2, double h, int cir_res)
{
  StripProblem problem;
  problem.fault = fault;
  problem.r1 = r1;
  problem.r2 = r2;
  problem.h = h;
  problem.resolution = cir_res;
  return problem;
}

// The checks every strip and the ring share: the cone and the resolution.
StripProblem ConeProblem(double r1, double r2, double h, int cir_res)
{
  const auto fault = [&](StripFault f) { return Fault(f, r1, r2, h, cir_res); };
  if (cir_res < 1)
    return fault(StripFault::kResolutionBelowOne);
  if (!std::isfinite(r1) || !std::isfinite(r2))
    return fault(StripFault::kRadiusNotFinite);
  if (!std::isfinite(h))
    return fault(StripFault::kHeightNotFinite);
  return StripProblem();
}

// The checks after the cut angle's finiteness: the cone's sizes.
StripProblem SizeProblem(double r1, double r2, double h, int cir_res)
{
  const auto fault = [&](StripFault f) { return Fault(f, r1, r2, h, cir_res); };
  if (h <= 0)
    return fault(StripFault::kHeightNotAboveZero);
  if (r1 < 0 || r2 < 0)
    return fault(StripFault::kRadiusNegative);
  if (r1 == 0 && r2 == 0)
    return fault(StripFault::kBothEndsPointed);
  // Sizes a paper cone can have, and far from where doubles lose the
  // strip's shape or the step budget's arithmetic overflows.
  if (h < kSmallestLength || h > kLargestLength) {
    StripProblem problem = fault(StripFault::kHeightOutOfRange);
    problem.low = kSmallestLength;
    problem.high = kLargestLength;
    return problem;
  }
  for (const double r : {r1, r2})
    if (r != 0 && !InLengthRange(kTurn * r)) {
      StripProblem problem = fault(StripFault::kCircumferenceOutOfRange);
      problem.end = r == r1 ? 1 : 2;
      problem.value = kTurn * r;
      problem.low = kSmallestLength;
      problem.high = kLargestLength;
      return problem;
    }
  return StripProblem();
}

StripProblem InputProblem(double r1, double r2, double h, int cir_res, double cut_angle, bool equidistant,
                          StripMode mode)
{
  StripProblem problem = ConeProblem(r1, r2, h, cir_res);
  if (problem)
    return problem;
  // The ring has no cut, so its angle is no input of it.
  if (mode == StripMode::kSpiral && !std::isfinite(cut_angle)) {
    problem = Fault(StripFault::kCutAngleNotFinite, r1, r2, h, cir_res);
    problem.value = cut_angle;
    return problem;
  }
  problem = SizeProblem(r1, r2, h, cir_res);
  if (problem || mode == StripMode::kRing)
    return problem;
  // Exactly a right angle cuts the cone along one straight seam: the classic
  // development of its lateral surface, one turn wide.
  if (!(cut_angle > 0 && cut_angle <= kPi / 2)) {
    problem = Fault(StripFault::kCutAngleOutOfRange, r1, r2, h, cir_res);
    problem.value = Degrees(cut_angle);
    problem.low = 0;
    problem.high = 90;
    return problem;
  }
  if (!equidistant && (r1 == 0 || r2 == 0)) {
    problem = Fault(StripFault::kPointedEndConstantAngle, r1, r2, h, cir_res);
    problem.end = r1 == 0 ? 1 : 2;
    return problem;
  }
  const double theta_top = AngleToTop(r1, r2, h, std::tan(cut_angle), equidistant);
  if (!(StepsNeeded(theta_top, cir_res) <= kStripStepBudget))
    return BudgetProblem(r1, r2, h, cir_res, cut_angle, equidistant);
  return StripProblem();
}

} // namespace

double AngleToTop(double r1, double r2, double h, double tan_a, bool equidistant)
{
  // tan(a) theta_top = h ln(r2/r1) / (r2 - r1) in the constant-angle mode;
  // log1p keeps that accurate when the radii nearly agree.
  if (equidistant)
    return h / tan_a;
  const double per_radius = r1 == r2 ? 1 / r1 : std::log1p((r2 - r1) / r1) / (r2 - r1);
  return h * per_radius / tan_a;
}

double StepsNeeded(double theta_top, int cir_res)
{
  return 2.0 * cir_res + std::ceil(theta_top / kTurn * cir_res);
}

StripProblem BudgetProblem(double r1, double r2, double h, int cir_res, double cut_angle, bool equidistant)
{
  StripProblem problem = Fault(StripFault::kTooManySteps, r1, r2, h, cir_res);
  problem.value = Degrees(cut_angle);
  problem.steps = StepsNeeded(AngleToTop(r1, r2, h, std::tan(cut_angle), equidistant), cir_res);
  problem.budget = kStripStepBudget;
  // Leave a few steps for rounding so the suggested limit really works.
  const double spare_steps = kStripStepBudget - 4.0 - 2.0 * cir_res;
  bool found = false;
  if (spare_steps > 0) {
    const double theta_top_max = spare_steps * kTurn / cir_res;
    const double tan_min = AngleToTop(r1, r2, h, 1.0, equidistant) / theta_top_max;
    const double degrees = Degrees(std::atan(tan_min));
    // Nudged up so that the rounding of the figure keeps clear of the limit,
    // but never to a right angle.
    const double nudged = degrees + std::min(degrees * 1e-5, (90 - degrees) / 2);
    found = SmallestWorkingAngle(r1, r2, h, cir_res, nudged, equidistant, problem.least_angle,
                                 problem.least_angle_digits);
  }
  if (!found) {
    problem.least_angle = 0;
    problem.least_angle_digits = 0;
    problem.most_resolution = (kStripStepBudget - 4) / 2;
  }
  return problem;
}

StripProblem StripShapeProblem(const StripShape& shape)
{
  const int cir_res = static_cast<int>(shape.cir_res);
  StripProblem problem =
      InputProblem(shape.r1, shape.r2, shape.h, cir_res, shape.cut_angle, shape.equidistant, shape.mode);
  if (!problem && shape.mode == StripMode::kSpiral)
    problem = GapProblem(shape.r1, shape.r2, shape.h, shape.cut_angle, shape.equidistant, shape.gap);
  return problem;
}

StripProblem StripInputProblem(double r1, double r2, double h, int cir_res, double cut_angle,
                               bool equidistant)
{
  return InputProblem(r1, r2, h, cir_res, cut_angle, equidistant,
                      cut_angle == -1 ? StripMode::kRing : StripMode::kSpiral);
}

double StripGap(double h, double gap)
{
  return gap < 0 ? h / 100 : gap;
}

double LeastTurnRise(double r1, double r2, double h, double cut_angle, bool equidistant)
{
  // A strip shorter than one turn climbs at most the height.
  const double tan_a = std::tan(cut_angle);
  if (equidistant)
    return std::min(h, kTurn * tan_a);
  // A turn that starts at radius rho rises rho tan(a) (1 - exp(-k 2 pi)) / k
  // with k = -tan(a) (r2 - r1) / h; it rises least where the cone is
  // narrowest. expm1 keeps the limit 2 pi rho tan(a) of a true cylinder.
  const double k = -tan_a * ((r2 - r1) / h);
  const double per_k = k == 0 ? kTurn : -std::expm1(-k * kTurn) / k;
  return std::min(h, std::min(r1, r2) * tan_a * per_k);
}

StripProblem GapProblem(double r1, double r2, double h, double cut_angle, bool equidistant, double gap)
{
  if (gap < 0 || cut_angle == -1)
    return StripProblem();
  const double rise = LeastTurnRise(r1, r2, h, cut_angle, equidistant);
  if (gap < rise)
    return StripProblem();
  StripProblem problem = Fault(StripFault::kGapTooWide, r1, r2, h, 0);
  problem.value = gap;
  problem.rise = rise;
  return problem;
}
