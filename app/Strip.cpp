#include "Strip.h"

#include "Pelvanor.h"

Strip MakeStrip(const Design& design)
{
  Strip strip;
  strip.problem = CreateStrip(design.strip, strip.V, strip.F, strip.P, strip.outline);
  UnwarpCylinder(strip.V, strip.F, strip.Vuv);
  return strip;
}
