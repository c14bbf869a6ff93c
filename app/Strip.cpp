#include "Strip.h"

#include "Pelvanor.h"

Strip MakeStrip(const Design& design)
{
  Strip strip;
  MakeStrip(design, strip);
  return strip;
}

void MakeStrip(const Design& design, Strip& strip)
{
  strip.outline.clear();
  // The ring leaves the points as they were; it has none of its own.
  if (design.strip.mode == StripMode::kRing)
    strip.P.resize(0, 3);
  strip.problem = CreateStrip(design.strip, strip.V, strip.F, strip.P, strip.outline);
  UnwarpCylinder(strip.V, strip.F, strip.Vuv);
}
