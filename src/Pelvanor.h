// Geometry of the wound strip: the spiral cut, the strip mesh along it and its
// unrolling into the plane. Pure functions: no I/O, no state between calls.
#ifndef PELVANOR_GEOMETRY_H
#define PELVANOR_GEOMETRY_H

#include <Eigen/Core>
#include <string>
#include <vector>

// The builder gives up on a cut curve that needs more steps than this to
// reach the top.
constexpr int kStripStepBudget = 1000000;

// Point of the spiral cut at angle `theta` (radians, any sign) around the
// y axis of a truncated cone with radius `r1` at y = 0 and `r2` at y = `h`.
// `cut_angle` is the climb against the horizontal circles; `equidistant`
// makes every turn rise by the same height instead of keeping the angle.
// Outputs: `sample_height` in [0, h] (exactly h once past the top) and
// `sample_radius`, the radius there. Returns (radius sin theta, height,
// radius cos theta).
Eigen::Vector3d SampleOnSpiral(double r1, double r2, double h, double cut_angle, double theta,
                               double& sample_height, double& sample_radius, bool equidistant);

// Why no strip can be built from these inputs, in a user's words (with the
// range that would work), or an empty string when they are fine. Decided
// from the parameters alone, without walking the cut curve.
std::string StripInputProblem(double r1, double r2, double h, int cir_res, double cut_angle,
                              bool equidistant);

// Builds the strip between the spiral cut and the same cut one turn later.
// Inputs: radii `r1`, `r2`, height `h`, `cir_res` samples per turn,
// `cut_angle` in radians (exactly -1 builds a plain closed cylinder about
// the z axis instead), `equidistant` mode. Outputs, replaced whole: `V`
// vertices (row 2i lower rim, 2i+1 upper rim of step i), `F` faces in strip
// order, `P` samples of the cut curve; pairs of rim edges are appended to
// `outline`. `gap` (cm) lowers the upper rim, so that adjacent turns of the
// wound strip stand that far apart; a negative gap keeps the usual hundredth
// of the height. Returns an empty string, or the reason the input was
// refused, in which case `V`, `F`, `P` are left with 0 rows and `outline`
// untouched.
std::string CreateCylinderWithCut(double r1, double r2, double h, Eigen::MatrixXd& V, Eigen::MatrixXi& F,
                                  Eigen::MatrixXd& P, int cir_res, double cut_angle, bool equidistant,
                                  std::vector<int>& outline, double gap = -1);

// The gap between turns that the builder uses for `gap` (see above), in cm.
double StripGap(double h, double gap);

// Height the cut climbs in the turn where it climbs least, or the whole
// height for a strip shorter than a turn (cm), for
// inputs that StripInputProblem accepts with a cut angle in (0, pi/2). A gap
// must stay below it, or the strip has no width left there.
double LeastTurnRise(double r1, double r2, double h, double cut_angle, bool equidistant);

// Why `gap` (cm, as the builder takes it) leaves no strip for inputs that
// StripInputProblem accepts, or "".
std::string GapProblem(double r1, double r2, double h, double cut_angle, bool equidistant, double gap);

// The product the first face is laid down with:
// (a.x b.z - a.z b.y, a.x b.z - a.z b.x, a.x b.y - a.y b.x). Not the textbook
// cross product; the orientation of every layout depends on this one.
Eigen::Vector3d Cross(const Eigen::Vector3d& a, const Eigen::Vector3d& b);

// Unrolls the faces `F` of `V`, walked in strip order, into the plane.
// Output `Vuv`: one row per row of `V`, (u, v, 0); rows no face uses stay 0.
// Every side keeps its length. A face that brings no new vertex (the seam of
// a closed ring) is left out of the layout; a side of length zero places its
// vertex on its neighbour.
void UnwarpCylinder(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F, Eigen::MatrixXd& Vuv);

#endif
