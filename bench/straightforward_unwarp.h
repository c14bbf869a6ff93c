// The unroller as first written: the reference face found by scanning F
// from row 0 for every face, the angle through an arc cosine. Kept as the
// baseline the real unroller is measured and checked against.
#ifndef PELVANOR_STRAIGHTFORWARD_UNWARP_H
#define PELVANOR_STRAIGHTFORWARD_UNWARP_H

#include <Eigen/Core>

// Same inputs and output as UnwarpCylinder, for strips in strip order.
void StraightforwardUnwarp(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F, Eigen::MatrixXd& Vuv);

#endif
