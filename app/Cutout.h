#ifndef PELVANOR_CUTOUT_H
#define PELVANOR_CUTOUT_H

#include <Eigen/Core>
#include <iosfwd>
#include <string>
#include <vector>

#include "ReplaceFile.h"

// Why the layout `Vuv` cannot go on the A4 page (the fit error line without
// its "[ERROR] "), or an empty string when it fits.
std::string CutoutProblem(const Eigen::MatrixXd& Vuv);

// Writes the PostScript page that draws the pairs of `outline` (rows of
// `Vuv`) at true size, 5 points in from the lower left corner.
void WriteCutoutPage(std::ostream& out, const Eigen::MatrixXd& Vuv, const std::vector<int>& outline);

// Writes the cutout of `outline` over `Vuv` to `outputfile`, or prints one
// "[ERROR] " line saying why not, which also goes to `said` when given. An
// empty layout (a refused strip) writes nothing and says nothing more.
// Returns whether the file was written.
bool WritePostScriptCutout(const std::string& outputfile, const Eigen::MatrixXd& Vuv,
                           const std::vector<int>& outline, std::string* said = nullptr);

#endif
