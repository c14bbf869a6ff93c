// How the strip winds, in colours: each piece of the template, or each
// turn round the cone, in a colour of its own, on the wound strip and the
// flat layout alike, and where each piece's number goes.
#ifndef PELVANOR_WINDING_H
#define PELVANOR_WINDING_H

#include <Eigen/Core>
#include <vector>

#include "Sheets.h"

// Input: `outline`, the builder's rim edges. Output: `lower` and `upper`,
// the rows of V at each end of each rung, rung 0 first, as the sheets count
// rungs (Sheets::spans); empty for an empty outline.
void RungRows(const std::vector<int>& outline, std::vector<int>& lower, std::vector<int>& upper);

// Input: colour number `k` (from 0). Output: its colour, RGB in [0, 1]:
// light, well apart from its neighbours, repeating after a dozen.
Eigen::RowVector3d WindingColour(int k);

// Inputs: `vertices` (#V), `outline`, `spans` of the pieces (Sheets::spans,
// piece number - 1 for each row), `own` the colour of vertices no piece
// covers. Output: `C` (#V x 3): both ends of each rung in the colour of the
// piece it begins (its last rung, where one piece ends and the next
// begins, in the next one's).
void PieceColours(Eigen::Index vertices, const std::vector<int>& outline,
                  const std::vector<Eigen::Vector2i>& spans, const Eigen::RowVector3d& own,
                  Eigen::MatrixXd& C);

// Inputs: `V` (#V x 3, the strip in space, the cone's axis along y),
// `outline`, `own`. Output: `C` (#V x 3): both ends of each rung in the
// colour of the turn round the axis its lower end lies in, counted from
// the strip's start.
void TurnColours(const Eigen::MatrixXd& V, const std::vector<int>& outline, const Eigen::RowVector3d& own,
                 Eigen::MatrixXd& C);

// Where a piece's number is written on the strip: the rows of V at the
// ends of the piece's middle rung.
struct PieceLabel {
  int number = 0;
  int lower = 0, upper = 0;
};

// Inputs: `outline`, `spans`. Output: one label per piece number.
std::vector<PieceLabel> PieceLabels(const std::vector<int>& outline,
                                    const std::vector<Eigen::Vector2i>& spans);

#endif
