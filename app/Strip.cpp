#include "Strip.h"

#include <cmath>
#include <new>

#include "Pelvanor.h"
#include "StripInputs.h"

Strip MakeStrip(const Design& design)
{
  Strip strip;
  MakeStrip(design, strip);
  return strip;
}

namespace {

// Steps the strip of `shape`, whose inputs passed their checks, has: about
// as many as its cut needs, or a turn of the ring.
double StepsOf(const StripShape& shape)
{
  const int cir_res = static_cast<int>(shape.cir_res);
  if (shape.mode == StripMode::kRing)
    return cir_res;
  return StepsNeeded(AngleToTop(shape.r1, shape.r2, shape.h, std::tan(shape.cut_angle), shape.equidistant),
                     cir_res);
}

} // namespace

void MakeStrip(const Design& design, Strip& strip)
{
  try {
    strip.outline.clear();
    // The ring leaves the points as they were; it has none of its own.
    if (design.strip.mode == StripMode::kRing)
      strip.P.resize(0, 3);
    strip.problem = CreateStrip(design.strip, strip.V, strip.F, strip.P, strip.outline);
    UnwarpCylinder(strip.V, strip.F, strip.Vuv);
  } catch (const std::bad_alloc&) {
    // A strip too long for this machine is refused as one too long for the
    // step budget is, and what of it was built goes, for the rest of the run.
    strip.V.resize(0, 3);
    strip.F.resize(0, 3);
    strip.P.resize(0, 3);
    strip.Vuv.resize(0, 3);
    strip.N.resize(0, 3);
    std::vector<int>().swap(strip.outline);
    strip.problem = StripProblem();
    strip.problem.fault = StripFault::kOutOfMemory;
    strip.problem.steps = StepsOf(design.strip);
  }
}
