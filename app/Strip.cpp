#include "Strip.h"

#include "Console.h"
#include "Pelvanor.h"
#include "State.h"

std::string BuildStrip(std::vector<int>& outline)
{
  const std::string problem = CreateCylinderWithCut(r1, r2, h, V, F, P, static_cast<int>(cir_res), cut_angle,
                                                    equidistant, outline, gap);
  if (!problem.empty())
    PrintLine("[ERROR] ", problem);
  UnwarpCylinder(V, F, Vuv);
  strip_problem = problem;
  return problem;
}
