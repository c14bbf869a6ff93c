// The strip of a design: its mesh, its flat layout and its outline, or why
// it could not be built.
#ifndef PELVANOR_STRIP_H
#define PELVANOR_STRIP_H

#include <Eigen/Core>
#include <vector>

#include "Design.h"
#include "StripProblem.h"

struct Strip {
  Eigen::MatrixXd V;        // vertices, cm
  Eigen::MatrixXi F;        // faces, in strip order
  Eigen::MatrixXd P;        // samples of the spiral cut
  Eigen::MatrixXd Vuv;      // the strip laid flat, one row per row of V
  Eigen::MatrixXd N;        // per-corner normals of V and F, made by the window alone
  std::vector<int> outline; // rim edges, pairs of rows of V; empty for the ring
  StripProblem problem;     // why there is no strip; then every matrix has 0 rows
};

// Builds and unrolls the strip of `design`. Pure: prints nothing and leaves
// the normals to whoever shows the strip. A strip for which memory runs out
// is refused (StripFault::kOutOfMemory), every matrix emptied.
Strip MakeStrip(const Design& design);

// The same into `strip`, replaced whole but for its normals, which are left
// for its shower to make again in their own storage; built in the storage
// it already has where the sizes allow: a long strip rebuilt again and
// again costs more in fresh memory than in its building.
void MakeStrip(const Design& design, Strip& strip);

#endif
