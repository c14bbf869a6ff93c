// Checks shared by the geometry tests: the shapes the rest of the program
// relies on, stated once.
#ifndef PELVANOR_TEST_STRIP_CHECKS_H
#define PELVANOR_TEST_STRIP_CHECKS_H

#include <Eigen/Core>
#include <gtest/gtest.h>
#include <algorithm>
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

// Largest difference between a side's length in space and in the plane,
// relative to that side; sides far shorter than the strip's longest (the
// zero sides at a pointed end) are measured against a millionth of it.
inline double WorstSideError(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F,
                             const Eigen::MatrixXd& Vuv)
{
  double longest = 0;
  for (Eigen::Index i = 0; i < F.rows(); ++i)
    for (int c = 0; c < 3; ++c)
      longest = std::max(longest, (V.row(F(i, c)) - V.row(F(i, (c + 1) % 3))).norm());
  double worst = 0;
  for (Eigen::Index i = 0; i < F.rows(); ++i)
    for (int c = 0; c < 3; ++c) {
      const int a = F(i, c), b = F(i, (c + 1) % 3);
      const double in_space = (V.row(a) - V.row(b)).norm();
      const double in_plane = (Vuv.row(a) - Vuv.row(b)).norm();
      const double scale = std::max(in_space, 1e-6 * longest);
      if (scale > 0)
        worst = std::max(worst, std::abs(in_space - in_plane) / scale);
    }
  return worst;
}

#endif
