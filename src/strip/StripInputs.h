// What the builder can make: the checks of a strip's inputs, decided from
// the inputs alone without walking the cut, and the sizes they lead to.
#ifndef PELVANOR_STRIP_INPUTS_H
#define PELVANOR_STRIP_INPUTS_H

#include "StripProblem.h"
#include "StripShape.h"

// The builder gives up on a cut curve that needs more steps than this to
// reach the top.
constexpr int kStripStepBudget = 1000000;

// Why no strip can be built from `shape`, or no fault when it can: the
// cone, the resolution, the cut angle and the step budget, then the gap.
StripProblem StripShapeProblem(const StripShape& shape);

// The same checks for the builder's own arguments, the gap aside: a cut
// angle of exactly -1 stands for the plain ring.
StripProblem StripInputProblem(double r1, double r2, double h, int cir_res, double cut_angle,
                               bool equidistant);

// The gap between turns that the builder uses for `gap` (cm; negative: a
// hundredth of the height `h`), in cm.
double StripGap(double h, double gap);

// Height the cut climbs in the turn where it climbs least, or the whole
// height for a strip shorter than a turn (cm), for inputs that
// StripInputProblem accepts with a cut angle in (0, pi/2]. A gap must stay
// below it, or the strip has no width left there.
double LeastTurnRise(double r1, double r2, double h, double cut_angle, bool equidistant);

// Why `gap` (cm, as the builder takes it) leaves no strip for inputs that
// StripInputProblem accepts, or no fault.
StripProblem GapProblem(double r1, double r2, double h, double cut_angle, bool equidistant, double gap);

// Angle past the bottom rim at which the cut meets the top, for inputs that
// passed the checks before the budget's; `tan_a` is the cut angle's tangent.
double AngleToTop(double r1, double r2, double h, double tan_a, bool equidistant);

// Steps a strip whose cut meets the top at `theta_top` needs at `cir_res`
// samples per turn: one turn before the cut leaves the bottom, the climb,
// and one more turn of vertices after the top.
double StepsNeeded(double theta_top, int cir_res);

// The refusal of a cut that needs more steps than the budget allows, with
// the advice that would work, for inputs that passed the other checks.
StripProblem BudgetProblem(double r1, double r2, double h, int cir_res, double cut_angle, bool equidistant);

#endif
