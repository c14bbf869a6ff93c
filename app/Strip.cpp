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

// A matrix's storage and shape before a build.
struct Footprint {
  const void* data;
  Eigen::Index rows, cols;
};

template <typename Matrix> Footprint FootprintOf(const Matrix& m)
{
  return {m.data(), m.rows(), m.cols()};
}

// Empties `m` after a build that ran out of memory. Eigen's resize frees a
// matrix's storage before it allocates the new, and keeps the freed pointer
// when that fails; such a matrix looks as it did before the build, so one
// that does is forgotten rather than freed twice. (One the build had not
// reached yet is forgotten too, its storage lost: the price of building in
// place, paid only when memory ran out.)
template <typename Matrix> void Discard(Matrix& m, const Footprint& before)
{
  if (m.data() && m.data() == before.data && m.rows() == before.rows && m.cols() == before.cols)
    new (&m) Matrix(0, 3);
  else
    m.resize(0, 3);
}

} // namespace

void MakeStrip(const Design& design, Strip& strip)
{
  const Footprint V = FootprintOf(strip.V), F = FootprintOf(strip.F), P = FootprintOf(strip.P),
                  Vuv = FootprintOf(strip.Vuv);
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
    Discard(strip.V, V);
    Discard(strip.F, F);
    Discard(strip.P, P);
    Discard(strip.Vuv, Vuv);
    strip.N.resize(0, 3); // the window's, untouched by the build
    std::vector<int>().swap(strip.outline);
    strip.problem = StripProblem();
    strip.problem.fault = StripFault::kOutOfMemory;
    strip.problem.steps = StepsOf(design.strip);
  }
}
