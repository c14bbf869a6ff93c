#include "Pelvanor.h"

#include <Eigen/Geometry>
#include <algorithm>
#include <cassert>
#include <cmath>
#include <sstream>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTurn = 2 * kPi;

// Below this relative difference of the radii the closed form of the cone's
// cut loses too many digits to cancellation, so the cut is evaluated through
// expm1 instead. At the switch both forms agree to about 1e-13 of the height.
constexpr double kNearCylinder = 1e-3;

bool NearlyEqualRadii(double r1, double r2)
{
  return std::abs(r2 - r1) <= kNearCylinder * std::max(std::abs(r1), std::abs(r2));
}

// The constants of one spiral cut, worked out once so that walking the cut
// repeats no work per sample. Sampling through them does the very same
// floating-point operations as working them out per sample.
struct SpiralCut {
  double r1, h, tan_a, slope, k, q;
  enum Mode { kEquidistant, kNearCylinderMode, kCone } mode;
};

SpiralCut MakeSpiralCut(double r1, double r2, double h, double cut_angle, bool equidistant)
{
  SpiralCut cut;
  cut.r1 = r1;
  cut.h = h;
  cut.tan_a = std::tan(cut_angle);
  cut.slope = (r2 - r1) / h;
  cut.k = (-cut.tan_a) * cut.slope;
  cut.q = (cut.tan_a * r1) / cut.k;
  cut.mode = equidistant                ? SpiralCut::kEquidistant
             : NearlyEqualRadii(r1, r2) ? SpiralCut::kNearCylinderMode
                                        : SpiralCut::kCone;
  return cut;
}

inline Eigen::Vector3d Sample(const SpiralCut& cut, double theta, double& sample_height,
                              double& sample_radius)
{
  double z;
  switch (cut.mode) {
  case SpiralCut::kEquidistant:
    z = cut.tan_a * theta;
    break;
  case SpiralCut::kNearCylinderMode: {
    // q - q exp(-k theta) rewritten as tan(a) r1 theta expm1(x) / x with
    // x = -k theta; at x = 0 this is the helix of a true cylinder.
    const double x = (-cut.k) * theta;
    z = cut.tan_a * cut.r1 * theta * (x == 0 ? 1.0 : std::expm1(x) / x);
    break;
  }
  default:
    z = cut.q - cut.q * std::exp((-cut.k) * theta);
    break;
  }
  if (z < 0)
    z = 0;
  else if (z > cut.h)
    z = cut.h;
  sample_height = z;
  sample_radius = cut.r1 + cut.slope * z;
  return Eigen::Vector3d(sample_radius * std::sin(theta), z, sample_radius * std::cos(theta));
}

// The lengths, in cm, of a cone that paper can make: a circumference (or 0,
// a pointed end) or a height.
constexpr double kSmallestLength = 0.001;
constexpr double kLargestLength = 100000;

// A circumference comes from a radius times 2 pi, which may land an ulp
// beside the figure the user typed.
bool InLengthRange(double length)
{
  return length >= kSmallestLength * (1 - 1e-12) && length <= kLargestLength * (1 + 1e-12);
}

template <typename T> std::string Number(T value)
{
  std::ostringstream out;
  out << value;
  return out.str();
}

double Degrees(double radians)
{
  return radians / kPi * 180;
}

// Angle past the bottom rim at which the cut meets the top, for inputs that
// passed the basic checks. tan(a) theta_top = h ln(r2/r1) / (r2 - r1) in the
// constant-angle mode; log1p keeps that accurate when the radii nearly agree.
double AngleToTop(double r1, double r2, double h, double tan_a, bool equidistant)
{
  if (equidistant)
    return h / tan_a;
  const double per_radius = r1 == r2 ? 1 / r1 : std::log1p((r2 - r1) / r1) / (r2 - r1);
  return h * per_radius / tan_a;
}

// Steps the strip needs: one turn before the cut leaves the bottom, the
// climb, and one more turn of vertices after the top.
double StepsNeeded(double theta_top, int cir_res)
{
  return 2.0 * cir_res + std::ceil(theta_top / kTurn * cir_res);
}

// Whether a strip at `degrees` stays inside the step budget, with a few
// steps to spare for the rounding of the angle on its way to radians.
bool FitsTheBudget(double r1, double r2, double h, int cir_res, double degrees, bool equidistant)
{
  const double tan_a = std::tan(degrees / 180 * kPi);
  return tan_a > 0 &&
         StepsNeeded(AngleToTop(r1, r2, h, tan_a, equidistant), cir_res) <= kStripStepBudget - 4.0;
}

// The figure with the fewest significant digits (six at least) that is not
// below `degrees`, lies below 90 and builds within the budget: advice must
// name an angle that works. Empty when no printed figure does.
std::string SmallestWorkingAngle(double r1, double r2, double h, int cir_res, double degrees,
                                 bool equidistant)
{
  for (int digits = 6; digits <= 17; ++digits) {
    const double unit = std::pow(10.0, std::floor(std::log10(degrees)) - digits + 1);
    double figure = std::ceil(degrees / unit) * unit;
    for (int bump = 0; bump < 10 && figure < 90; ++bump, figure += unit) {
      std::ostringstream out;
      out.precision(digits);
      out << figure;
      const double shown = std::stod(out.str());
      if (shown >= degrees && shown < 90 && FitsTheBudget(r1, r2, h, cir_res, shown, equidistant))
        return out.str();
    }
  }
  return "";
}

std::string BudgetProblem(double r1, double r2, double h, int cir_res, double cut_angle, bool equidistant)
{
  const double tan_a = std::tan(cut_angle);
  const double steps = StepsNeeded(AngleToTop(r1, r2, h, tan_a, equidistant), cir_res);
  std::ostringstream out;
  out << "Cannot build the strip: at a cut angle of " << Degrees(cut_angle) << " deg the cut needs about "
      << (steps < 1e15 ? Number(static_cast<long long>(steps)) : Number(steps))
      << " steps to reach the top, but at most " << kStripStepBudget << " are allowed; ";
  // Leave a few steps for rounding so the suggested limit really works.
  const double spare_steps = kStripStepBudget - 4.0 - 2.0 * cir_res;
  std::string angle;
  if (spare_steps > 0) {
    const double theta_top_max = spare_steps * kTurn / cir_res;
    const double tan_min = AngleToTop(r1, r2, h, 1.0, equidistant) / theta_top_max;
    const double degrees = Degrees(std::atan(tan_min));
    // Nudged up so that the rounding of the figure keeps clear of the limit,
    // but never to a right angle.
    const double nudged = degrees + std::min(degrees * 1e-5, (90 - degrees) / 2);
    angle = SmallestWorkingAngle(r1, r2, h, cir_res, nudged, equidistant);
  }
  if (angle.empty())
    out << "use a resolution below " << (kStripStepBudget - 4) / 2 << " samples per turn";
  else
    out << "use a cut angle of at least " << angle << " deg";
  return out.str();
}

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

// For every vertex the rows of F that use it, ascending. A row that passes a
// reference test holds both vertices of the edge, so scanning the shorter of
// the two lists finds the same lowest row as scanning all of F, in time
// linear in the faces for meshes of bounded valence.
struct VertexFaces {
  std::vector<int> start; // rows of vertex v: faces[start[v]] .. faces[start[v+1]-1]
  std::vector<int> faces;
};

void BuildVertexFaces(const Eigen::MatrixXi& F, Eigen::Index n, VertexFaces& index)
{
  index.start.assign(static_cast<size_t>(n) + 1, 0);
  for (Eigen::Index j = 0; j < F.rows(); ++j)
    for (int c = 0; c < 3; ++c)
      ++index.start[static_cast<size_t>(F(j, c)) + 1];
  for (size_t v = 0; v < static_cast<size_t>(n); ++v)
    index.start[v + 1] += index.start[v];
  std::vector<int> next(index.start.begin(), index.start.end() - 1);
  index.faces.resize(static_cast<size_t>(F.rows()) * 3);
  for (Eigen::Index j = 0; j < F.rows(); ++j)
    for (int c = 0; c < 3; ++c)
      index.faces[static_cast<size_t>(next[static_cast<size_t>(F(j, c))]++)] = static_cast<int>(j);
}

// Which corner of row j is the reference corner for the edge A-B: the tests
// of the straightforward scan, in its order. -1 when row j fails all three.
inline int ReferenceCorner(const Eigen::MatrixXi& F, Eigen::Index j, int A, int B)
{
  const int f0 = F(j, 0), f1 = F(j, 1), f2 = F(j, 2);
  if ((A == f0 || A == f1) && (B == f0 || B == f1))
    return 2;
  if ((A == f0 || A == f2) && (B == f0 || B == f2))
    return 1;
  if ((A == f2 || A == f1) && (B == f2 || B == f1))
    return 0;
  return -1;
}

// The lowest row of F that passes a reference test for the edge A-B, and
// its reference corner, by scanning the shorter vertex list of `index`.
void ScanReference(const Eigen::MatrixXi& F, const VertexFaces& index, int A, int B, Eigen::Index& row,
                   int& corner)
{
  const size_t a0 = static_cast<size_t>(index.start[static_cast<size_t>(A)]);
  const size_t a1 = static_cast<size_t>(index.start[static_cast<size_t>(A) + 1]);
  const size_t b0 = static_cast<size_t>(index.start[static_cast<size_t>(B)]);
  const size_t b1 = static_cast<size_t>(index.start[static_cast<size_t>(B) + 1]);
  row = -1;
  corner = -1;
  const bool use_a = a1 - a0 <= b1 - b0;
  const size_t first = use_a ? a0 : b0, last = use_a ? a1 : b1;
  for (size_t e = first; e < last; ++e) {
    const Eigen::Index j = index.faces[e];
    corner = ReferenceCorner(F, j, A, B);
    if (corner >= 0) {
      row = j;
      return;
    }
  }
  assert(!"the face being placed holds its own edge");
}

// The lowest row of F that passes a reference test for the edge A-B, and its
// reference corner. No row before the first rows of A and B can hold both,
// so when the later of those two rows holds them, it is the one; in a strip
// it always does. Other face lists fall back to the vertex lists, built on
// the first such edge.
template <typename Column>
void FindReference(const Eigen::MatrixXi& F, const Column& first_row, int A, int B, VertexFaces& index,
                   Eigen::Index& row, int& corner)
{
  row = static_cast<Eigen::Index>(std::max(first_row(A), first_row(B)));
  corner = ReferenceCorner(F, row, A, B);
  if (corner >= 0)
    return;
  if (index.start.empty())
    BuildVertexFaces(F, first_row.size(), index);
  ScanReference(F, index, A, B, row, corner);
}

void LayFirstFace(const Eigen::MatrixXd& V, int c0, int c1, int c2, Eigen::MatrixXd& Vuv)
{
  const Eigen::Vector3d d1 = V.row(c1) - V.row(c0);
  const Eigen::Vector3d d2 = V.row(c2) - V.row(c0);
  const double L1 = d1.norm(), L2 = d2.norm();
  Vuv.row(c0).setZero();
  Vuv.row(c1) << L1, 0, 0;
  if (L1 > 0 && L2 > 0) {
    const Eigen::Vector3d e1 = d1 / L1, e2 = d2 / L2;
    const Eigen::Vector3d w1 = Cross(e1, e2);
    const Eigen::Vector3d w2 = Cross(e1, w1);
    const double along = e2.dot(e1), across = e2.dot(w2);
    if (std::abs(along * along + across * across - 1) <= 1e-9) {
      Vuv.row(c2) << L2 * along, L2 * across, 0;
    } else {
      // Cross keeps the true shape only of a first face with a side along
      // the axis, as every strip starts; any other face keeps its angle at
      // c0 here, on the side that Cross chooses.
      const double phi = std::acos(std::clamp(along, -1.0, 1.0));
      Vuv.row(c2) << L2 * std::cos(phi), (across < 0 ? -L2 : L2) * std::sin(phi), 0;
    }
  } else {
    // A corner on top of c0 (a pointed end): any direction keeps the sides,
    // and up the v axis is where the strip's tip goes otherwise.
    Vuv.row(c2) << 0, L1 > 0 ? 0 : L2, 0;
  }
}

} // namespace

Eigen::Vector3d SampleOnSpiral(double r1, double r2, double h, double cut_angle, double theta,
                               double& sample_height, double& sample_radius, bool equidistant)
{
  return Sample(MakeSpiralCut(r1, r2, h, cut_angle, equidistant), theta, sample_height, sample_radius);
}

std::string StripInputProblem(double r1, double r2, double h, int cir_res, double cut_angle, bool equidistant)
{
  // Every rebuild asks, so the text is only made when there is something to say.
  const auto refuse = [](const auto&... parts) {
    std::ostringstream out;
    out << "Cannot build the strip: ";
    (out << ... << parts);
    return out.str();
  };
  if (cir_res < 1)
    return refuse("the resolution must be at least 1 sample per turn (it is ", cir_res, ")");
  if (!std::isfinite(r1) || !std::isfinite(r2))
    return refuse("the radii must be finite numbers (r1 = ", r1, " cm, r2 = ", r2, " cm)");
  if (!std::isfinite(h))
    return refuse("the height must be a finite number (h = ", h, " cm)");
  if (!std::isfinite(cut_angle))
    return refuse("the cut angle must be a finite number (it is ", cut_angle, ")");
  if (h <= 0)
    return refuse("the height must be above 0 cm (h = ", h, " cm)");
  if (r1 < 0 || r2 < 0)
    return refuse("the radii must not be negative (r1 = ", r1, " cm, r2 = ", r2,
                  " cm); give circumferences of 0 cm or more");
  if (r1 == 0 && r2 == 0)
    return refuse("at least one circumference must be above 0 cm");
  // Sizes a paper cone can have, and far from where doubles lose the
  // strip's shape or the step budget's arithmetic overflows.
  if (h < kSmallestLength || h > kLargestLength)
    return refuse("the height must be from ", kSmallestLength, " cm to ", kLargestLength, " cm (h = ", h,
                  " cm)");
  for (const double r : {r1, r2})
    if (r != 0 && !InLengthRange(kTurn * r))
      return refuse("the circumference of the ", r == r1 ? "bottom" : "top", " end must be 0 cm or from ",
                    kSmallestLength, " cm to ", kLargestLength, " cm (it is ", kTurn * r, " cm)");
  if (cut_angle == -1)
    return ""; // the plain cylinder needs no cut
  if (!(cut_angle > 0 && cut_angle < kPi / 2))
    return refuse("the cut angle must lie between 0 and 90 deg (it is ", Degrees(cut_angle), " deg)");
  if (!equidistant && (r1 == 0 || r2 == 0))
    return refuse("with a pointed end (r", r1 == 0 ? 1 : 2,
                  " = 0 cm) the cut never reaches the top; give both circumferences above 0 cm, "
                  "or use -equidistant");
  const double theta_top = AngleToTop(r1, r2, h, std::tan(cut_angle), equidistant);
  if (!(StepsNeeded(theta_top, cir_res) <= kStripStepBudget))
    return BudgetProblem(r1, r2, h, cir_res, cut_angle, equidistant);
  return "";
}

std::string CreateCylinderWithCut(double r1, double r2, double h, Eigen::MatrixXd& V, Eigen::MatrixXi& F,
                                  Eigen::MatrixXd& P, int cir_res, double cut_angle, bool equidistant,
                                  std::vector<int>& outline, double gap)
{
  std::string problem = StripInputProblem(r1, r2, h, cir_res, cut_angle, equidistant);
  if (problem.empty())
    problem = GapProblem(r1, r2, h, cut_angle, equidistant, gap);
  if (!problem.empty()) {
    ClearStrip(V, F, P);
    return problem;
  }
  if (cut_angle == -1) {
    CreatePlainCylinder(r1, r2, h, cir_res, V, F);
    return "";
  }

  const SpiralCut cut = MakeSpiralCut(r1, r2, h, cut_angle, equidistant);
  const double offset = StripGap(h, gap);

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
  return "";
}

double StripGap(double h, double gap)
{
  return gap < 0 ? h / 100 : gap;
}

double LeastTurnRise(double r1, double r2, double h, double cut_angle, bool equidistant)
{
  // A strip shorter than one turn climbs at most the height.
  const double tan_a = std::tan(cut_angle);
  if (equidistant)
    return std::min(h, kTurn * tan_a);
  // A turn that starts at radius rho rises rho tan(a) (1 - exp(-k 2 pi)) / k
  // with k = -tan(a) (r2 - r1) / h; it rises least where the cone is
  // narrowest. expm1 keeps the limit 2 pi rho tan(a) of a true cylinder.
  const double k = -tan_a * ((r2 - r1) / h);
  const double per_k = k == 0 ? kTurn : -std::expm1(-k * kTurn) / k;
  return std::min(h, std::min(r1, r2) * tan_a * per_k);
}

std::string GapProblem(double r1, double r2, double h, double cut_angle, bool equidistant, double gap)
{
  if (gap < 0 || cut_angle == -1)
    return "";
  const double rise = LeastTurnRise(r1, r2, h, cut_angle, equidistant);
  if (gap < rise)
    return "";
  std::ostringstream out;
  out << "Cannot build the strip: a gap of " << gap * 10 << " mm between turns leaves no strip, since the "
      << "narrowest turn rises only " << rise * 10 << " mm; give a gap below that, or a steeper cut angle";
  return out.str();
}

Eigen::Vector3d Cross(const Eigen::Vector3d& a, const Eigen::Vector3d& b)
{
  return Eigen::Vector3d(a.x() * b.z() - a.z() * b.y(), a.x() * b.z() - a.z() * b.x(),
                         a.x() * b.y() - a.y() * b.x());
}

void UnwarpCylinder(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F, Eigen::MatrixXd& Vuv)
{
  const Eigen::Index n = V.rows();
  Vuv = Eigen::MatrixXd::Zero(n, 3);
  if (F.rows() == 0)
    return; // a refused strip: nothing to lay down
  // The row in which each vertex was laid down, which in strip order is the
  // first row that uses it; -1 while it is not flat yet. It lives in the
  // column of Vuv that ends up 0, since fresh memory for a long strip costs
  // more than the pass that clears the column again.
  auto first_row = Vuv.col(2);
  first_row.setConstant(-1);
  const auto flat = [&](int v) { return first_row(v) >= 0; };

  LayFirstFace(V, F(0, 0), F(0, 1), F(0, 2), Vuv); // also sets their rows to 0

  VertexFaces index; // only for face lists that are not strips
  for (Eigen::Index i = 1; i < F.rows(); ++i) {
    const int nflattened = flat(F(i, 0)) + flat(F(i, 1)) + flat(F(i, 2));
    // The seam of a closed ring brings no new vertex; it stays out of the
    // layout, which opens the ring along that edge.
    if (nflattened == 3)
      continue;
    // clang-format off
    assert(nflattened==2);
    // clang-format on

    int k, a, b;
    if (!flat(F(i, 1))) {
      k = 1, a = 0, b = 2;
    } else if (!flat(F(i, 2))) {
      k = 2, a = 0, b = 1;
    } else {
      k = 0, a = 1, b = 2;
    }
    const int A = F(i, a), B = F(i, b), K = F(i, k);
    first_row(K) = static_cast<double>(i);

    const Eigen::Vector3d KA = V.row(K) - V.row(A);
    const Eigen::Vector3d BA = V.row(B) - V.row(A);
    const double KA2 = KA.squaredNorm(), BA2 = BA.squaredNorm();
    const Eigen::Vector2d uvA = Vuv.row(A).head<2>();
    if (KA2 == 0) {
      Vuv.row(K).head<2>() = uvA.transpose(); // K sits on A in space, as at a pointed end
      continue;
    }
    Eigen::Index ref_row;
    int ref_corner;
    FindReference(F, first_row, A, B, index, ref_row, ref_corner);
    const Eigen::Vector2d R = Vuv.row(F(ref_row, ref_corner)).head<2>();

    // K = A + d (cos(phi) g + sin(phi) g turned left), g = e / |e| the edge
    // from A to B in the plane, phi the face's angle at A. With cos and sin
    // straight from the dot and cross products, that is A + w (along e +
    // across e turned left), where along and across come from the face in
    // space alone and w = |BA| / |e|. An arc cosine of the dot product would
    // lose digits on the slivers of very flat strips.
    Eigen::Vector2d e = Vuv.row(B).head<2>().transpose() - uvA;
    double along, across, w;
    if (BA2 > 0) {
      const double inverse_BA2 = 1 / BA2;
      along = BA.dot(KA) * inverse_BA2;
      across = std::sqrt(BA.cross(KA).squaredNorm()) * inverse_BA2;
      // The edge kept its length, so |e| = |BA| to rounding, and one Newton
      // step gives w to rounding, with no square root waiting on the
      // vertices just placed.
      const double ratio = e.squaredNorm() * inverse_BA2;
      w = std::abs(ratio - 1) < 1e-6 ? 1.5 - 0.5 * ratio : 1 / std::sqrt(ratio);
      if (!(ratio > 0)) {
        e << std::sqrt(BA2), 0; // A and B met in the plane: any direction keeps the sides
        w = 1;
      }
    } else {
      // A on B in space: any direction keeps the sides.
      along = std::sqrt(KA2);
      across = 0;
      w = 1;
      e << 1, 0;
    }
    const Eigen::Vector2d left(-e.y(), e.x());
    // Fold the face out on the other side of the shared edge from the face it
    // joins: turned left (counter-clockwise) when the reference point lies
    // right of the edge or on it. A face without area lies on the edge
    // either way.
    const bool reference_left = (R - uvA).dot(left) > 0;
    const double side = across > 0 && reference_left ? -across : across;
    Vuv.row(K).head<2>() = (uvA + w * (along * e + side * left)).transpose();
  }
  first_row.setZero();
}
