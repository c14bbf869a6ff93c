// Why no strip can be built, as values: which input, what it is and what
// would work. The program words it for whoever gave the input.
#ifndef PELVANOR_STRIP_PROBLEM_H
#define PELVANOR_STRIP_PROBLEM_H

enum class StripFault {
  kNone,
  kResolutionBelowOne,      // resolution
  kRadiusNotFinite,         // r1, r2
  kHeightNotFinite,         // h
  kCutAngleNotFinite,       // value: the cut angle in radians
  kHeightNotAboveZero,      // h
  kRadiusNegative,          // r1, r2
  kBothEndsPointed,         //
  kHeightOutOfRange,        // h, low and high in cm
  kCircumferenceOutOfRange, // end; value, low and high: circumferences in cm
  kCutAngleOutOfRange,      // value, above low and at most high, in degrees
  kPointedEndConstantAngle, // end: the pointed one
  kTooManySteps,            // value: the cut angle in degrees; steps, budget; the advice
  kGapTooWide,              // value: the gap in cm; rise
  kOutOfMemory,             // steps: about as many as the strip needed
};

struct StripProblem {
  StripFault fault = StripFault::kNone;
  int end = 0;              // the end it is about: 1 the bottom, 2 the top
  double value = 0;         // the value refused, in the unit of low and high
  double low = 0, high = 0; // the range that works
  double r1 = 0, r2 = 0, h = 0;
  int resolution = 0; // samples per turn, as the builder takes them
  // kTooManySteps: the steps the cut needs and those allowed; then either
  // the least cut angle that builds (degrees, exactly the figure of that
  // many significant digits) or, when no angle below 90 would, the
  // resolution to stay below.
  double steps = 0;
  int budget = 0;
  double least_angle = 0;
  int least_angle_digits = 0;
  int most_resolution = 0;
  double rise = 0; // kGapTooWide: cm the narrowest turn rises

  explicit operator bool() const { return fault != StripFault::kNone; }
};

#endif
