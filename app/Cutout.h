#ifndef PELVANOR_CUTOUT_H
#define PELVANOR_CUTOUT_H

#include <Eigen/Core>
#include <iosfwd>
#include <string>
#include <vector>

#include "Console.h"
#include "ReplaceFile.h"

// Why the layout `Vuv` cannot go on the A4 page (the fit error line without
// its "[ERROR] "), or an empty string when it fits.
std::string CutoutProblem(const Eigen::MatrixXd& Vuv);

// Writes the PostScript page that draws the pairs of `outline` (rows of
// `Vuv`) at true size, 5 points in from the lower left corner.
void WriteCutoutPage(std::ostream& out, const Eigen::MatrixXd& Vuv, const std::vector<int>& outline);

// Where WriteCutoutPage puts the point (u, v) of `Vuv`'s plane, in points
// from the page's lower left corner: origin + (scale.x u, scale.y v).
void CutoutFrame(const Eigen::MatrixXd& Vuv, Eigen::Vector2d& origin, Eigen::Vector2d& scale);

enum class CutoutOutcome { kWritten, kNoStrip, kDoesNotFit, kNotWritten };

// Writes the cutout of `outline` over `Vuv` to `outputfile`, or adds one
// "[ERROR] " line to `lines` saying why not. An empty layout (a refused
// strip) writes nothing and says nothing more. Returns what happened.
// `under` is PostScript drawn before the strip (its picture), none by
// default.
CutoutOutcome WritePostScriptCutout(const std::string& outputfile, const Eigen::MatrixXd& Vuv,
                                    const std::vector<int>& outline, ConsoleLines& lines,
                                    const std::string& under = "");

#endif
