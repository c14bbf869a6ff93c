#include "Pelvanor.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "Pi.h"
#include "SpiralCut.h"

namespace {

constexpr double kTurn = 2 * kPi;

void CreatePlainCylinder(double r1, double r2, double h, int cir_res, Eigen::MatrixXd& V, Eigen::MatrixXi& F)
{
  V.resize(2 * cir_res, 3);
  F.resize(2 * cir_res, 3);
  for (int i = 0; i < cir_res; ++i) {
    const double a = ((2 * i) * kPi) / cir_res;
    const int j = (i + 1) % cir_res;
    V.row(2 * i) << r1 * std::cos(a), r1 * std::sin(a), 0;
    V.row(2 * i + 1) << r2 * std::cos(a), r2 * std::sin(a), h;
    F.row(2 * i) << 2 * i, 2 * i + 1, 2 * j;
    F.row(2 * i + 1) << 2 * i + 1, 2 * j + 1, 2 * j;
  }
}

void ClearStrip(Eigen::MatrixXd& V, Eigen::MatrixXi& F, Eigen::MatrixXd& P)
{
  V.resize(0, 3);
  F.resize(0, 3);
  P.resize(0, 3);
}

// Writes row r of M, growing M when the predicted size falls short.
template <typename Matrix, typename Row> void PutRow(Matrix& M, Eigen::Index r, const Row& row)
{
  if (r >= M.rows())
    M.conservativeResize(std::max<Eigen::Index>(2 * M.rows(), r + 1), Eigen::NoChange);
  M.row(r) = row;
}

// Keeps the first `rows` rows of M; free when the prediction held.
template <typename Matrix> void Shrink(Matrix& M, Eigen::Index rows)
{
  if (M.rows() != rows)
    M.conservativeResize(rows, Eigen::NoChange);
}

double StepAngle(int i, int cir_res)
{
  return -kTurn + ((2 * i) * kPi) / cir_res;
}

// The first step whose angle is not below 0 (rounding can put step cir_res
// just below it).
int FirstStepFromZero(int cir_res)
{
  int i = cir_res - 1;
  while (StepAngle(i, cir_res) < 0)
    ++i;
  return i;
}

// The first step whose lower sample lies on the top, found with the very
// samples the builder takes, searched from `estimate`; the height never
// falls as the angle grows. The step budget when the top lies beyond it.
int PredictTopStep(const SpiralCut& cut, int cir_res, double estimate)
{
  const auto top = [&](int i) {
    double height, radius;
    Sample(cut, StepAngle(i, cir_res), height, radius);
    return height == cut.h;
  };
  const int last = kStripStepBudget - 1;
  int hi = static_cast<int>(std::clamp(estimate, 1.0, static_cast<double>(last)));
  for (int jump = 1; !top(hi); jump *= 2) {
    if (hi == last)
      return kStripStepBudget;
    hi = std::min(last, hi + jump);
  }
  int lo = 0; // at the start the cut lies on the bottom
  while (hi - lo > 1) {
    const int mid = lo + (hi - lo) / 2;
    (top(mid) ? hi : lo) = mid;
  }
  return hi;
}

} // namespace

Eigen::Vector3d SampleOnSpiral(double r1, double r2, double h, double cut_angle, double theta,
                               double& sample_height, double& sample_radius, bool equidistant)
{
  return Sample(MakeSpiralCut(r1, r2, h, cut_angle, equidistant), theta, sample_height, sample_radius);
}

StripProblem CreateStrip(const StripShape& shape, Eigen::MatrixXd& V, Eigen::MatrixXi& F, Eigen::MatrixXd& P,
                         std::vector<int>& outline)
{
  const StripProblem problem = StripShapeProblem(shape);
  if (problem) {
    ClearStrip(V, F, P);
    return problem;
  }
  const double r1 = shape.r1, r2 = shape.r2, h = shape.h, cut_angle = shape.cut_angle;
  const bool equidistant = shape.equidistant;
  const int cir_res = static_cast<int>(shape.cir_res);
  if (shape.mode == StripMode::kRing) {
    CreatePlainCylinder(r1, r2, h, cir_res, V, F);
    return StripProblem();
  }

  const SpiralCut cut = MakeSpiralCut(r1, r2, h, cut_angle, equidistant);
  const double offset = StripGap(h, shape.gap);

  // The outputs are sized for the step at which the lower rim will reach the
  // top and written in place: a long strip's temporary lists would cost more
  // in fresh memory than its sampling. Should rounding put the top elsewhere,
  // the outputs grow or shrink to the loop's own result.
  const double estimate =
      StepsNeeded(AngleToTop(r1, r2, h, std::tan(cut_angle), equidistant), cir_res) - cir_res;
  const int top_step = PredictTopStep(cut, cir_res, estimate);
  V.resize(2 * static_cast<Eigen::Index>(top_step + cir_res), 3);
  F.resize(2 * static_cast<Eigen::Index>(top_step) - 1, 3);
  P.resize(std::max(0, top_step - FirstStepFromZero(cir_res)), 3);
  const size_t outline_size = outline.size();
  outline.reserve(outline_size + 4 * static_cast<size_t>(top_step));

  Eigen::Index vertices = 0, points = 0, faces_done = 0;
  Eigen::RowVector3i pending = Eigen::RowVector3i::Zero(); // the newest face: it joins F once another follows
  bool any_face = false;
  const auto add_face = [&](int a, int b, int c) {
    if (any_face)
      PutRow(F, faces_done++, pending);
    pending << a, b, c;
    any_face = true;
  };

  double theta = -kTurn;
  int i = 0;
  int stop = -1;
  int budget = kStripStepBudget;
  while ((stop == -1 || i < stop) && budget > 0) {
    --budget;
    double height, radius;
    const Eigen::Vector3d lower = Sample(cut, theta, height, radius);
    if (theta >= 0 && height < h)
      PutRow(P, points++, lower.transpose());
    PutRow(V, vertices++, lower.transpose());
    if (height == h && stop == -1)
      stop = i + cir_res;
    Eigen::Vector3d upper = Sample(cut, theta + kTurn, height, radius);
    upper.y() -= offset;
    PutRow(V, vertices++, upper.transpose());
    if (stop == -1) {
      outline.insert(outline.end(), {2 * i, 2 * i + 2, 2 * i + 1, 2 * i + 3});
      add_face(2 * i, 2 * i + 2, 2 * i + 1);
      add_face(2 * i + 1, 2 * i + 2, 2 * i + 3);
    }
    ++i;
    theta = StepAngle(i, cir_res);
  }
  if (stop == -1 || i < stop) {
    // Only rounding at the very edge of the budget gets here: the up-front
    // estimate refuses everything clearly beyond it.
    outline.resize(outline_size);
    ClearStrip(V, F, P);
    return BudgetProblem(r1, r2, h, cir_res, cut_angle, equidistant);
  }
  Shrink(V, vertices);
  Shrink(P, points);
  Shrink(F, faces_done); // the last face, still pending, is left out
  // The check names each row as faces[i], the triangles as they were made.
  const struct {
    const Eigen::MatrixXi& F;
    auto operator[](Eigen::Index i) const { return F.row(i); }
  } faces{F};
  for (Eigen::Index i = 0; i < F.rows(); ++i) {
    // The condition is spelled as the assertion has always reported it.
    // clang-format off
    assert(faces[i](0)>=0 && faces[i](0)<V.rows() && faces[i](1)>=0 && faces[i](1)<V.rows() && faces[i](2)>=0 && faces[i](2)<V.rows());
    // clang-format on
  }
  // The last face's rim edges reach past the lower rim's end.
  outline.resize(outline.size() - 4);
  return StripProblem();
}

StripProblem CreateCylinderWithCut(double r1, double r2, double h, Eigen::MatrixXd& V, Eigen::MatrixXi& F,
                                   Eigen::MatrixXd& P, int cir_res, double cut_angle, bool equidistant,
                                   std::vector<int>& outline, double gap)
{
  StripShape shape;
  shape.r1 = r1;
  shape.r2 = r2;
  shape.h = h;
  shape.cir_res = cir_res;
  shape.cut_angle = cut_angle;
  shape.equidistant = equidistant;
  shape.mode = cut_angle == -1 ? StripMode::kRing : StripMode::kSpiral;
  shape.gap = gap;
  return CreateStrip(shape, V, F, P, outline);
}
