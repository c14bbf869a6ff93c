// What a user wants to know of a flat strip before cutting it.
#ifndef PELVANOR_STRIP_FACTS_H
#define PELVANOR_STRIP_FACTS_H

#include <Eigen/Core>
#include <vector>

// The figures, in cm.
struct StripFacts {
  double turns = 0;       // times the strip goes round the axis
  double length = 0;      // along the middle between its rims
  double least_width = 0; // across the strip, where both rims lie between the ends
  double greatest_width = 0;
};

// Facts of the strip of `V`, `Vuv` and `outline` (as for MakeSheets) with
// `cir_res` samples per turn; all 0 when `outline` is empty.
void MeasureStrip(const Eigen::MatrixXd& V, const Eigen::MatrixXd& Vuv, const std::vector<int>& outline,
                  double h, double gap, int cir_res, StripFacts& facts);

#endif
