/*
 * Finds which place of the picture belongs to a point of the flat strip. MakeFlatPicture must run
 * first: it stores the flat points, the picture coordinates and the positions across the axis,
 * then sorts the faces into a grid of cells. A lookup goes from FlatPictureAt to FlatFaceAt, which
 * searches the grid outward from the point, and on to FacePicturePlane, which weighs the face's
 * corners and gets the angle by way of FaceAcross. Lookups only read the FlatPicture, and its grid
 * holds only as long as its points and faces stay as they were.
 */
#include "FlatPicture.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "Pi.h"

namespace {

// Below this doubled area (mm^2) a flat face is a line or a point, as at a
// pointed end, where rim vertices meet: it holds no point of the strip.
constexpr double kLeastDoubledArea = 1e-12;

// The sign tells which way round the corners run: (0, 0), (4, 0), (0, 3) gives 12, and swapping
// two corners gives -12.
double DoubledArea(const Eigen::Vector2d& a, const Eigen::Vector2d& b, const Eigen::Vector2d& c)
{
  return (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
}

double SegmentDistance(const Eigen::Vector2d& p, const Eigen::Vector2d& a, const Eigen::Vector2d& b)
{
  const Eigen::Vector2d d = b - a;
  const double length2 = d.squaredNorm();
  // Clamping keeps the nearest point between the ends; a segment of no length counts as the point
  // a.
  const double t = length2 > 0 ? std::clamp((p - a).dot(d) / length2, 0.0, 1.0) : 0.0;
  return (p - (a + t * d)).norm();
}

// The distance from `p` to the face (0 inside it).
double FaceDistance(const FlatPicture& flat, int face, const Eigen::Vector2d& p)
{
  const Eigen::Vector2d a = flat.points.row(flat.F(face, 0)).transpose();
  const Eigen::Vector2d b = flat.points.row(flat.F(face, 1)).transpose();
  const Eigen::Vector2d c = flat.points.row(flat.F(face, 2)).transpose();
  const double area = DoubledArea(a, b, c);
  // Dividing by the signed area makes the weights positive inside whichever way the face is
  // turned. The area must not be 0, which holds for faces taken from the grid, as HasArea filters
  // them.
  const double wa = DoubledArea(p, b, c) / area, wb = DoubledArea(a, p, c) / area;
  if (wa >= 0 && wb >= 0 && 1 - wa - wb >= 0)
    return 0;
  return std::min({SegmentDistance(p, a, b), SegmentDistance(p, b, c), SegmentDistance(p, c, a)});
}

// Keeps flat faces out of the grid, so that FaceDistance and FacePicturePlane never divide by an
// area of about 0 for a face that the search found.
bool HasArea(const FlatPicture& flat, Eigen::Index face)
{
  return std::abs(DoubledArea(flat.points.row(flat.F(face, 0)).transpose(),
                              flat.points.row(flat.F(face, 1)).transpose(),
                              flat.points.row(flat.F(face, 2)).transpose())) > kLeastDoubledArea;
}

// The cells that the bounding box of `face` meets, as [i0, i1] x [j0, j1].
void FaceCells(const FlatPicture& flat, Eigen::Index face, int& i0, int& i1, int& j0, int& j1)
{
  Eigen::Vector2d lo = flat.points.row(flat.F(face, 0)).transpose(), hi = lo;
  for (int c = 1; c < 3; ++c) {
    lo = lo.cwiseMin(flat.points.row(flat.F(face, c)).transpose());
    hi = hi.cwiseMax(flat.points.row(flat.F(face, c)).transpose());
  }
  // The clamp keeps a coordinate that rounding pushes over the border within the grid.
  const auto column = [&](double x) {
    return std::clamp(static_cast<int>(std::floor((x - flat.low.x()) / flat.cell)), 0, flat.columns - 1);
  };
  const auto row = [&](double y) {
    return std::clamp(static_cast<int>(std::floor((y - flat.low.y()) / flat.cell)), 0, flat.rows - 1);
  };
  i0 = column(lo.x());
  i1 = column(hi.x());
  j0 = row(lo.y());
  j1 = row(hi.y());
}

void MakeFaceGrid(FlatPicture& flat)
{
  const Eigen::Index faces = flat.F.rows();
  Eigen::Vector2d lo = Eigen::Vector2d::Constant(std::numeric_limits<double>::infinity());
  Eigen::Vector2d hi = -lo;
  double extent = 0;
  for (Eigen::Index f = 0; f < faces; ++f) {
    Eigen::Vector2d flo = flat.points.row(flat.F(f, 0)).transpose(), fhi = flo;
    for (int c = 1; c < 3; ++c) {
      flo = flo.cwiseMin(flat.points.row(flat.F(f, c)).transpose());
      fhi = fhi.cwiseMax(flat.points.row(flat.F(f, c)).transpose());
    }
    lo = lo.cwiseMin(flo);
    hi = hi.cwiseMax(fhi);
    extent += (fhi - flo).maxCoeff();
  }
  // Without faces the bounds are still infinite; zeroed, they give a grid of one empty cell.
  if (faces == 0) {
    lo.setZero();
    hi.setZero();
  }
  // Cells about as large as a face, but no more of them than a few per
  // face, whatever the faces' shapes.
  const Eigen::Vector2d size = hi - lo;
  flat.cell = faces > 0 && extent > 0 ? extent / faces : 1;
  const double most_cells = 4.0 * faces + 64;
  const double cells = (size.x() / flat.cell + 1) * (size.y() / flat.cell + 1);
  // Doubling the cell's side leaves roughly a quarter of the cells, hence the root: 100 faces
  // allow 464 cells, so 1856 would double the side.
  if (cells > most_cells)
    flat.cell *= std::sqrt(cells / most_cells);
  flat.low = lo;
  flat.columns = static_cast<int>(size.x() / flat.cell) + 1;
  flat.rows = static_cast<int>(size.y() / flat.cell) + 1;

  const size_t count = static_cast<size_t>(flat.columns) * static_cast<size_t>(flat.rows);
  // Counts go one slot up, so that the sums below turn them into starts; the extra slot at the end
  // closes the last cell's list.
  flat.cell_first.assign(count + 1, 0);
  int i0, i1, j0, j1;
  for (Eigen::Index f = 0; f < faces; ++f) {
    if (!HasArea(flat, f))
      continue;
    FaceCells(flat, f, i0, i1, j0, j1);
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i)
        ++flat.cell_first[static_cast<size_t>(j) * flat.columns + i + 1];
  }
  // Counts of 2, 0 and 3, held as 0, 2, 0, 3, become 0, 2, 2, 5: the second cell is empty and the
  // third has entries 2 to 4.
  for (size_t k = 0; k < count; ++k)
    flat.cell_first[k + 1] += flat.cell_first[k];
  flat.cell_faces.resize(static_cast<size_t>(flat.cell_first[count]));
  // Each cell's next free entry, in a copy because cell_first must keep the starts. This pass must
  // skip the same faces as the counting pass, or the lists would not fill exactly.
  std::vector<int> next(flat.cell_first.begin(), flat.cell_first.end() - 1);
  for (Eigen::Index f = 0; f < faces; ++f) {
    if (!HasArea(flat, f))
      continue;
    FaceCells(flat, f, i0, i1, j0, j1);
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i)
        flat.cell_faces[static_cast<size_t>(next[static_cast<size_t>(j) * flat.columns + i]++)] =
            static_cast<int>(f);
  }
}

} // namespace

void MakeFlatPicture(const StripShape& shape, const ConePicture& cone, const Eigen::MatrixXd& V,
                     const Eigen::MatrixXi& F, const Eigen::MatrixXd& Vuv, FlatPicture& flat)
{
  assert(V.rows() == Vuv.rows());
  flat.cone = cone;
  flat.F = F;
  flat.points.resize(Vuv.rows(), 2);
  flat.points.col(0) = 10 * Vuv.col(0);
  flat.points.col(1) = -10 * Vuv.col(1);
  StripPicturePlane(shape, cone, V, flat.plane);
  // The ring stands on the z axis: (r cos a, r sin a, z).
  const bool ring = shape.mode == StripMode::kRing;
  flat.across.resize(V.rows(), 2);
  // The sine part comes first and the cosine part second, so the ring's y and x change places.
  flat.across.col(0) = V.col(ring ? 1 : 0);
  flat.across.col(1) = V.col(ring ? 0 : 2);
  // Comes last, as the grid is built from the points and F set above.
  MakeFaceGrid(flat);
}

int FlatFaceAt(const FlatPicture& flat, const Eigen::Vector2d& p, const Eigen::Vector2i& faces)
{
  if (flat.cell_faces.empty())
    return -1;
  // A point outside the grid starts from the border cell nearest to it.
  const int ci =
      std::clamp(static_cast<int>(std::floor((p.x() - flat.low.x()) / flat.cell)), 0, flat.columns - 1);
  const int cj =
      std::clamp(static_cast<int>(std::floor((p.y() - flat.low.y()) / flat.cell)), 0, flat.rows - 1);
  int best = -1;
  double best_distance = std::numeric_limits<double>::infinity();
  // Enough rings to reach every cell from any starting cell.
  const int rings = std::max(flat.columns, flat.rows);
  for (int ring = 0; ring <= rings; ++ring) {
    for (int j = cj - ring; j <= cj + ring; ++j) {
      if (j < 0 || j >= flat.rows)
        continue;
      // The cells of this ring alone: its whole top and bottom rows, the
      // two ends of the rows between.
      const bool edge_row = j == cj - ring || j == cj + ring;
      // Ring 2 visits five cells in its top and bottom rows and two in each row between. Ring 0
      // needs the step of 1, since 2 * ring would be 0 and the loop would not end.
      for (int i = ci - ring; i <= ci + ring; i += edge_row || ring == 0 ? 1 : 2 * ring) {
        if (i < 0 || i >= flat.columns)
          continue;
        const size_t k = static_cast<size_t>(j) * flat.columns + i;
        for (int t = flat.cell_first[k]; t < flat.cell_first[k + 1]; ++t) {
          const int f = flat.cell_faces[static_cast<size_t>(t)];
          if (f < faces(0) || f >= faces(1))
            continue;
          // A face listed in several cells may be measured again, which changes nothing. With
          // cells of 3 mm, a face 2 mm away found in ring 0 is accepted only after ring 1, as a
          // nearer one may lie next door.
          const double d = FaceDistance(flat, f, p);
          // The lowest row wins a tie, as between the two faces of a side.
          if (d < best_distance || (d == best_distance && f < best)) {
            best_distance = d;
            best = f;
          }
        }
      }
    }
    // Faces not seen yet lie in later rings, at least `ring` cells away
    // (the point's cell is where the point is, or the nearest to it).
    if (best >= 0 && best_distance <= ring * flat.cell)
      break;
  }
  return best;
}

void FaceAcross(const FlatPicture& flat, int face, double& theta, Eigen::Vector3d& x, Eigen::Vector3d& z)
{
  // Undoes U = repeats * theta / (2 pi), whole turns included, which a position in space alone
  // could not tell.
  theta = flat.plane(flat.F(face, 0), 0) * (2 * kPi) / flat.cone.repeats;
  const double c = std::cos(theta), s = std::sin(theta);
  for (int k = 0; k < 3; ++k) {
    const double vx = flat.across(flat.F(face, k), 0), vz = flat.across(flat.F(face, k), 1);
    // Turning back by theta takes r (sin a, cos a) to r (sin(a - theta), cos(a - theta)), so the
    // first corner lands at about (0, r) and the others at small angles beside it.
    x(k) = vx * c - vz * s;
    z(k) = vz * c + vx * s;
  }
}

Eigen::Vector2d FacePicturePlane(const FlatPicture& flat, int face, const Eigen::Vector2d& p)
{
  const Eigen::Vector2d a = flat.points.row(flat.F(face, 0)).transpose();
  const Eigen::Vector2d b = flat.points.row(flat.F(face, 1)).transpose();
  const Eigen::Vector2d c = flat.points.row(flat.F(face, 2)).transpose();
  const double area = DoubledArea(a, b, c);
  const double wa = DoubledArea(p, b, c) / area, wb = DoubledArea(a, p, c) / area;
  const Eigen::Vector3d w(wa, wb, 1 - wa - wb);
  double theta;
  Eigen::Vector3d x, z;
  FaceAcross(flat, face, theta, x, z);
  Eigen::Vector3d heights;
  for (int k = 0; k < 3; ++k)
    heights(k) = flat.plane(flat.F(face, k), 1);
  // The weights mix positions, not angles: halfway between radius 1 at angle 0 and radius 3 at
  // angle 0.1 the angle is about 0.075, not 0.05. Height is linear over the face, so W is weighed
  // directly.
  return Eigen::Vector2d(flat.cone.repeats * (theta + AngleAcross(w.dot(x), w.dot(z))) / (2 * kPi),
                         w.dot(heights));
}

Eigen::Vector2d FlatPictureAt(const FlatPicture& flat, const Eigen::Vector2d& p, const Eigen::Vector2i& faces)
{
  const int face = FlatFaceAt(flat, p, faces);
  // NaN marks that there was no face to read from; callers must test for it before using the
  // result as a place in the picture.
  if (face < 0)
    return Eigen::Vector2d::Constant(std::numeric_limits<double>::quiet_NaN());
  return PictureUv(flat.cone, FacePicturePlane(flat, face, p));
}
