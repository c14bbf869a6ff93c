#include "Winding.h"

#include <algorithm>
#include <cmath>

#include "Pi.h"

void RungRows(const std::vector<int>& outline, std::vector<int>& lower, std::vector<int>& upper)
{
  lower.clear();
  upper.clear();
  const size_t steps = outline.size() / 4;
  if (steps == 0)
    return;
  // Each step of the outline continues both rims: lower edge, upper edge.
  lower.push_back(outline[0]);
  upper.push_back(outline[2]);
  for (size_t i = 0; i < steps; ++i) {
    lower.push_back(outline[4 * i + 1]);
    upper.push_back(outline[4 * i + 3]);
  }
}

Eigen::RowVector3d WindingColour(int k)
{
  // Hues a golden angle apart: any two neighbours differ plainly.
  static const double palette[12][3] = {{0.95, 0.55, 0.45}, {0.45, 0.70, 0.95}, {0.95, 0.85, 0.40},
                                        {0.55, 0.85, 0.55}, {0.80, 0.55, 0.90}, {0.95, 0.65, 0.25},
                                        {0.40, 0.80, 0.80}, {0.90, 0.50, 0.70}, {0.70, 0.80, 0.40},
                                        {0.60, 0.60, 0.95}, {0.85, 0.75, 0.60}, {0.50, 0.75, 0.65}};
  const double* c = palette[((k % 12) + 12) % 12];
  return Eigen::RowVector3d(c[0], c[1], c[2]);
}

namespace {

// Input: `C` of `vertices` rows. Output: C with every row `own`.
void Fill(Eigen::Index vertices, const Eigen::RowVector3d& own, Eigen::MatrixXd& C)
{
  C.resize(vertices, 3);
  C.rowwise() = own;
}

void PutRung(Eigen::MatrixXd& C, int lower, int upper, const Eigen::RowVector3d& colour)
{
  if (lower >= 0 && lower < C.rows())
    C.row(lower) = colour;
  if (upper >= 0 && upper < C.rows())
    C.row(upper) = colour;
}

} // namespace

void PieceColours(Eigen::Index vertices, const std::vector<int>& outline,
                  const std::vector<Eigen::Vector2i>& spans, const Eigen::RowVector3d& own,
                  Eigen::MatrixXd& C)
{
  Fill(vertices, own, C);
  std::vector<int> lower, upper;
  RungRows(outline, lower, upper);
  const int rungs = static_cast<int>(lower.size());
  for (size_t p = 0; p < spans.size(); ++p) {
    const int a = std::max(0, spans[p].x()), b = std::min(rungs - 1, spans[p].y());
    for (int j = a; j <= b; ++j)
      PutRung(C, lower[j], upper[j], WindingColour(static_cast<int>(p)));
  }
  // Later pieces overwrote the rungs where they begin: each shared rung
  // has the colour of the piece it begins.
}

void TurnColours(const Eigen::MatrixXd& V, const std::vector<int>& outline, const Eigen::RowVector3d& own,
                 Eigen::MatrixXd& C)
{
  Fill(V.rows(), own, C);
  std::vector<int> lower, upper;
  RungRows(outline, lower, upper);
  if (lower.empty())
    return;
  // A point at angle t round the axis lies at (r sin t, y, r cos t); the
  // angle is followed from rung to rung, so that it keeps counting.
  const auto angle = [&](int row) { return std::atan2(V(row, 0), V(row, 2)); };
  double previous = angle(lower[0]), unwrapped = 0;
  for (size_t j = 0; j < lower.size(); ++j) {
    const double now = angle(lower[j]);
    double step = now - previous;
    step -= 2 * kPi * std::round(step / (2 * kPi));
    unwrapped += j == 0 ? 0 : step;
    previous = now;
    const int turn = static_cast<int>(std::floor(std::abs(unwrapped) / (2 * kPi) + 1e-9));
    PutRung(C, lower[j], upper[j], WindingColour(turn));
  }
}

std::vector<PieceLabel> PieceLabels(const std::vector<int>& outline,
                                    const std::vector<Eigen::Vector2i>& spans)
{
  std::vector<int> lower, upper;
  RungRows(outline, lower, upper);
  std::vector<PieceLabel> labels;
  const int rungs = static_cast<int>(lower.size());
  for (size_t p = 0; p < spans.size() && rungs > 0; ++p) {
    const int middle = std::clamp((spans[p].x() + spans[p].y()) / 2, 0, rungs - 1);
    labels.push_back({static_cast<int>(p) + 1, lower[middle], upper[middle]});
  }
  return labels;
}
