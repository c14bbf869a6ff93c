// Checks shared by the geometry tests: the shapes the rest of the program
// relies on, stated once.
#ifndef PELVANOR_TEST_STRIP_CHECKS_H
#define PELVANOR_TEST_STRIP_CHECKS_H

#include <Eigen/Core>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

// Every row after the first shares exactly two vertices with the rows before
// it and brings one new vertex.
inline ::testing::AssertionResult InStripOrder(const Eigen::MatrixXi& F, Eigen::Index vertices)
{
  std::vector<char> seen(static_cast<size_t>(vertices), 0);
  for (Eigen::Index i = 0; i < F.rows(); ++i) {
    int old = 0;
    for (int c = 0; c < 3; ++c) {
      if (F(i, c) < 0 || F(i, c) >= vertices)
        return ::testing::AssertionFailure() << "row " << i << " names vertex " << F(i, c);
      old += seen[static_cast<size_t>(F(i, c))];
    }
    if (i > 0 && old != 2)
      return ::testing::AssertionFailure() << "row " << i << " shares " << old << " vertices";
    for (int c = 0; c < 3; ++c)
      seen[static_cast<size_t>(F(i, c))] = 1;
  }
  return ::testing::AssertionSuccess();
}

// The error that rounding alone leaves on a side of the layout `Vuv` of
// `F`. Each face is placed from the side it shares with the face before,
// and that side's length error passes on whole to the new sides, so the
// roundings of the placements, each of the size of an ulp of the largest
// coordinate, add up along the chain as a random walk: about the square
// root of its length times one rounding.
inline double ChainRounding(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F, const Eigen::MatrixXd& Vuv)
{
  if (F.rows() == 0)
    return 0;
  const double extent = std::max(V.cwiseAbs().maxCoeff(), Vuv.leftCols(2).cwiseAbs().maxCoeff());
  return std::numeric_limits<double>::epsilon() * extent * std::sqrt(static_cast<double>(F.rows()));
}

// Largest difference between a side's length in space and in the plane,
// beyond `allowance` (cm), relative to the longest side of its face. Very
// flat strips are chains of slivers whose short sides are far below a
// cutter's reach; measured against the face, the error is what the paper
// shows.
inline double WorstSideError(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F, const Eigen::MatrixXd& Vuv,
                             double allowance = 0)
{
  double worst = 0;
  for (Eigen::Index i = 0; i < F.rows(); ++i) {
    double longest = 0, error = 0;
    for (int c = 0; c < 3; ++c) {
      const int a = F(i, c), b = F(i, (c + 1) % 3);
      const double in_space = (V.row(a) - V.row(b)).norm();
      const double in_plane = (Vuv.row(a) - Vuv.row(b)).norm();
      longest = std::max(longest, in_space);
      error = std::max(error, std::abs(in_space - in_plane) - allowance);
    }
    if (longest > 0)
      worst = std::max(worst, error / longest);
  }
  return worst;
}

#endif
