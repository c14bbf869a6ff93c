// Geometry of the wound strip: the spiral cut, the strip mesh along it and its
// unrolling into the plane. Pure functions: no I/O, no state between calls.
#ifndef PELVANOR_GEOMETRY_H
#define PELVANOR_GEOMETRY_H

#include <Eigen/Core>
#include <vector>

#include "StripInputs.h"
#include "StripProblem.h"
#include "StripShape.h"

// Point of the spiral cut at angle `theta` (radians, any sign) around the
// y axis of a truncated cone with radius `r1` at y = 0 and `r2` at y = `h`.
// `cut_angle` is the climb against the horizontal circles; `equidistant`
// makes every turn rise by the same height instead of keeping the angle.
// Outputs: `sample_height` in [0, h] (exactly h once past the top) and
// `sample_radius`, the radius there. Returns (radius sin theta, height,
// radius cos theta).
Eigen::Vector3d SampleOnSpiral(double r1, double r2, double h, double cut_angle, double theta,
                               double& sample_height, double& sample_radius, bool equidistant);

// Builds the strip of `shape`: between the spiral cut and the same cut one
// turn later, or the plain closed ring about the z axis. Outputs, replaced
// whole: `V` vertices (row 2i lower rim, 2i+1 upper rim of step i), `F`
// faces in strip order, `P` samples of the cut curve; pairs of rim edges
// are appended to `outline`. The gap lowers the upper rim, so that adjacent
// turns of the wound strip stand that far apart. Returns no fault, or why
// the shape was refused, in which case `V`, `F`, `P` are left with 0 rows
// and `outline` untouched. The ring leaves `P` and `outline` as they were.
StripProblem CreateStrip(const StripShape& shape, Eigen::MatrixXd& V, Eigen::MatrixXi& F, Eigen::MatrixXd& P,
                         std::vector<int>& outline);

// CreateStrip with the shape given as its parts: radii `r1`, `r2`, height
// `h`, `cir_res` samples per turn, `cut_angle` in radians (exactly -1 builds
// the plain ring), `equidistant` mode, and `gap` in cm (negative: a
// hundredth of the height).
StripProblem CreateCylinderWithCut(double r1, double r2, double h, Eigen::MatrixXd& V, Eigen::MatrixXi& F,
                                   Eigen::MatrixXd& P, int cir_res, double cut_angle, bool equidistant,
                                   std::vector<int>& outline, double gap = -1);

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
